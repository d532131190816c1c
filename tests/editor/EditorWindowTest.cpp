// The editor window as it is built: every child's place, the knobs' and labels' settings, the
// top bar's corners, and what the window shows when it opens.

#include "EditorTestSupport.h"

#include "components/EmbeddedFonts.h"
#include "editor/EditorLayout.h"
#include "editor/KeyboardShortcuts.h"
#include "processor/Parameters.h"

#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using veltrane::test::EditorFixture;
using veltrane::test::pumpMessagesUntil;
using veltrane::test::setParameterValue;

namespace
{
using Editor = MorvVeltraneAudioProcessorEditor;

// Joins a font's typeface name, style and height with spaces, so that a failed font comparison
// prints something readable instead of nothing.
std::string describe (const juce::Font& font)
{
    return (font.getTypefaceName() + " " + font.getTypefaceStyle() + " " + juce::String (font.getHeight())).toStdString();
}

// Turns a layout-table box into a JUCE rectangle so that it can be compared directly with a
// component's getBounds().
juce::Rectangle<int> toRect (const EditorLayout::Box& box)
{
    return { box.x, box.y, box.w, box.h };
}

// One expected child: the name used in failure traces, the child, the component it must be
// attached to, and its bounds in that parent's coordinates, since getBounds() is relative to the
// parent.
struct Placement
{
    const char* name;
    juce::Component& child;
    juce::Component& parent;
    juce::Rectangle<int> bounds;
};

// The window's layout, written out as numbers (not read from the layout table) so that a slip in
// the table shows up here.
std::vector<Placement> expectedPlacements (Editor& e)
{
    // Children of these panels are checked against the panel, so their numbers are relative to the
    // panel's top-left. For example, manualButton at (56, 152) inside optionsPanel at (8, 72) lies
    // at (64, 224) in the editor.
    auto& extra = e.extraControlsPanel;
    auto& v3 = e.v3Panel;
    auto& options = e.optionsPanel;
    // The top-bar row shares y 15 and height 34: prev 172 to 206, display 206 to 482, next 482 to
    // 516, A 528 to 562, B 562 to 596, "+" 608 to 642, bypass 654 to 704. extraControlsPanel and
    // v3Panel share one rectangle, and bypassOverlay runs from y 60 to the editor's bottom at 608.
    return {
        { "prevPresetButton", e.prevPresetButton, e, { 172, 15, 34, 34 } },
        { "bypassButton", e.bypassButton, e, { 654, 15, 50, 34 } },
        { "extraPanelButton", e.extraPanelButton, e, { 608, 15, 34, 34 } },
        { "stateBButton", e.stateBButton, e, { 562, 15, 34, 34 } },
        { "stateAButton", e.stateAButton, e, { 528, 15, 34, 34 } },
        { "nextPresetButton", e.nextPresetButton, e, { 482, 15, 34, 34 } },
        { "presetDisplayButton", e.presetDisplayButton, e, { 206, 15, 276, 34 } },
        { "fetMixKnob", e.fetMixKnob, e, { 48, 112, 128, 128 } },
        { "tubeMixKnob", e.tubeMixKnob, e, { 208, 112, 128, 128 } },
        { "tapeMixKnob", e.tapeMixKnob, e, { 368, 112, 128, 128 } },
        { "sslMixKnob", e.sslMixKnob, e, { 48, 304, 128, 128 } },
        { "ureiMixKnob", e.ureiMixKnob, e, { 208, 304, 128, 128 } },
        { "neveMixKnob", e.neveMixKnob, e, { 368, 304, 128, 128 } },
        { "inputGainKnob", e.inputGainKnob, e, { 48, 480, 64, 64 } },
        { "lowCutKnob", e.lowCutKnob, e, { 144, 480, 64, 64 } },
        { "depthKnob", e.depthKnob, e, { 240, 480, 64, 64 } },
        { "toneTiltKnob", e.toneTiltKnob, e, { 336, 480, 64, 64 } },
        { "highCutKnob", e.highCutKnob, e, { 432, 480, 64, 64 } },
        { "outputGainKnob", e.outputGainKnob, e, { 552, 480, 64, 64 } },
        { "optionsToggleButton", e.optionsToggleButton, e, { 32, 0, 128, 64 } },
        { "optionsPanel", options, e, { 8, 72, 240, 288 } },
        { "manualButton", e.manualButton, options, { 56, 152, 128, 32 } },
        { "websiteButton", e.websiteButton, options, { 56, 192, 128, 32 } },
        { "shortcutsButton", e.shortcutsButton, options, { 56, 232, 128, 32 } },
        { "extraControlsPanel", extra, e, { 504, 72, 240, 328 } },
        { "v3Panel", v3, e, { 504, 72, 240, 328 } },
        { "cleanModeButton", e.cleanModeButton, extra, { 56, 24, 128, 32 } },
        { "clipModeButton", e.clipModeButton, extra, { 56, 64, 128, 32 } },
        { "clarityButton", e.clarityButton, extra, { 56, 104, 128, 32 } },
        { "autoGainButton", e.autoGainButton, extra, { 56, 144, 128, 32 } },
        { "v3Button", e.v3Button, v3, { 56, 24, 128, 32 } },
        { "v3AmountKnob", e.v3AmountKnob, v3, { 88, 168, 64, 64 } },
        { "v3AmountLabel", e.v3AmountLabel, v3, { 88, 240, 64, 16 } },
        { "autoGainDebugLabel", e.autoGainDebugLabel, v3, { 16, 260, 208, 56 } },
        { "outputHpfKnob", e.outputHpfKnob, extra, { 16, 192, 64, 64 } },
        { "globalMixKnob", e.globalMixKnob, extra, { 88, 192, 64, 64 } },
        { "outputLpfKnob", e.outputLpfKnob, extra, { 160, 192, 64, 64 } },
        { "hpfLabel", e.hpfLabel, extra, { 16, 264, 64, 16 } },
        { "mixLabel", e.mixLabel, extra, { 88, 264, 64, 16 } },
        { "lpfLabel", e.lpfLabel, extra, { 160, 264, 64, 16 } },
        { "versionLabel", e.versionLabel, extra, { 16, 296, 208, 16 } },
        { "levelMeter", e.levelMeter, e, { 560, 128, 48, 272 } },
        { "mode1BackgroundOverlay", e.mode1BackgroundOverlay, e, { 0, 0, 752, 608 } },
        { "mode2BackgroundOverlay", e.mode2BackgroundOverlay, e, { 0, 0, 752, 608 } },
        { "bypassOverlay", e.bypassOverlay, e, { 0, 60, 752, 548 } },
    };
}

// Everything one knob is expected to carry. The layout test checks these values and the alt-click
// test walks the same list.
struct KnobSpec
{
    const char* name;
    InteractiveSlider& knob;
    const char* parameterId; // null: not a parameter
    juce::Component& parent;
    // Compared with the knob's "knob_type" property.
    const char* knobType;
    // Compared with the knob's inline font height.
    float inlineFontHeight;
    // Compared with the knob's textBoxTextColourId; the double-click test also expects the inline
    // edit label to use this colour.
    juce::Colour textColour;
    // Compared with the "integerDisplay" property, which counts as false when the knob does not
    // set it.
    bool integerDisplay;
    const char* filterParam; // empty: none
    const char* valueSuffix; // empty: none
};

// Must be called after the editor is built, because the entries hold references into it.
// v3AmountKnob is the only entry with a null parameter ID, and both tests that use this list
// handle it separately.
std::vector<KnobSpec> expectedKnobs (Editor& e)
{
    const auto white = juce::Colours::white;
    const auto black = juce::Colours::black;
    auto& extra = e.extraControlsPanel;
    return {
        { "fetMixKnob", e.fetMixKnob, ParamIDs::fetMix, e, "pink", 26.0f, white, false, "", "" },
        { "tubeMixKnob", e.tubeMixKnob, ParamIDs::tubeMix, e, "red", 26.0f, white, false, "", "" },
        { "tapeMixKnob", e.tapeMixKnob, ParamIDs::tapeMix, e, "orange", 26.0f, white, false, "", "" },
        { "sslMixKnob", e.sslMixKnob, ParamIDs::sslMix, e, "green", 26.0f, white, false, "", "" },
        { "ureiMixKnob", e.ureiMixKnob, ParamIDs::ureiMix, e, "yellow", 26.0f, white, false, "", "" },
        { "neveMixKnob", e.neveMixKnob, ParamIDs::neveMix, e, "blue", 26.0f, white, false, "", "" },
        { "inputGainKnob", e.inputGainKnob, ParamIDs::inputGain, e, "black", 14.0f, white, false, "", "" },
        { "lowCutKnob", e.lowCutKnob, ParamIDs::lowCutFreq, e, "black", 14.0f, white, true, "hpf", "" },
        { "depthKnob", e.depthKnob, ParamIDs::depthGain, e, "black", 14.0f, white, false, "", "" },
        { "toneTiltKnob", e.toneTiltKnob, ParamIDs::toneTilt, e, "black", 14.0f, white, false, "", "" },
        { "highCutKnob", e.highCutKnob, ParamIDs::highCutFreq, e, "black", 14.0f, white, true, "lpf", "" },
        { "outputGainKnob", e.outputGainKnob, ParamIDs::outputGain, e, "white", 14.0f, black, false, "", "" },
        { "outputHpfKnob", e.outputHpfKnob, ParamIDs::outputHpf, extra, "white", 16.0f, black, true, "hpf", "" },
        { "globalMixKnob", e.globalMixKnob, ParamIDs::globalMix, extra, "white", 16.0f, black, true, "", "%" },
        { "outputLpfKnob", e.outputLpfKnob, ParamIDs::outputLpf, extra, "white", 16.0f, black, true, "lpf", "" },
        { "v3AmountKnob", e.v3AmountKnob, nullptr, e.v3Panel, "white", 16.0f, black, false, "", "x" },
    };
}

// Looks a parameter up by ID and throws instead of returning null. An uncaught exception in a
// gtest body fails that test and reports the missing ID, rather than dereferencing a null pointer.
juce::RangedAudioParameter& parameter (MorvVeltraneAudioProcessor& processor, const char* id)
{
    auto* p = processor.getValueTreeState().getParameter (id);
    if (p == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *p;
}
} // namespace

//==============================================================================
TEST (EditorLayout, EveryChildSitsInItsRectangleInsideItsParent)
{
    // The editor is opened without a window, so it has no parent and only its own geometry is
    // checked.
    EditorFixture fixture;
    auto& editor = fixture.open();

    // These are ASSERTs because every placement below assumes a 752 by 608 editor, so a wrong size
    // stops the test at once.
    ASSERT_EQ (editor.getWidth(), 752);
    ASSERT_EQ (editor.getHeight(), 608);
    EXPECT_FALSE (editor.isResizable());

    // SCOPED_TRACE names the child in any failure inside this loop.
    for (const auto& p : expectedPlacements (editor))
    {
        SCOPED_TRACE (p.name);
        // The parent is checked first, because the expected bounds are relative to it and mean
        // nothing under another parent.
        EXPECT_EQ (p.child.getParentComponent(), &p.parent);
        EXPECT_EQ (p.child.getBounds(), p.bounds);
    }
}

// The top bar reads as two rounded pairs and one rounded bar: "<" | display | ">" touch, "A" | "B"
// touch, and the gaps between the groups are 12 pixels. The artwork generator relies on the
// same table, so it is checked as the generator sees it too.
TEST (EditorLayout, TopBarGroupsTouchAndKeepTwelvePixelGaps)
{
    namespace L = EditorLayout;
    // These checks read the layout table directly, without an editor. With the numbers in the
    // placements above, prev ends at 172 + 34 = 206, where the display starts, and the display
    // ends at 206 + 276 = 482, where ">" starts.
    EXPECT_EQ (L::prevPresetButton.right(), L::presetDisplayButton.x);
    EXPECT_EQ (L::presetDisplayButton.right(), L::nextPresetButton.x);
    EXPECT_EQ (L::stateAButton.right(), L::stateBButton.x);
    // In the same numbers: 528 - 516 = 12, 608 - 596 = 12, 654 - 642 = 12, and bypass ends at 704
    // = 752 - 48.
    EXPECT_EQ (L::stateAButton.x - L::nextPresetButton.right(), 12);
    EXPECT_EQ (L::extraPanelButton.x - L::stateBButton.right(), 12);
    EXPECT_EQ (L::bypassButton.x - L::extraPanelButton.right(), 12);
    EXPECT_EQ (L::bypassButton.right(), L::width - 48);

    // An editor is then built to confirm that it takes these two rectangles from the same table.
    EditorFixture fixture;
    auto& editor = fixture.open();
    EXPECT_EQ (editor.presetDisplayButton.getBounds(), toRect (L::presetDisplayButton));
    EXPECT_EQ (editor.bypassOverlay.getBounds(), toRect (L::bypassOverlay));
}

// Walks every knob in expectedKnobs and checks its style, its properties and, where it has a
// parameter, that it matches that parameter.
TEST (EditorLayout, KnobsCarryTheirLookTextsAndEditingSettings)
{
    EditorFixture fixture;
    auto& editor = fixture.open();

    for (const auto& k : expectedKnobs (editor))
    {
        SCOPED_TRACE (k.name);
        // Properties the knob does not set read as void here, so they compare as empty strings.
        auto& props = k.knob.getProperties();
        EXPECT_EQ (k.knob.getParentComponent(), &k.parent);
        // isVisible checks only the knob's own flag. Knobs on the side panels pass even though
        // those panels are hidden when the editor opens.
        EXPECT_TRUE (k.knob.isVisible());
        EXPECT_EQ (k.knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (k.knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (props["knob_type"].toString(), juce::String (k.knobType));
        EXPECT_FLOAT_EQ (k.knob.getInlineFontHeight(), k.inlineFontHeight);
        EXPECT_EQ (k.knob.findColour (juce::Slider::textBoxTextColourId), k.textColour);
        EXPECT_EQ ((bool) props.getWithDefault ("integerDisplay", false), k.integerDisplay);
        EXPECT_EQ (props["filterParam"].toString(), juce::String (k.filterParam));
        EXPECT_EQ (props["valueSuffix"].toString(), juce::String (k.valueSuffix));

        // Only parameter-backed knobs are compared with a parameter's range and value.
        if (k.parameterId != nullptr)
        {
            // The knob covers exactly its parameter's range and shows its value.
            auto& p = parameter (fixture.processor, k.parameterId);
            // The knob's minimum and maximum must equal the parameter's real-world range. Its
            // value must equal the parameter's normalised value converted back to real units,
            // within 1e-4 to absorb float-to-double rounding.
            const auto& range = p.getNormalisableRange();
            EXPECT_DOUBLE_EQ (k.knob.getMinimum(), range.start);
            EXPECT_DOUBLE_EQ (k.knob.getMaximum(), range.end);
            EXPECT_NEAR (k.knob.getValue(), p.convertFrom0to1 (p.getValue()), 1.0e-4);
        }
    }

    // The V3 amount is no parameter: 0 to 5 in steps of 0.01, starting at the processor's amount.
    EXPECT_DOUBLE_EQ (editor.v3AmountKnob.getMinimum(), 0.0);
    // The V3 amount has no range to compare against, so its bounds and step are checked as literal
    // numbers.
    EXPECT_DOUBLE_EQ (editor.v3AmountKnob.getMaximum(), 5.0);
    EXPECT_DOUBLE_EQ (editor.v3AmountKnob.getInterval(), 0.01);
}

// Checks each label's parent, text, font, colour and justification, and that every label is inert
// to the mouse and not editable.
TEST (EditorLayout, LabelsShowTheirTextsInTheirFontsAndColours)
{
    EditorFixture fixture;
    auto& e = fixture.open();

    const auto white = juce::Colours::white;
    const auto pink = juce::Colour::fromString ("FFD368AC");
    // The expected state of one label.
    struct LabelSpec
    {
        const char* name;
        juce::Label& label;
        juce::Component& parent;
        juce::String text;
        juce::Font font;
        juce::Colour colour;
        juce::Justification justification;
    };
    // autoGainDebugLabel is expected to be empty here; the next test only sees text in it after
    // the V3 panel has been opened.
    const LabelSpec labels[] = {
        { "hpfLabel", e.hpfLabel, e.extraControlsPanel, "hpf", makeMontserratMediumFont (16.0f), white, juce::Justification::centred },
        { "mixLabel", e.mixLabel, e.extraControlsPanel, "mix", makeMontserratMediumFont (16.0f), white, juce::Justification::centred },
        { "lpfLabel", e.lpfLabel, e.extraControlsPanel, "lpf", makeMontserratMediumFont (16.0f), white, juce::Justification::centred },
        { "v3AmountLabel", e.v3AmountLabel, e.v3Panel, "v3 amt", makeMontserratMediumFont (16.0f), white, juce::Justification::centred },
        { "autoGainDebugLabel", e.autoGainDebugLabel, e.v3Panel, "", makeMontserratMediumFont (10.5f), white.withAlpha (0.88f), juce::Justification::topLeft },
        { "versionLabel", e.versionLabel, e.extraControlsPanel, "Veltrane v1.3.0", makeMontserratBoldFont (16.0f), pink, juce::Justification::centred },
    };

    for (const auto& l : labels)
    {
        SCOPED_TRACE (l.name);
        EXPECT_EQ (l.label.getParentComponent(), &l.parent);
        EXPECT_TRUE (l.label.isVisible());
        EXPECT_EQ (l.label.getText(), l.text);
        // Font values are compared with == inside EXPECT_TRUE, and describe() supplies the message
        // when they differ.
        EXPECT_TRUE (l.label.getFont() == l.font) << describe (l.label.getFont()) << " instead of " << describe (l.font);
        EXPECT_EQ (l.label.findColour (juce::Label::textColourId), l.colour);
        EXPECT_EQ (l.label.getJustificationType(), l.justification);
        // Both flags start as true, so a label that leaves either flag set still fails the check
        // below.
        bool clicks = true, childClicks = true;
        l.label.getInterceptsMouseClicks (clicks, childClicks);
        // Both flags must be off, so clicks on a label go to whatever lies under it.
        EXPECT_FALSE (clicks || childClicks);
        EXPECT_FALSE (l.label.isEditable());
    }
}

// The auto-gain read-out of the V3 panel has five lines. Laid out as the label draws them, every
// line fits the label's text area without being wrapped, with the widest numbers it can show too,
// and the label lies inside the panel, clear of its rounded corners and of the knob above it. The
// rendered panel has text in the band of every line.
TEST (EditorLayout, V3ReadOutShowsEveryLineInsideThePanel)
{
    EditorFixture fixture;
    auto& e = fixture.open();
    auto& label = e.autoGainDebugLabel;
    // Opens the V3 panel through the same command the editor handles for its toggle. The read-out
    // text and the fade-in both arrive asynchronously, so the loop is pumped until the text is
    // non-empty and the panel is fully opaque, for up to 3000 ms.
    e.handleCommandMessage (EditorCommands::toggleV3Panel);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return label.getText().isNotEmpty() && e.v3Panel.getAlpha() >= 1.0f; }, 3000));

