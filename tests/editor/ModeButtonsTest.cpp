// The mode and switch buttons (clean mode, clip mode, clarity, auto gain, V3), their colours,
// the mode backgrounds' cross-fade, the click flash and the z-order refresh.

#include "EditorTestSupport.h"
#include "support/GestureRecorder.h"

#include "editor/ButtonColours.h"
#include "editor/KeyboardShortcuts.h"
#include "processor/Parameters.h"

#include <vector>

using veltrane::test::EditorFixture;
using veltrane::test::GestureRecorder;
using veltrane::test::pumpMessagesUntil;
using veltrane::test::setParameterValue;

namespace
{
using Editor = MorvVeltraneAudioProcessorEditor;

// Parses an eight-digit ARGB hex string with juce::Colour::fromString, so the expected colours
// below are written in the same form in which the button colours are compared.
juce::Colour hex (const char* argb)
{
    return juce::Colour::fromString (argb);
}

// The expected looks. Each fill (grey, pink, white) has its own hover colour. The white fill pairs
// with pink text and the other two fills use white text, as the tables in the tests below require.
const auto grey = hex ("FF2D2D2D");
const auto greyHover = hex ("FF4C4C4C");
const auto pink = hex ("FFD368AC");
const auto pinkHover = hex ("FFDC91C2");
const auto whiteHover = hex ("FFE0A2CB");
const auto white = juce::Colours::white;

// Checks the look that the editor puts on a BarButton: the custom-colour flag, the fill and text
// fields, and the hover colour, which the button keeps in its "hoverARGB" property rather than in
// a field.
void expectColours (const BarButton& button, juce::Colour fill, juce::Colour text, juce::Colour hover)
{
    EXPECT_TRUE (button.customColours);
    EXPECT_EQ (button.customFill, fill);
    EXPECT_EQ (button.customText, text);
    // The property holds the colour as a signed int. Casting through int and then juce::uint32
    // restores the bit pattern, so a colour whose alpha byte sets the top bit still compares equal
    // to getARGB().
    EXPECT_EQ ((juce::uint32) (int) button.getProperties()["hoverARGB"], hover.getARGB());
}

// Reads a parameter in its own range instead of 0..1. getValue gives the normalised value and
// convertFrom0to1 maps it back, so clip mode at index 2 reads as 2.0f. The id must name a
// parameter of the tree, because the pointer is used directly.
float realValue (MorvVeltraneAudioProcessor& processor, const char* id)
{
    auto* p = processor.getValueTreeState().getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

// The editor in a real window with the extra-controls panel opened by a click on "+".
Editor& openWithExtraControls (EditorFixture& fixture)
{
    // The click goes through the window like a user's. The pump lets the panel's opening run
    // before the caller clicks any button inside it.
    auto& editor = fixture.open (true);
    fixture.clickInWindow (editor.extraPanelButton);
    EditorFixture::pump (200);
    return editor;
}

// Waits for the asynchronous update that follows a parameter change, then for the fades.
void waitForFade (ImageFadeOverlay& overlay, float target)
{
    // Stops as soon as the overlay has both ended its fade and reached exactly the target opacity.
    // The bool that pumpMessagesUntil returns is dropped here, so a timeout shows up only in the
    // caller's opacity checks.
    pumpMessagesUntil ([&] { return ! overlay.isFading() && overlay.getOpacity() == target; }, 3000);
}
} // namespace

//==============================================================================
TEST (ModeButtonColours, SetsForEveryIndexAndSwitchState)
{
    // One row for each colour-set call, with the fill, text and hover colour it must give.
    struct Case
    {
        ColourSet set;
        juce::Colour fill, text, hover;
    };
    // Indices -1 and 3 lie outside the three modes and fall back to the grey set, like index 0. A
    // switch that is on matches mode 1, and a switch that is off matches mode 0.
    const Case cases[] = {
        { toggleButtonColours (false), grey, white, greyHover },
        { toggleButtonColours (true), pink, white, pinkHover },
        { modeButtonColours (0), grey, white, greyHover },
        { modeButtonColours (1), pink, white, pinkHover },
        { modeButtonColours (2), white, pink, whiteHover },
        { modeButtonColours (-1), grey, white, greyHover },
        { modeButtonColours (3), grey, white, greyHover },
    };
    // SCOPED_TRACE(i) tags every failure inside the loop with the number of its row.
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (cases[i].set.fill, cases[i].fill);
        EXPECT_EQ (cases[i].set.text, cases[i].text);
        EXPECT_EQ (cases[i].set.hover, cases[i].hover);
    }

