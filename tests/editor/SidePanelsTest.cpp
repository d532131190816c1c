// The options, extra-controls and V3 panels: toggles, fades, which panel shows, the options
// panel's close on a click elsewhere, its buttons, and the hover plate of the hit box.

#include "editor/AbCompareTestSupport.h"
#include "editor/UserManual.h"

using namespace veltrane::test;

namespace
{
// Runs the message loop until the panel's fade has ended; returns how long it took, in ms.
juce::uint32 waitForFadeToEnd (SidePanels& panels, juce::Component& panel)
{
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! panels.getPanelAnimator().isAnimating (&panel); }, 3000));
    return juce::Time::getMillisecondCounter() - start;
}

// Panels above one another: a larger index lies on top.
int zIndex (juce::Component& component)
{
    return component.getParentComponent()->getIndexOfChildComponent (&component);
}

float smoothstep (float t)
{
    t = juce::jlimit (0.0f, 1.0f, t);
    return t * t * (3.0f - 2.0f * t);
}
} // namespace

//==============================================================================
TEST (SidePanels, EachToggleFadesInFromZeroAndHidesAtOnce)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    auto& panels = editor.getSidePanels();

    struct Case
    {
        const char* name;
        InfoPanel* panel;
        std::function<void()> toggle;
    };
    const Case cases[] = {
        { "options (hit box)", &editor.optionsPanel, [&] { fixture.clickInWindow (editor.optionsToggleButton); } },
        { "extra controls (+)", &editor.extraControlsPanel, [&] { fixture.clickInWindow (editor.extraPanelButton); } },
        { "V3 (G)", &editor.v3Panel, [&] { panels.toggleV3Panel(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int round = 0; round < 2; ++round) // the second opening fades just like the first
        {
            ASSERT_FALSE (c.panel->isVisible());
            c.toggle();
            EXPECT_TRUE (c.panel->isVisible());
            EXPECT_EQ (c.panel->getAlpha(), 0.0f);
            EXPECT_TRUE (panels.getPanelAnimator().isAnimating (c.panel));
            EXPECT_GE (waitForFadeToEnd (panels, *c.panel), (juce::uint32) SidePanels::fadeMs - 10);
            EXPECT_EQ (c.panel->getAlpha(), 1.0f);

            // Closing: gone from the component tree at once, while an image of it fades.
            c.toggle();
            EXPECT_FALSE (c.panel->isVisible());
            EXPECT_TRUE (panels.getPanelAnimator().isAnimating (c.panel));
            EXPECT_GE (waitForFadeToEnd (panels, *c.panel), (juce::uint32) SidePanels::fadeMs - 10);
            EXPECT_FALSE (c.panel->isVisible());
        }
    }
}

TEST (SidePanels, PlusShowsMinusWhileTheExtraControlsAreOpen)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    EXPECT_EQ (editor.extraPanelButton.getButtonText(), "+");

    for (const auto* expected : { "-", "+", "-" })
    {
        fixture.clickInWindow (editor.extraPanelButton);
        const bool open = juce::String (expected) == "-";
        EXPECT_EQ (editor.extraPanelButton.getToggleState(), open);
        EXPECT_EQ (editor.extraPanelButton.getButtonText(), expected);
        EXPECT_TRUE (editor.extraPanelButton.isTextFading());
        EXPECT_EQ (editor.extraControlsPanel.isVisible(), open);
        expectWhiteFlashOver (editor, editor.extraPanelButton, 0.4f);
    }
    EXPECT_FALSE (editor.v3Panel.isVisible());
}

//==============================================================================
// The extra controls and the V3 panel share one place: G and I each close the other panel;
// "+" does not, and then the V3 panel covers the extra controls.
TEST (SidePanels, GOpensV3InPlaceOfTheExtraControlsAndResetsPlusAtOnce)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    fixture.clickInWindow (editor.extraPanelButton);
    ASSERT_TRUE (editor.extraControlsPanel.isVisible());

    editor.getSidePanels().toggleV3Panel();
    EXPECT_FALSE (editor.extraControlsPanel.isVisible());
    EXPECT_TRUE (editor.getSidePanels().getPanelAnimator().isAnimating (&editor.extraControlsPanel));
    EXPECT_FALSE (editor.extraPanelButton.getToggleState());
    EXPECT_EQ (editor.extraPanelButton.getButtonText(), "+");
    EXPECT_FALSE (editor.extraPanelButton.isTextFading());
    EXPECT_TRUE (editor.v3Panel.isVisible());
    EXPECT_EQ (editor.v3Panel.getAlpha(), 0.0f);

    // "+" works on from there: one click opens the extra controls (and leaves V3 open).
    fixture.clickInWindow (editor.extraPanelButton);
    EXPECT_TRUE (editor.extraPanelButton.getToggleState());
    EXPECT_TRUE (editor.extraControlsPanel.isVisible());
}