    const auto font = label.getFont();
    // The text area is the label's bounds minus its border, which is the area the label lays its
    // text out in.
    const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
    // A read-out of the same five lines, filled with the widest values checked for, to prove the
    // label's width holds even when the live numbers are at their widest.
    const juce::String widest ("AG dbg\nrms cur/tgt 15.849 / 15.849\ngate 0.000 closed\npeak factor 0.000\n"
                               "dry/wet env -100.0 / -100.0 dB");
    for (const auto& text : { label.getText(), widest })
    {
        SCOPED_TRACE (text.toStdString());
        const auto lines = juce::StringArray::fromLines (text);
        // An ASSERT, because the baseline check below compares against this line count.
        ASSERT_EQ (lines.size(), 5);

        juce::GlyphArrangement glyphs;
        // Lays the text out roughly as the label draws it. The number of lines allowed is the area
        // height divided by the font height, at least 1, and the label's own minimum horizontal
        // scale is used.
        glyphs.addFittedText (font, text, textArea.getX(), textArea.getY(), textArea.getWidth(), textArea.getHeight(),
                              label.getJustificationType(), juce::jmax (1, (int) (textArea.getHeight() / font.getHeight())),
                              label.getMinimumHorizontalScale());
        // Takes the bounding box over every glyph, whitespace included, so that trailing spaces
        // must fit the area too.
        const auto laidOut = glyphs.getBoundingBox (0, -1, true);
        EXPECT_TRUE (textArea.contains (laidOut)) << laidOut.toString() << " outside " << textArea.toString();

        // Each distinct baseline is one laid-out line. More baselines than text lines means a line
        // was wrapped, and fewer means lines ran together.
        std::set<float> baselines;
        for (auto& glyph : glyphs)
            baselines.insert (glyph.getBaselineY());
        EXPECT_EQ ((int) baselines.size(), lines.size()) << "a line was wrapped";
    }