    // Applying set 2 to a real button checks that setBarButtonColours carries the fill, text and
    // hover colour over to the button, not only that the set itself is right.
    BarButton button ("X", juce::Font (15.0f));
    setBarButtonColours (button, modeButtonColours (2));
    expectColours (button, white, pink, whiteHover);
}

TEST (ModeButtonChoices, IndexIsClampedAndEveryWriteIsOneGesture)
{
    // A bare processor with no editor, because these helpers work on its value tree directly.
    MorvVeltraneAudioProcessor processor;
    auto& tree = processor.getValueTreeState();
    // For each parameter index, the recorder counts gesture begins and ends, keeps each value
    // change, and counts the changes that arrive while no gesture is open.
    GestureRecorder gestures (processor);

    // The defaults are clean mode at index 0 and clip mode at index 1.
    EXPECT_EQ (getChoiceParameterIndex (tree, ParamIDs::cleanMode), 0);
    EXPECT_EQ (getChoiceParameterIndex (tree, ParamIDs::clipMode), 1);

    // 0 -> 1 -> 2 -> 0, each step one gesture around one change.
    for (const int expected : { 1, 2, 0 })
    {
        // cycleChoiceParameter returns the new index and wraps past the last choice: 0 goes to 1,
        // 1 goes to 2, and 2 goes back to 0.
        EXPECT_EQ (cycleChoiceParameter (tree, ParamIDs::cleanMode), expected);
        EXPECT_EQ (getChoiceParameterIndex (tree, ParamIDs::cleanMode), expected);
    }
    // Three cycles make three begin/end pairs around three changes, and none of the changes falls
    // outside a gesture.
    EXPECT_EQ (gestures.begins[kCleanMode], 3);
    EXPECT_EQ (gestures.ends[kCleanMode], 3);
    EXPECT_EQ (gestures.changes[kCleanMode].size(), 3u);
    EXPECT_EQ (gestures.changesOutsideGestures[kCleanMode], 0);

    // Writes out of range are clamped. 7 lands on the last index, 2, and -3 lands on 0. Each write
    // is still one gesture, which gives the two begins and ends counted for clip mode.
    setChoiceParameterIndex (tree, ParamIDs::clipMode, 7);
    EXPECT_EQ (getChoiceParameterIndex (tree, ParamIDs::clipMode), 2);
    setChoiceParameterIndex (tree, ParamIDs::clipMode, -3);
    EXPECT_EQ (getChoiceParameterIndex (tree, ParamIDs::clipMode), 0);
    EXPECT_EQ (gestures.begins[kClipMode], 2);
    EXPECT_EQ (gestures.ends[kClipMode], 2);

    // A parameter the tree does not have: index 0, the cycle reports 1 and touches nothing.
    EXPECT_EQ (getChoiceParameterIndex (tree, "noSuchMode"), 0);
    // An unknown id reads as index 0, so the cycle reports 1, yet no parameter changes.
    EXPECT_EQ (cycleChoiceParameter (tree, "noSuchMode"), 1);
    // isParameterOn is false for an unknown id. The defaults are clarity on and auto gain off.
    EXPECT_FALSE (isParameterOn (tree, "noSuchSwitch"));
    EXPECT_TRUE (isParameterOn (tree, ParamIDs::clarityOn));
    EXPECT_FALSE (isParameterOn (tree, ParamIDs::autoGainOn));
}