TEST (SidePanels, IOpensTheExtraControlsInPlaceOfV3AndFlashesPlus)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    auto& panels = editor.getSidePanels();
    panels.toggleV3Panel();
    ASSERT_TRUE (editor.v3Panel.isVisible());

    panels.toggleExtraControlsFromShortcut();
    EXPECT_FALSE (editor.v3Panel.isVisible());
    EXPECT_TRUE (panels.getPanelAnimator().isAnimating (&editor.v3Panel));
    EXPECT_TRUE (editor.extraControlsPanel.isVisible());
    EXPECT_EQ (editor.extraControlsPanel.getAlpha(), 0.0f);
    EXPECT_TRUE (editor.extraPanelButton.getToggleState());
    EXPECT_EQ (editor.extraPanelButton.getButtonText(), "-");
    EXPECT_TRUE (editor.extraPanelButton.isTextFading()) << "the text cross-fades as on a click";
    expectWhiteFlashOver (editor, editor.extraPanelButton, 0.4f);

    // And closes them again; V3 stays closed.
    panels.toggleExtraControlsFromShortcut();
    EXPECT_FALSE (editor.extraControlsPanel.isVisible());
    EXPECT_FALSE (editor.v3Panel.isVisible());
    EXPECT_FALSE (editor.extraPanelButton.getToggleState());
    EXPECT_EQ (editor.extraPanelButton.getButtonText(), "+");
}

TEST (SidePanels, PlusWithV3OpenShowsBothWithV3OnTopAndOptionsAboveAll)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    editor.getSidePanels().toggleV3Panel();
    fixture.clickInWindow (editor.extraPanelButton);

    EXPECT_TRUE (editor.v3Panel.isVisible());
    EXPECT_TRUE (editor.extraControlsPanel.isVisible());
    EXPECT_GT (zIndex (editor.v3Panel), zIndex (editor.extraControlsPanel));

    fixture.clickInWindow (editor.optionsToggleButton);
    EXPECT_TRUE (editor.optionsPanel.isVisible());
    EXPECT_GT (zIndex (editor.optionsPanel), zIndex (editor.v3Panel));
    EXPECT_GT (zIndex (editor.v3Panel), zIndex (editor.extraControlsPanel));

    // G closes V3 and uncovers the extra controls.
    editor.getSidePanels().toggleV3Panel();
    EXPECT_FALSE (editor.v3Panel.isVisible());
    EXPECT_TRUE (editor.extraControlsPanel.isVisible());
}

//==============================================================================
TEST (SidePanels, OptionsPanelClosesOnAClickAnywhereElse)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    std::vector<juce::URL> opened;
    editor.getSidePanels().openLink = [&] (const juce::URL& url) { opened.push_back (url); };

    auto openOptions = [&]
    {
        if (! editor.optionsPanel.isVisible())
            fixture.clickInWindow (editor.optionsToggleButton);
        ASSERT_TRUE (editor.optionsPanel.isVisible());
    };

    // Inside the panel: on the empty card and on its buttons it stays open.
    openOptions();
    fixture.window->click (fixture.window->getLocalPoint (&editor.optionsPanel, juce::Point<float> (20.0f, 270.0f)));
    EXPECT_TRUE (editor.optionsPanel.isVisible());
    fixture.clickInWindow (editor.manualButton);
    EXPECT_TRUE (editor.optionsPanel.isVisible());
    EXPECT_EQ (opened.size(), 1u);

    // The hit box toggles it once: closed, not closed and opened again.
    fixture.clickInWindow (editor.optionsToggleButton);
    EXPECT_FALSE (editor.optionsPanel.isVisible());

    // A drag on a knob elsewhere closes the panel and moves the knob.
    openOptions();
    const auto before = parameterValue (fixture.processor, ParamIDs::tapeMix);
    const auto knobCentre = fixture.centreInWindow (editor.tapeMixKnob);
    fixture.window->drag (knobCentre, knobCentre.translated (0.0f, -60.0f));
    EXPECT_FALSE (editor.optionsPanel.isVisible());
    EXPECT_GT (parameterValue (fixture.processor, ParamIDs::tapeMix), before);

    // A click on another button closes it and the button acts.
    openOptions();
    fixture.clickInWindow (editor.extraPanelButton);
    EXPECT_FALSE (editor.optionsPanel.isVisible());
    EXPECT_TRUE (editor.extraControlsPanel.isVisible());
}