    // Shrinking the panel by 12 on each side keeps the label clear of the rounded corners. The 240
    // by 328 panel becomes (12, 12, 216, 304), and the label (16, 260, 208, 56) reaches x 224 and
    // y 316, exactly at that bottom edge.
    EXPECT_TRUE (e.v3Panel.getLocalBounds().reduced (12).contains (label.getBounds())) << label.getBounds().toString();
    // v3AmountLabel ends at y 256 and the read-out starts at 260, leaving a 4-pixel gap.
    EXPECT_FALSE (label.getBounds().intersects (e.v3AmountLabel.getBounds()));
    EXPECT_FALSE (label.getBounds().intersects (e.v3AmountKnob.getBounds()));

    // White text on the dark panel: each line's band of the label holds bright pixels.
    const auto picture = e.v3Panel.createComponentSnapshot (e.v3Panel.getLocalBounds());
    // Each line's band is assumed to be one font height tall.
    const auto lineHeight = font.getHeight();
    for (int line = 0; line < 5; ++line)
    {
        // The band of line n starts at the label's y, plus the text area's top, plus n times the
        // line height.
        const auto top = (float) label.getY() + textArea.getY() + lineHeight * (float) line;
        int bright = 0;
        // One pixel is skipped at the top and bottom of each band, so that anti-aliased edges of
        // neighbouring lines are not counted for this line.
        for (auto y = (int) std::ceil (top) + 1; y < (int) (top + lineHeight) - 1; ++y)
            for (auto x = label.getX(); x < label.getRight(); ++x)
                if (picture.getPixelAt (x, y).getBrightness() > 0.6f)
                    ++bright;
        // More than 20 pixels brighter than 0.6 count as visible text in the band.
        EXPECT_GT (bright, 20) << "line " << line + 1;
    }
}