//==============================================================================
// Three clicks from VELT: VELTTER, CLEAN, VELT; each click is one gesture and the background
// cross-fades to the mode's image.
TEST (ModeButtonsInWindow, CleanModeClicksCycleTheModesAndCrossFadeTheBackground)
{
    EditorFixture fixture;
    auto& e = openWithExtraControls (fixture);
    GestureRecorder gestures (fixture.processor);

    // The expected state after each click: the button's text and colours, and the target opacities
    // of the two mode overlays (mode1 reaches 1 for VELTTER and mode2 reaches 1 for CLEAN).
    struct Step
    {
        const char* text;
        juce::Colour fill, textColour, hover;
        float mode1, mode2;
    };
    const Step steps[] = {
        { "VELTTER", pink, white, pinkHover, 1.0f, 0.0f },
        { "CLEAN", white, pink, whiteHover, 0.0f, 1.0f },
        { "VELT", grey, white, greyHover, 0.0f, 0.0f },
    };

    // Counts the clicks so far. After every click it must equal the recorded gesture begins and
    // ends for clean mode.
    int clicks = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.text);
        fixture.clickInWindow (e.cleanModeButton);
        ++clicks;

        // The button follows the click at once.
        EXPECT_EQ (e.cleanModeButton.getButtonText(), juce::String (step.text));
        expectColours (e.cleanModeButton, step.fill, step.textColour, step.hover);
        EXPECT_EQ (gestures.begins[kCleanMode], clicks);
        EXPECT_EQ (gestures.ends[kCleanMode], clicks);
        EXPECT_EQ (gestures.changesOutsideGestures[kCleanMode], 0);

        // The background fades (it is not set at once) and arrives at the mode's image.
        const auto mode1Before = e.mode1BackgroundOverlay.getOpacity();
        const auto mode2Before = e.mode2BackgroundOverlay.getOpacity();
        // Runs the pending asynchronous update at once, so the fade targets can be read right
        // away. The opacities must still equal their values from before the update, which shows
        // that the change started a fade rather than a jump.
        e.handleUpdateNowIfNeeded();
        EXPECT_FLOAT_EQ (e.mode1BackgroundOverlay.getFadeTarget(), step.mode1);
        EXPECT_FLOAT_EQ (e.mode2BackgroundOverlay.getFadeTarget(), step.mode2);
        // Only one overlay may be moving. From VELT to VELTTER only mode1 fades, from VELTTER to
        // CLEAN both fade, and from CLEAN to VELT only mode2 fades.
        EXPECT_TRUE (e.mode1BackgroundOverlay.isFading() || e.mode2BackgroundOverlay.isFading());
        EXPECT_FLOAT_EQ (e.mode1BackgroundOverlay.getOpacity(), mode1Before);
        EXPECT_FLOAT_EQ (e.mode2BackgroundOverlay.getOpacity(), mode2Before);
        // Each overlay is waited on to its own target, because the two fades may end at different
        // times.
        waitForFade (e.mode1BackgroundOverlay, step.mode1);
        waitForFade (e.mode2BackgroundOverlay, step.mode2);
        EXPECT_FLOAT_EQ (e.mode1BackgroundOverlay.getOpacity(), step.mode1);
        EXPECT_FLOAT_EQ (e.mode2BackgroundOverlay.getOpacity(), step.mode2);

        // The background images stay at the very back: CLEAN first, VELTTER in front of it.
        EXPECT_EQ (e.getIndexOfChildComponent (&e.mode2BackgroundOverlay), 0);
        EXPECT_EQ (e.getIndexOfChildComponent (&e.mode1BackgroundOverlay), 1);
    }
    EXPECT_EQ (gestures.begins[kCleanMode], 3);
    EXPECT_EQ (gestures.ends[kCleanMode], 3);
}

TEST (ModeButtonsInWindow, ClipModeClickFromSafeShowsAggroInWhiteWithPinkText)
{
    EditorFixture fixture;
    auto& e = openWithExtraControls (fixture);
    GestureRecorder gestures (fixture.processor);

    // The default clip index 1 shows "SAFE" in the pink set, matching modeButtonColours(1).
    EXPECT_EQ (e.clipModeButton.getButtonText(), "SAFE");
    expectColours (e.clipModeButton, pink, white, pinkHover);

    // The first click moves index 1 to 2: "AGGRO" in the white set, a real value of 2.0, and one
    // gesture.
    fixture.clickInWindow (e.clipModeButton);
    EXPECT_EQ (e.clipModeButton.getButtonText(), "AGGRO");
    expectColours (e.clipModeButton, white, pink, whiteHover);
    EXPECT_FLOAT_EQ (realValue (fixture.processor, ParamIDs::clipMode), 2.0f);
    EXPECT_EQ (gestures.begins[kClipMode], 1);
    EXPECT_EQ (gestures.ends[kClipMode], 1);

    // The second click wraps index 2 back to 0: "OFF" in the grey set.
    fixture.clickInWindow (e.clipModeButton);
    EXPECT_EQ (e.clipModeButton.getButtonText(), "OFF");
    expectColours (e.clipModeButton, grey, white, greyHover);

    // The mode's background is untouched by the clip mode.
    EditorFixture::pump (100);
    EXPECT_FLOAT_EQ (e.mode1BackgroundOverlay.getOpacity(), 0.0f);
    EXPECT_FLOAT_EQ (e.mode2BackgroundOverlay.getOpacity(), 0.0f);
}