TEST (SidePanels, OptionsPanelStaysOpenWhileADialogIsOpen)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    fixture.clickInWindow (editor.optionsToggleButton);
    ASSERT_TRUE (editor.optionsPanel.isVisible());

    int result = -1;
    editor.getDialogs().showConfirmDialog ("Delete Preset", "Delete it?", "Delete", "Cancel", [&] (int r) { result = r; });
    ASSERT_EQ (editor.getDialogs().getOpenDialogCount(), 1);

    // Away from the dialog's card, over where a knob lies beneath the dimmed cover.
    fixture.window->click (fixture.centreInWindow (editor.inputGainKnob));
    EXPECT_TRUE (editor.optionsPanel.isVisible());
    EXPECT_EQ (result, -1);

    // Once the dialog is answered, the next click outside closes the panel.
    fixture.window->peer().handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.getDialogs().getOpenDialogCount() == 0; }, 2000));
    EXPECT_EQ (result, 0);
    fixture.window->click (fixture.centreInWindow (editor.inputGainKnob));
    EXPECT_FALSE (editor.optionsPanel.isVisible());
}

//==============================================================================
// With the web site the build names, MANUAL opens its "/manuals" page and WEBSITE its root; with
// none (the default), MANUAL opens the manual written from the plug-in and WEBSITE the page beside
// it that leads to its About section.
TEST (SidePanels, LinksOpenTheManualAndTheSiteAsTheBuildSetsThem)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    std::vector<juce::URL> opened;
    editor.getSidePanels().openLink = [&] (const juce::URL& url) { opened.push_back (url); };
    fixture.clickInWindow (editor.optionsToggleButton);

    fixture.clickInWindow (editor.manualButton);
    expectWhiteFlashOver (editor, editor.manualButton, 0.4f);
    fixture.clickInWindow (editor.websiteButton);

    ASSERT_EQ (opened.size(), 2u);
    const auto site = UserManual::configuredWebsite();
    if (site.isNotEmpty())
    {
        EXPECT_EQ (opened[0].toString (true), site + "/manuals");
        EXPECT_EQ (opened[1].toString (true), site + "/");
        return;
    }

    ASSERT_TRUE (opened[0].isLocalFile()) << opened[0].toString (true);
    const auto page = opened[0].getLocalFile();
    EXPECT_TRUE (page.isAChildOf (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)));
    EXPECT_TRUE (page.loadFileAsString().contains ("Veltrane " JucePlugin_VersionString));
    ASSERT_TRUE (opened[1].isLocalFile()) << opened[1].toString (true);
    EXPECT_EQ (opened[1].getLocalFile(), page.getSiblingFile (UserManual::aboutPageFileName));
    EXPECT_TRUE (opened[1].getLocalFile().loadFileAsString().contains ("url=veltrane-manual.html#about"));
}

TEST (SidePanels, ShortcutsButtonShowsAndFlipsTheSetting)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    fixture.clickInWindow (editor.optionsToggleButton);

    auto expectLook = [&] (BarButton& button, bool on)
    {
        EXPECT_TRUE (button.customColours);
        EXPECT_EQ (button.customFill, juce::Colour (on ? 0xffd368ac : 0xff2d2d2d));
        EXPECT_EQ (button.customText, juce::Colours::white);
        EXPECT_EQ ((int) button.getProperties()["hoverARGB"], (int) (on ? 0xffdc91c2 : 0xff4c4c4c));
    };

    EXPECT_TRUE (fixture.processor.getUiShortcutsEnabled());
    EXPECT_TRUE (editor.shortcutsButton.getToggleState());
    expectLook (editor.shortcutsButton, true);

    for (const bool on : { false, true, false })
    {
        fixture.clickInWindow (editor.shortcutsButton);
        EXPECT_EQ (fixture.processor.getUiShortcutsEnabled(), on);
        EXPECT_EQ (editor.shortcutsButton.getToggleState(), on);
        expectLook (editor.shortcutsButton, on);
    }

    // The links keep the off look for good.
    expectLook (editor.manualButton, false);
    expectLook (editor.websiteButton, false);
    EXPECT_TRUE (editor.optionsPanel.isVisible());
}