// Checks each bar button's parent, text, font, toggle behaviour, corner rounding and fill, then
// the top bar's display and focus settings.
TEST (EditorLayout, ButtonsCarryTheirTextsFontsAndCorners)
{
    EditorFixture fixture;
    auto& e = fixture.open();

    // The expected state of one bar button; the four flags say which corners are rounded.
    struct ButtonSpec
    {
        const char* name;
        BarButton& button;
        juce::Component& parent;
        const char* text;
        float fontHeight;
        bool togglesOnClick;
        float cornerRadius;
        bool topLeft, topRight, bottomLeft, bottomRight;
    };
    // The texts are those a fresh processor shows: "Default" loaded, the default modes, V3 off.
    const ButtonSpec buttons[] = {
        { "presetDisplayButton", e.presetDisplayButton, e, "Default", 17.0f, false, 0.0f, false, false, false, false },
        { "prevPresetButton", e.prevPresetButton, e, "<", 18.0f, false, 12.0f, true, false, true, false },
        { "nextPresetButton", e.nextPresetButton, e, ">", 18.0f, false, 12.0f, false, true, false, true },
        { "stateAButton", e.stateAButton, e, "A", 18.0f, false, 12.0f, true, false, true, false },
        { "stateBButton", e.stateBButton, e, "B", 18.0f, false, 12.0f, false, true, false, true },
        { "extraPanelButton", e.extraPanelButton, e, "+", 23.0f, true, 12.0f, true, true, true, true },
        { "bypassButton", e.bypassButton, e, "BYP", 18.0f, true, 12.0f, true, true, true, true },
        { "manualButton", e.manualButton, e.optionsPanel, "MANUAL", 15.0f, false, 12.0f, true, true, true, true },
        { "websiteButton", e.websiteButton, e.optionsPanel, "WEBSITE", 15.0f, false, 12.0f, true, true, true, true },
        { "shortcutsButton", e.shortcutsButton, e.optionsPanel, "SHORTCUTS", 15.0f, false, 12.0f, true, true, true, true },
        { "clipModeButton", e.clipModeButton, e.extraControlsPanel, "SAFE", 15.0f, false, 12.0f, true, true, true, true },
        { "cleanModeButton", e.cleanModeButton, e.extraControlsPanel, "VELT", 15.0f, false, 12.0f, true, true, true, true },
        { "clarityButton", e.clarityButton, e.extraControlsPanel, "CLARITY", 15.0f, true, 12.0f, true, true, true, true },
        { "autoGainButton", e.autoGainButton, e.extraControlsPanel, "AUTO GAIN", 15.0f, true, 12.0f, true, true, true, true },
        { "v3Button", e.v3Button, e.v3Panel, "V3 OFF", 15.0f, false, 12.0f, true, true, true, true },
    };

    // SCOPED_TRACE names the button in any failure inside this loop.
    for (const auto& b : buttons)
    {
        SCOPED_TRACE (b.name);
        EXPECT_EQ (b.button.getParentComponent(), &b.parent);
        EXPECT_TRUE (b.button.isVisible());
        if (&b.button != &e.presetDisplayButton) // the display draws the preset name instead
        {
            EXPECT_EQ (b.button.getButtonText(), juce::String (b.text));
        }
        // The display shows preset names, in any script: Montserrat with fallback fonts.
        const auto font = &b.button == &e.presetDisplayButton ? makeMontserratMediumFontWithFallbacks (b.fontHeight)
                                                              : makeMontserratMediumFont (b.fontHeight);
        // Fonts are compared with == inside EXPECT_TRUE, and describe() prints the button's actual
        // font on failure.
        EXPECT_TRUE (b.button.font == font) << describe (b.button.font);
        EXPECT_EQ (b.button.getClickingTogglesState(), b.togglesOnClick);
        EXPECT_FALSE (b.button.outlined);
        EXPECT_FLOAT_EQ (b.button.cornerRadius, b.cornerRadius);
        EXPECT_EQ (b.button.roundTopLeft, b.topLeft);
        EXPECT_EQ (b.button.roundTopRight, b.topRight);
        EXPECT_EQ (b.button.roundBottomLeft, b.bottomLeft);
        EXPECT_EQ (b.button.roundBottomRight, b.bottomRight);

        // The buttons whose parent is the editor itself are exactly the seven top-bar buttons.
        // They blend on hover and are not filled, while every panel button is filled and does not
        // blend.
        const auto inTopBar = &b.parent == &e;
        EXPECT_EQ (b.button.hoverBlend, inTopBar);
        EXPECT_EQ (b.button.filled, ! inTopBar);
    }

    // The display gets the preset name it draws through this property, which is why its button
    // text is not compared above.
    EXPECT_EQ (e.presetDisplayButton.getProperties()["presetName"].toString(), "Default");
    EXPECT_TRUE ((bool) e.presetDisplayButton.getProperties()["isPresetDisplay"]);
    EXPECT_TRUE (e.presetDisplayButton.brightText && e.prevPresetButton.brightText && e.nextPresetButton.brightText);
    // The preset arrows and the options toggle must not take keyboard focus, presumably so that
    // clicking them leaves the editor's keyboard shortcuts working.
    EXPECT_FALSE (e.prevPresetButton.getWantsKeyboardFocus());
    EXPECT_FALSE (e.nextPresetButton.getWantsKeyboardFocus());
    // A fresh processor has slot A live, so A is shown as selected and B is not.
    EXPECT_TRUE (e.stateAButton.selected);
    EXPECT_FALSE (e.stateBButton.selected);
    EXPECT_FALSE (e.optionsToggleButton.getWantsKeyboardFocus());
}