// A host that jumps from VELT straight to CLEAN fades the CLEAN image in; the VELTTER image never
// shows on the way.
TEST (ModeButtons, HostJumpFromVeltToCleanFadesOnlyTheCleanImage)
{
    EditorFixture fixture;
    auto& e = fixture.open();

    // A host-side write that skips the buttons. The editor learns of it only through its
    // asynchronous update.
    setParameterValue (fixture.processor, ParamIDs::cleanMode, 2.0f);
    EXPECT_FLOAT_EQ (e.mode2BackgroundOverlay.getOpacity(), 0.0f) << "nothing happens before the asynchronous update";

    // Both opacities are recorded at every poll, so the path of the fade can be checked afterwards
    // and not only its end.
    std::vector<float> mode1, mode2;
    pumpMessagesUntil ([&]
    {
        mode1.push_back (e.mode1BackgroundOverlay.getOpacity());
        mode2.push_back (e.mode2BackgroundOverlay.getOpacity());
        // The wait stops once mode2 is fully shown and its fade has ended.
        return mode2.back() == 1.0f && ! e.mode2BackgroundOverlay.isFading();
    }, 3000);

    EXPECT_FLOAT_EQ (mode2.back(), 1.0f);
    // A sample strictly between 0 and 1 proves that mode2 faded. Every mode1 sample being 0 proves
    // that the jump from index 0 to index 2 never showed index 1's image.
    EXPECT_TRUE (std::any_of (mode2.begin(), mode2.end(), [] (float o) { return o > 0.0f && o < 1.0f; }))
        << "the CLEAN image is faded in, not switched";
    EXPECT_TRUE (std::all_of (mode1.begin(), mode1.end(), [] (float o) { return o == 0.0f; }));
    EXPECT_EQ (e.cleanModeButton.getButtonText(), "CLEAN");

    // Back to VELT: the CLEAN image fades out and reveals the base image.
    setParameterValue (fixture.processor, ParamIDs::cleanMode, 0.0f);
    // Asserting that a fade starts shows that the return to VELT is also faded rather than
    // switched at once.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return e.mode2BackgroundOverlay.isFading(); }, 3000));
    waitForFade (e.mode2BackgroundOverlay, 0.0f);
    EXPECT_FLOAT_EQ (e.mode2BackgroundOverlay.getOpacity(), 0.0f);
    EXPECT_FLOAT_EQ (e.mode1BackgroundOverlay.getOpacity(), 0.0f);
    EXPECT_EQ (e.cleanModeButton.getButtonText(), "VELT");
}

TEST (ModeButtons, ClarityAndAutoGainFollowTheirParameters)
{
    EditorFixture fixture;
    auto& e = fixture.open();

    // At the defaults, clarity is on (shown as "CLARITY" in pink) and auto gain is off (grey).
    EXPECT_EQ (e.clarityButton.getButtonText(), "CLARITY");
    expectColours (e.clarityButton, pink, white, pinkHover);
    expectColours (e.autoGainButton, grey, white, greyHover);
    EXPECT_TRUE (e.clarityButton.getToggleState());

    struct Case
    {
        float clarity, autoGain;
        const char* text;
        juce::Colour clarityFill, autoGainFill;
    };
    // All four combinations. The clarity button's text reads "TILT" when it is off, and its fill
    // follows its own state, as does the fill of auto gain.
    const Case cases[] = {
        { 0.0f, 0.0f, "TILT", grey, grey },
        { 0.0f, 1.0f, "TILT", grey, pink },
        { 1.0f, 1.0f, "CLARITY", pink, pink },
        { 1.0f, 0.0f, "CLARITY", pink, grey },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        setParameterValue (fixture.processor, ParamIDs::clarityOn, c.clarity);
        setParameterValue (fixture.processor, ParamIDs::autoGainOn, c.autoGain);
        // Waits on both buttons, because each parameter change reaches the editor through its
        // asynchronous update, and the two may arrive apart.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return e.clarityButton.getButtonText() == c.text
                                                     && e.autoGainButton.customFill == c.autoGainFill; }, 3000));
        EXPECT_EQ (e.clarityButton.customFill, c.clarityFill);
        // Anything above 0.5 counts as on for the toggle states.
        EXPECT_EQ (e.clarityButton.getToggleState(), c.clarity > 0.5f);
        EXPECT_EQ (e.autoGainButton.getToggleState(), c.autoGain > 0.5f);
    }
}