//==============================================================================
// The plate over the logo fades over 150 ms on a smoothstep curve, so half way in time it is at
// half strength. The timer's moments are not ours to choose: every level seen must lie between
// the curve's values at the earliest and the latest moment its tick can have run. (The fades are
// started directly here: the pointer of the virtual display sends extra enter and exit events of
// its own, each of which rightly restarts the fade.)
TEST (SidePanels, HitBoxPlateFadesOnASmoothCurve)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    auto& hitBox = editor.optionsToggleButton;
    const auto fadeMs = (float) OptionsPanelToggleHitboxButton::fadeDurationMs;
    constexpr float tolerance = 1.0e-3f;

    fixture.window->move ({ 400.0f, 580.0f });
    ASSERT_EQ (hitBox.getHoverLevel(), 0.0f);

    // Starts a fade towards `target` and follows it to its end; true when a level between the
    // ends was seen.
    auto followFade = [&] (float target)
    {
        const auto from = hitBox.getHoverLevel();
        const auto startedBefore = juce::Time::getMillisecondCounter();
        hitBox.startHoverFade (target);
        const auto startedAfter = juce::Time::getMillisecondCounter();
        EXPECT_NEAR (hitBox.getHoverLevel(), from, tolerance) << "a fade starts where the level is";

        auto lastSeen = startedAfter;
        auto level = from;
        bool sawMiddle = false;
        while (pumpMessagesUntil ([&] { return hitBox.getHoverLevel() != level; }, 400))
        {
            const auto now = juce::Time::getMillisecondCounter();
            level = hitBox.getHoverLevel();

            // The tick that set this level ran after the last look and before now.
            const auto earliest = smoothstep ((float) (lastSeen - startedAfter) / fadeMs);
            const auto latest = smoothstep ((float) (now - startedBefore) / fadeMs);
            const auto low = from + (target - from) * (target > from ? earliest : latest);
            const auto high = from + (target - from) * (target > from ? latest : earliest);
            EXPECT_GE (level, low - tolerance) << "at " << (now - startedBefore) << " ms";
            EXPECT_LE (level, high + tolerance) << "at " << (now - startedBefore) << " ms";
            sawMiddle = sawMiddle || std::abs (level - (from + target) * 0.5f) < 0.45f * std::abs (target - from);
            lastSeen = now;
        }
        EXPECT_EQ (hitBox.getHoverLevel(), target);
        EXPECT_FALSE (hitBox.isFading());
        EXPECT_GE (juce::Time::getMillisecondCounter() - startedBefore, (juce::uint32) fadeMs);
        return sawMiddle;
    };

    // A busy machine may let a whole fade pass between two ticks: fade in and out until a level
    // between the ends has been seen both ways (every level seen is checked all the same).
    EXPECT_EQ (smoothstep (0.5f), 0.5f);
    bool sawRise = false, sawFall = false;
    for (int attempt = 0; attempt < 20 && ! (sawRise && sawFall); ++attempt)
    {
        sawRise = followFade (1.0f) || sawRise;
        sawFall = followFade (0.0f) || sawFall;
    }
    EXPECT_TRUE (sawRise) << "no level between the ends was seen";
    EXPECT_TRUE (sawFall) << "no level between the ends was seen";

    // Turning back half way: the new fade starts from where the old one had got to.
    bool turnedHalfWay = false;
    for (int attempt = 0; attempt < 20 && ! turnedHalfWay; ++attempt)
    {
        hitBox.startHoverFade (1.0f);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return hitBox.getHoverLevel() > 0.3f; }, 1000));
        turnedHalfWay = hitBox.getHoverLevel() < 1.0f;
        followFade (0.0f);
    }
    EXPECT_TRUE (turnedHalfWay);

    // The mouse drives it: on the hit box the plate comes up, away from it the plate goes.
    fixture.window->move (fixture.centreInWindow (hitBox));
    EXPECT_TRUE (hitBox.isFading());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return hitBox.getHoverLevel() == 1.0f && ! hitBox.isFading(); }, 2000));
    fixture.window->move ({ 400.0f, 580.0f });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return hitBox.getHoverLevel() == 0.0f && ! hitBox.isFading(); }, 2000));
}