TEST (EditorWindow, OpensWithThePanelsHiddenAndTheLiveSlotShown)
{
    EditorFixture fixture;
    // Slot B is made live before the editor is built, so the editor must read the live slot while
    // it is being built.
    fixture.processor.getStateSlots().switchToStateB();
    auto& e = fixture.open();

    EXPECT_FALSE (e.optionsPanel.isVisible());
    EXPECT_FALSE (e.extraControlsPanel.isVisible());
    EXPECT_FALSE (e.v3Panel.isVisible());
    EXPECT_EQ (e.extraPanelButton.getButtonText(), "+");
    EXPECT_FALSE (e.extraPanelButton.getToggleState());
    EXPECT_FALSE (e.stateAButton.selected);
    EXPECT_TRUE (e.stateBButton.selected);
    EXPECT_FALSE (e.bypassOverlay.isVisible());
    EXPECT_FALSE (e.buttonFlashOverlay.isVisible());
    // The flash overlay is not attached to any parent when the editor opens, and is not visible
    // either.
    EXPECT_EQ (e.buttonFlashOverlay.getParentComponent(), nullptr);
    EXPECT_FALSE (e.presetFlashOverlay.isVisible());
}

//==============================================================================
// Alt+click returns a knob to its default; a double click opens the inline editor and changes
// nothing by itself. Clicked through a real window, with the panels opened as a user opens them.
TEST (EditorKnobs, AltClickReturnsEveryKnobToItsDefault)
{
    EditorFixture fixture;
    // Opened in a real window, so that clicks go through the window's peer as they would in a
    // host.
    auto& e = fixture.open (true);
    // The V3 amount is moved away from 1.0, so that alt-click returning it to 1.0 shows up as a
    // change.
    fixture.processor.setV3Amount (3.5f);
    e.getModeButtons().updateV3Button();

    // Clicks at the knob's centre with the left button and Alt held. It then clears the global
    // modifier state, so Alt does not seem to stay held for the next knob, and pumps 20 ms so the
    // reset can take effect.
    auto altClick = [&fixture] (juce::Component& knob)
    {
        fixture.window->click (fixture.centreInWindow (knob),
                               juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
        juce::ModifierKeys::currentModifiers = {};
        fixture.pump (20);
    };

    for (const auto& k : expectedKnobs (e))
    {
        SCOPED_TRACE (k.name);
        // The panel commands toggle, so each is sent only while its panel is hidden; sending it
        // again would close the panel and hide the knobs just reached.
        if (&k.parent == &e.extraControlsPanel && ! e.extraControlsPanel.isVisible())
            e.handleCommandMessage (EditorCommands::toggleExtraControls);
        if (&k.parent == &e.v3Panel && ! e.v3Panel.isVisible())
            e.handleCommandMessage (EditorCommands::toggleV3Panel);
        fixture.pump (20);
        // An ASSERT, because a knob that is not showing cannot receive the click and every check
        // after it would be meaningless.
        ASSERT_TRUE (k.knob.isShowing());

        // The V3 knob has no parameter. Its default of 1.0 is checked both in the processor and on
        // the knob.
        if (k.parameterId == nullptr)
        {
            altClick (k.knob);
            EXPECT_FLOAT_EQ (fixture.processor.getV3Amount(), 1.0f);
            EXPECT_DOUBLE_EQ (k.knob.getValue(), 1.0);
            continue;
        }

        auto& p = parameter (fixture.processor, k.parameterId);
        // Moves the normalised value to the far side of the default, so it always differs from it.
        // A default of 0.3 goes to 0.8, and a default of 0.5 goes to 0.2.
        const auto away = p.getDefaultValue() < 0.5f ? 0.8f : 0.2f;
        p.setValueNotifyingHost (away);
        fixture.pump (20);
        // An ASSERT, so the test stops if the parameter did not move and alt-click would prove
        // nothing.
        ASSERT_NE (p.getValue(), p.getDefaultValue());

        altClick (k.knob);
        EXPECT_NEAR (p.getValue(), p.getDefaultValue(), 1.0e-4f);
        // An alt-click must reset the knob without opening its inline editor.
        EXPECT_FALSE (k.knob.isInlineEditActive());
    }
}

TEST (EditorKnobs, DoubleClickOpensTheInlineEditorAndChangesNothing)
{
    EditorFixture fixture;
    auto& e = fixture.open (true);

    // The field can only take the focus once the window has the display's focus.
    ASSERT_TRUE (veltrane::test::pumpMessagesUntil ([&]
    {
        // Raises the window again on each pass until its peer reports focus, for up to 5000 ms.
        if (! fixture.window->peer().isFocused())
            fixture.window->toFront (true);
        return fixture.window->peer().isFocused();
    }, 5000));

    // These values are in real units. The check at the end converts tubeMix back from 0-to-1 and
    // expects 42.
    setParameterValue (fixture.processor, ParamIDs::tubeMix, 42.0f);
    setParameterValue (fixture.processor, ParamIDs::outputGain, -3.0f);
    fixture.pump (20);

    for (auto* knob : { &e.tubeMixKnob, &e.outputGainKnob })
    {
        // The value before the double click, which must hold both while the editor is open and
        // after it is dismissed.
        const auto before = knob->getValue();
        fixture.window->doubleClick (fixture.centreInWindow (*knob));
        fixture.pump (30);

        EXPECT_TRUE (knob->isInlineEditActive());
        auto* label = knob->getInlineEditLabel();
        ASSERT_NE (label, nullptr);
        auto* field = label->getCurrentTextEditor();
        ASSERT_NE (field, nullptr);
        // The text field must hold keyboard focus itself; the false argument leaves out focus held
        // by its children.
        EXPECT_TRUE (field->hasKeyboardFocus (false));
        // The inline field must use the same text colour as the knob's own value text.
        EXPECT_EQ (label->findColour (juce::Label::textColourId), knob->findColour (juce::Slider::textBoxTextColourId));
        EXPECT_DOUBLE_EQ (knob->getValue(), before);

        // Closes the field without typing anything, so the value must come out unchanged.
        knob->dismissInlineEditor();
        fixture.pump (20);
        EXPECT_DOUBLE_EQ (knob->getValue(), before);
    }
    // Also checks that the processor's tubeMix parameter itself still reads 42 in real units,
    // within 1e-3.
    EXPECT_NEAR (parameter (fixture.processor, ParamIDs::tubeMix).convertFrom0to1 (
                     parameter (fixture.processor, ParamIDs::tubeMix).getValue()), 42.0f, 1.0e-3f);
}

//==============================================================================
// A plug-in that is bypassed when the window opens shows the overlay at once: no fade-in.
TEST (EditorWindow, BypassOverlayIsShownAtOnceOnABypassedPlugin)
{
    // Each case gets a fresh fixture whose bypass parameter is set before the editor opens.
    for (const auto bypassed : { true, false })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "running");
        EditorFixture fixture;
        setParameterValue (fixture.processor, ParamIDs::bypassOn, bypassed ? 1.0f : 0.0f);
        auto& e = fixture.open();

        EXPECT_EQ (e.bypassOverlay.isVisible(), bypassed);
        // A bypassed plug-in shows the overlay at alpha 0.8 and a running one at 0. A stopped
        // timer means no fade is under way.
        EXPECT_FLOAT_EQ (e.bypassOverlay.getAlpha(), bypassed ? 0.8f : 0.0f);
        EXPECT_FALSE (e.bypassOverlay.isTimerRunning());
        EXPECT_EQ (e.bypassButton.getToggleState(), bypassed);

        // Nothing fades in afterwards either.
        fixture.pump (100);
        EXPECT_EQ (e.bypassOverlay.isVisible(), bypassed);
        EXPECT_FLOAT_EQ (e.bypassOverlay.getAlpha(), bypassed ? 0.8f : 0.0f);

        // The overlay dims everything below the top bar and nothing of it, and lets clicks through.
        EXPECT_EQ (e.bypassOverlay.getBounds(), juce::Rectangle<int> (0, 60, 752, 548));
        bool clicks = true, childClicks = true;
        e.bypassOverlay.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks || childClicks);
        EXPECT_EQ (e.bypassOverlay.fillColour, juce::Colours::black);
    }
}