TEST (ModeButtonsInWindow, V3ButtonSwitchesTheProcessorAndShowsItsState)
{
    EditorFixture fixture;
    auto& e = fixture.open (true);
    // The amount is set before the panel opens, so the knob can only show 2.5 if it reads it from
    // the processor when the panel opens.
    fixture.processor.setV3Amount (2.5f);
    // The command opens the V3 panel without a click, and the pump lets it show before the checks.
    e.handleCommandMessage (EditorCommands::toggleV3Panel);
    EditorFixture::pump (200);
    ASSERT_TRUE (e.v3Button.isShowing());
    EXPECT_DOUBLE_EQ (e.v3AmountKnob.getValue(), 2.5) << "the panel shows the processor's amount";

    // Every click must raise the feature revision by exactly one, so step counts the clicks made.
    const auto revisionBefore = fixture.processor.getFeatureRevision();
    struct Step { bool on; const char* text; juce::Colour fill; };
    int step = 0;
    // The two rows expect the first click to turn V3 on and the second to turn it off, with the
    // fill pink and then grey.
    for (const auto& s : { Step { true, "V3 ON", pink }, Step { false, "V3 OFF", grey } })
    {
        SCOPED_TRACE (s.text);
        fixture.clickInWindow (e.v3Button);
        ++step;
        EXPECT_EQ (fixture.processor.getV3Enabled(), s.on);
        EXPECT_EQ (e.v3Button.getButtonText(), juce::String (s.text));
        // The hover colour follows the fill, just as in the toggle colour sets.
        expectColours (e.v3Button, s.fill, white, s.on ? pinkHover : greyHover);
        EXPECT_EQ (fixture.processor.getFeatureRevision(), revisionBefore + step);
        EXPECT_DOUBLE_EQ (e.v3AmountKnob.getValue(), 2.5);
        EXPECT_FLOAT_EQ (fixture.processor.getV3Amount(), 2.5f) << "switching does not touch the amount";
        // Both the switch and the knob stay enabled whether V3 is on or off.
        EXPECT_TRUE (e.v3Button.isEnabled() && e.v3AmountKnob.isEnabled());
    }

    // The amount knob writes the processor's amount, not a parameter.
    e.v3AmountKnob.setValue (4.2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (fixture.processor.getV3Amount(), 4.2f);
}

//==============================================================================
// A click on a BarButton flashes a white copy of its shape over it; the preset display never
// flashes.
TEST (ButtonFlashInWindow, ClickFlashesTheButtonsShape)
{
    EditorFixture fixture;
    auto& e = fixture.open (true);
    auto& flash = e.buttonFlashOverlay;

    fixture.clickInWindow (e.stateAButton);
    // The one flash overlay is placed in the editor over the state A button's bounds. It is white,
    // aims at alpha 0.4, and has radius 12 with only the left corners rounded.
    EXPECT_EQ (flash.getParentComponent(), &e);
    EXPECT_EQ (flash.getBounds(), e.stateAButton.getBounds());
    EXPECT_TRUE (flash.isVisible());
    EXPECT_TRUE (flash.isTimerRunning());
    EXPECT_EQ (flash.fillColour, juce::Colours::white);
    EXPECT_FLOAT_EQ (flash.targetAlpha, 0.4f);
    EXPECT_FLOAT_EQ (flash.cornerRadius, 12.0f);
    EXPECT_TRUE (flash.roundTopLeft && flash.roundBottomLeft);
    EXPECT_FALSE (flash.roundTopRight || flash.roundBottomRight);
    EXPECT_GT (e.getIndexOfChildComponent (&flash), e.getIndexOfChildComponent (&e.stateAButton)) << "above the button";

    // The drawn shape: a rounded left end and a square right end.
    juce::Image image (juce::Image::ARGB, flash.getWidth(), flash.getHeight(), true);
    {
        juce::Graphics g (image);
        // The true argument ignores the component's own alpha, which starts at 0 and rises, so the
        // shape is drawn at full strength.
        flash.paintEntireComponent (g, true);
    }
    const auto w = image.getWidth(), h = image.getHeight();
    auto alphaAt = [&image] (int x, int y) { return image.getPixelAt (x, y).getAlpha(); };
    // The top-left and bottom-left pixels are clear because of the rounding, the right-hand
    // corners are almost opaque, and the centre is pure white.
    EXPECT_EQ (alphaAt (0, 0), 0);
    EXPECT_EQ (alphaAt (1, 1), 0);
    EXPECT_EQ (alphaAt (1, h - 2), 0);
    EXPECT_GE (alphaAt (w - 1, 0), 250);
    EXPECT_GE (alphaAt (w - 1, h - 1), 250);
    EXPECT_EQ (image.getPixelAt (w / 2, h / 2), juce::Colours::white);

    // A second click elsewhere moves the one flash there and starts it again from alpha 0.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return flash.getAlpha() > 0.0f; }, 3000));
    EXPECT_GT (flash.getAlpha(), 0.0f);
    // The same overlay moves to the bypass button. That button has all four corners rounded, and
    // the fade starts again from 0.
    fixture.clickInWindow (e.bypassButton);
    EXPECT_EQ (flash.getBounds(), e.bypassButton.getBounds());
    EXPECT_TRUE (flash.roundTopLeft && flash.roundTopRight && flash.roundBottomLeft && flash.roundBottomRight);
    EXPECT_FLOAT_EQ (flash.getAlpha(), 0.0f);
    EXPECT_TRUE (flash.isTimerRunning());

    // It runs its course and hides itself.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! flash.isVisible(); }, 3000));
}

TEST (ButtonFlashInWindow, PresetDisplayNeverFlashes)
{
    EditorFixture fixture;
    auto& e = fixture.open (true);

    // A click on the preset display opens the preset menu. The pump lets the menu's box appear.
    fixture.clickInWindow (e.presetDisplayButton);
    EditorFixture::pump (50);
    EXPECT_NE (e.getPresetMenu().getBox(), nullptr) << "the press opens the preset menu";
    // The flash was never given a parent, so nothing was drawn over the display.
    EXPECT_EQ (e.buttonFlashOverlay.getParentComponent(), nullptr);
    EXPECT_FALSE (e.buttonFlashOverlay.isVisible());
}

TEST (ButtonFlashInWindow, FlashOverAPanelButtonLivesInThePanel)
{
    EditorFixture fixture;
    auto& e = openWithExtraControls (fixture);
    auto& flash = e.buttonFlashOverlay;
    // Opening the panel with "+" flashed that button, so the flash starts as a child of the
    // editor.
    EXPECT_EQ (flash.getParentComponent(), &e) << "the click on \"+\" flashed it";

    // A button inside the panel takes the flash into the panel. Its bounds then equal the button's
    // in the panel's coordinates.
    fixture.clickInWindow (e.autoGainButton);
    EXPECT_EQ (flash.getParentComponent(), &e.extraControlsPanel);
    EXPECT_EQ (flash.getBounds(), e.autoGainButton.getBounds());
    EXPECT_TRUE (flash.isShowing());

    // Closing the panel takes the flash with it.
    fixture.clickInWindow (e.extraPanelButton);
    EXPECT_FALSE (e.extraControlsPanel.isVisible());
    EXPECT_NE (flash.getParentComponent(), &e.extraControlsPanel) << "the \"+\" click moved it back";
    // The panel is reopened and a panel button is flashed again before V3 replaces the panel, so
    // the flash should be hidden along with the panel.
    fixture.clickInWindow (e.extraPanelButton);
    fixture.clickInWindow (e.clarityButton);
    EditorFixture::pump (30);
    e.handleCommandMessage (EditorCommands::toggleV3Panel); // V3 opens in place of the extra controls
    EXPECT_FALSE (e.extraControlsPanel.isVisible());
    EXPECT_FALSE (flash.isShowing());
}

// An editor that opens on a bypassed plug-in does not flash "BYP": the attachments' first states
// are no clicks.
TEST (ButtonFlash, OpeningTheWindowFlashesNothing)
{
    EditorFixture fixture;
    // Both switches are on before the editor exists, so the attachments set the buttons' first
    // states while the editor is being built.
    setParameterValue (fixture.processor, ParamIDs::bypassOn, 1.0f);
    setParameterValue (fixture.processor, ParamIDs::autoGainOn, 1.0f);
    auto& e = fixture.open();
    EXPECT_EQ (e.buttonFlashOverlay.getParentComponent(), nullptr);
    EXPECT_FALSE (e.buttonFlashOverlay.isVisible());
    EXPECT_TRUE (e.bypassButton.getToggleState());
    EXPECT_TRUE (e.autoGainButton.getToggleState());
}

//==============================================================================
// After a refresh the layers lie, from the back: the two backgrounds, the knobs and the meter,
// the bypass overlay, the open panels, the top bar and the logo's hit box, the flashes, the open
// menu and, on top, a dialog.
TEST (ZOrderInWindow, RefreshStacksTheLayers)
{
    EditorFixture fixture;
    // Bypass is on before opening, so the bypass overlay takes part in the stacking that is
    // checked below.
    setParameterValue (fixture.processor, ParamIDs::bypassOn, 1.0f);
    auto& e = fixture.open (true);

    fixture.clickInWindow (e.extraPanelButton); // panel and a button flash
    EditorFixture::pump (200);
    // Loading a preset starts the preset flash, and showConfirmDialog with no callback adds the
    // dialog that must end up on top.
    e.getPresetBar().loadPresetById ("Factory/Crunchy"); // the preset flash
    e.getDialogs().showConfirmDialog ("Title", "Message", "OK", "Cancel", nullptr);

    // Disturb the order, then let the window put it right.
    e.mode1BackgroundOverlay.toFront (false);
    e.bypassOverlay.toBack();
    e.levelMeter.toFront (false);
    e.getLayers().refreshPanelsAndOverlays();

    auto index = [&e] (juce::Component& c) { return e.getIndexOfChildComponent (&c); };
    auto* dialog = e.getDialogs().getTopDialog();
    ASSERT_NE (dialog, nullptr);

    EXPECT_EQ (index (e.mode2BackgroundOverlay), 0);
    EXPECT_EQ (index (e.mode1BackgroundOverlay), 1);
    // The knobs and the meter must all lie below the bypass overlay.
    for (juce::Component* below : std::initializer_list<juce::Component*> { &e.fetMixKnob, &e.neveMixKnob, &e.outputGainKnob, &e.levelMeter })
        EXPECT_LT (index (*below), index (e.bypassOverlay));
    EXPECT_LT (index (e.bypassOverlay), index (e.extraControlsPanel));
    EXPECT_LT (index (e.extraControlsPanel), index (e.prevPresetButton));

    // From the first top-bar button through to the dialog, each entry must sit exactly one child
    // index above the one before it, in this order.
    const std::vector<juce::Component*> topBar { &e.prevPresetButton, &e.presetDisplayButton, &e.nextPresetButton,
                                                 &e.stateAButton, &e.stateBButton, &e.extraPanelButton,
                                                 &e.bypassButton, &e.optionsToggleButton,
                                                 &e.presetFlashOverlay, &e.buttonFlashOverlay, dialog };
    for (size_t i = 1; i < topBar.size(); ++i)
        EXPECT_EQ (index (*topBar[i]), index (*topBar[i - 1]) + 1) << i;
    // The dialog is the last child and covers the whole editor.
    EXPECT_EQ (index (*dialog), e.getNumChildComponents() - 1);
    EXPECT_EQ (dialog->getBounds(), e.getLocalBounds());
}

TEST (ZOrderInWindow, OpenMenuLiesAboveTheTopBarAndThePanels)
{
    EditorFixture fixture;
    auto& e = fixture.open (true);
    // The extra controls are opened by command, so no "+" click and no flash take part.
    e.handleCommandMessage (EditorCommands::toggleExtraControls);
    // The click opens the preset menu, whose box becomes a child of the editor.
    fixture.clickInWindow (e.presetDisplayButton);
    EditorFixture::pump (50);
    auto* box = e.getPresetMenu().getBox();
    ASSERT_NE (box, nullptr);
    ASSERT_EQ (box->getParentComponent(), &e);

    // The panel is raised to the front before the refresh. Afterwards the menu must lie above both
    // the top bar and the panel, and the display above the panel.
    e.extraControlsPanel.toFront (false);
    e.getLayers().refreshPanelsAndOverlays();
    EXPECT_GT (e.getIndexOfChildComponent (box), e.getIndexOfChildComponent (&e.bypassButton));
    EXPECT_GT (e.getIndexOfChildComponent (box), e.getIndexOfChildComponent (&e.extraControlsPanel));
    EXPECT_GT (e.getIndexOfChildComponent (&e.presetDisplayButton), e.getIndexOfChildComponent (&e.extraControlsPanel));
}