TEST (EditorWindow, BackgroundOfTheCurrentModeIsShownAtOnce)
{
    // Indexed by the value of the cleanMode parameter, 0 to 2; each is the text expected on
    // cleanModeButton in that mode.
    const char* const modeNames[] = { "VELT", "VELTTER", "CLEAN" };
    for (int mode = 0; mode < 3; ++mode)
    {
        SCOPED_TRACE (mode);
        EditorFixture fixture;
        // The mode is set in real units, as the mode index.
        setParameterValue (fixture.processor, ParamIDs::cleanMode, (float) mode);
        auto& e = fixture.open();

        // Overlay 1 is fully opaque only in mode 1 and overlay 2 only in mode 2; mode 0 shows
        // neither. Neither overlay may be fading, so the background appears at once.
        EXPECT_FLOAT_EQ (e.mode1BackgroundOverlay.getOpacity(), mode == 1 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ (e.mode2BackgroundOverlay.getOpacity(), mode == 2 ? 1.0f : 0.0f);
        EXPECT_FALSE (e.mode1BackgroundOverlay.isFading());
        EXPECT_FALSE (e.mode2BackgroundOverlay.isFading());
        EXPECT_EQ (e.cleanModeButton.getButtonText(), juce::String (modeNames[mode]));
    }
}
