/*
 * Tests BarButton's painting, its preset-display layout and eliding, and its mouse, key, hover and
 * text-fade behaviour. Paint tests render a button into an image and read single pixels, comparing
 * colours by the summed channel distance below with a small tolerance for anti-aliasing. Layout
 * tests call the static layoutPresetDisplay, elideTextToWidth and measureTextWidth directly, then
 * check painted pixels against the same layout. The BarButtonInWindow fixture puts a fresh button
 * in a real TestWindow so that events go through the window's peer; makeButton may be called again
 * inside a test to start over with zeroed counters.
 */
#include <gtest/gtest.h>

#include "components/BarButton.h"
#include "components/EmbeddedFonts.h"
#include "support/TestHelpers.h"
#include "support/TestWindow.h"

#include <functional>
#include <memory>

namespace
{
using veltrane::test::pumpMessagesUntil;

// Paints through paintButton directly, so that a test can see what would land outside the
// button's own bounds.
struct PaintableBarButton : BarButton
{
    using BarButton::BarButton;
    // Both state flags are false: a plain, unhovered, unpressed paint.
    void paintInto (juce::Graphics& g) { paintButton (g, false, false); }
};

int distance (juce::Colour a, juce::Colour b)
{
    // The summed absolute difference of the four channels: 0 for equal colours and at most 1020.
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
           + std::abs (a.getBlue() - b.getBlue()) + std::abs (a.getAlpha() - b.getAlpha());
}

// The pixel in the area that differs most from the fill: the core of a text stroke.
juce::Colour mostDifferentFrom (const juce::Image& image, juce::Colour fill, juce::Rectangle<int> area)
{
    // Starting from the fill means an area of pure fill returns the fill itself, and the strict >
    // keeps the first of equally distant pixels.
    juce::Colour best = fill;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (distance (image.getPixelAt (x, y), fill) > distance (best, fill))
                best = image.getPixelAt (x, y);
    return best;
}

void hoverFully (BarButton& button)
{
    button.animateHoverTo (1.0f);
    // Waiting for exactly 1.0 means the paint sees the finished hover, not a blend.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return button.getHoverLevel() == 1.0f; }));
}

struct ColourCase
{
    const char* name;
    std::function<void (BarButton&)> setup;
    bool hovered;
    juce::uint32 fill;
    juce::uint32 text;
    juce::uint32 edge; // the pixel on the left edge, mid-height
};

// Each case names a setup, says whether the button is hovered first, and gives the expected ARGB
// of the fill, the strongest text pixel and the left edge.
const ColourCase colourCases[] = {
    // Plain look: theme grey, dark text, bright text when on, selected or forced bright.
    { "plain", [] (BarButton&) {}, false, 0xFF4C4C4C, 0xFF1C1C1C, 0xFF4C4C4C },
    { "plain selected", [] (BarButton& b) { b.setSelected (true); }, false, 0xFF4C4C4C, 0xFFF2F0E9, 0xFF4C4C4C },
    { "plain toggled on", [] (BarButton& b) { b.setToggleState (true, juce::dontSendNotification); }, false,
      0xFF4C4C4C, 0xFFF2F0E9, 0xFF4C4C4C },
    { "plain bright", [] (BarButton& b) { b.brightText = true; }, false, 0xFF4C4C4C, 0xFFF2F0E9, 0xFF4C4C4C },
    { "plain toggled on, disabled",
      [] (BarButton& b) { b.setToggleState (true, juce::dontSendNotification); b.setEnabled (false); }, false,
      0xFF4C4C4C, 0xFF1C1C1C, 0xFF4C4C4C },
    // The plain look's hover is a white outline, also when disabled.
    { "plain hovered", [] (BarButton&) {}, true, 0xFF4C4C4C, 0xFF1C1C1C, 0xFFFFFFFF },
    { "plain hovered, disabled", [] (BarButton& b) { b.setEnabled (false); }, true, 0xFF4C4C4C, 0xFF1C1C1C, 0xFFFFFFFF },
    // Hover blend: darker at rest, theme grey when hovered, no outline; no brightening when disabled.
    { "blend", [] (BarButton& b) { b.setHoverBlend(); }, false, 0xFF383838, 0xFF1C1C1C, 0xFF383838 },
    { "blend hovered", [] (BarButton& b) { b.setHoverBlend(); }, true, 0xFF4C4C4C, 0xFF1C1C1C, 0xFF4C4C4C },
    { "blend hovered, disabled", [] (BarButton& b) { b.setHoverBlend(); b.setEnabled (false); }, true,
      0xFF383838, 0xFF1C1C1C, 0xFF383838 },
    // Filled look: dark fill and white text, or the custom pair; hover blends toward "hoverARGB".
    { "filled", [] (BarButton& b) { b.setFilled(); }, false, 0xFF2D2D2D, 0xFFFFFFFF, 0xFF2D2D2D },
    { "filled hovered", [] (BarButton& b) { b.setFilled(); }, true, 0xFF2D2D2D, 0xFFFFFFFF, 0xFF2D2D2D },
    { "filled custom", [] (BarButton& b) { b.setFilled(); b.setFillAndTextColours (juce::Colour (0xFF123456), juce::Colour (0xFF00C000)); },
      false, 0xFF123456, 0xFF00C000, 0xFF123456 },
    { "filled custom, bright",
      [] (BarButton& b) { b.setFilled(); b.setFillAndTextColours (juce::Colour (0xFF123456), juce::Colour (0xFF00C000)); b.brightText = true; },
      false, 0xFF123456, 0xFFFFFFFF, 0xFF123456 },
    { "filled hover colour, at rest", [] (BarButton& b) { b.setFilled(); b.getProperties().set ("hoverARGB", (int) 0xFFC01C2C); },
      false, 0xFF2D2D2D, 0xFFFFFFFF, 0xFF2D2D2D },
    { "filled hover colour, hovered", [] (BarButton& b) { b.setFilled(); b.getProperties().set ("hoverARGB", (int) 0xFFC01C2C); },
      true, 0xFFC01C2C, 0xFFFFFFFF, 0xFFC01C2C },
};
} // namespace

TEST (BarButtonPaint, FillTextAndEdgeColoursOfEachVariant)
{
    for (const auto& c : colourCases)
    {
        SCOPED_TRACE (c.name);
        BarButton button ("HH", makeMontserratBoldFont (28.0f));
        button.setSize (120, 40);
        // Setup runs before the hover, so flags such as setEnabled and hoverARGB are already in
        // place when the hover is animated.
        c.setup (button);
        if (c.hovered)
            hoverFully (button);

        const auto image = veltrane::test::renderComponent (button);
        // Two fill samples: one left of the text at mid-height, and one near the top at mid-width.
        EXPECT_EQ (image.getPixelAt (4, 20).getARGB(), c.fill);
        EXPECT_EQ (image.getPixelAt (60, 2).getARGB(), c.fill);
        // A tolerance of 4 allows for anti-aliasing on the edge column; the plain hovered cases
        // expect the white outline here.
        EXPECT_LE (distance (image.getPixelAt (0, 20), juce::Colour (c.edge)), 4) << image.getPixelAt (0, 20).toString();
        // Text is searched for away from the corners and the hover outline.
        const auto textColour = mostDifferentFrom (image, juce::Colour (c.fill), { 14, 4, 92, 32 });
        // The strongest pixel in x 14..106, y 4..36 must be within 6 of the expected text colour.
        EXPECT_LE (distance (textColour, juce::Colour (c.text)), 6) << textColour.toString();
    }
}

TEST (BarButtonPaint, CornerFlagsDecideWhichCornersAreRounded)
{
    struct CornerCase
    {
        const char* name;
        std::function<void (BarButton&)> setup;
        bool topLeft, topRight, bottomLeft, bottomRight; // rounded
    };

    // Radius 0 overrides the flags, so setting them again afterwards still gives sharp corners. A
    // radius of 8 brings rounding back, and 0.0005 already counts as sharp.
    const CornerCase cases[] = {
        { "default", [] (BarButton&) {}, true, true, true, true },
        { "left and right ends", [] (BarButton& b) { b.setRoundedCorners (true, false, false, true); }, true, false, false, true },
        { "other diagonal", [] (BarButton& b) { b.setRoundedCorners (false, true, true, false); }, false, true, true, false },
        { "none", [] (BarButton& b) { b.setRoundedCorners (false, false, false, false); }, false, false, false, false },
        { "radius 0", [] (BarButton& b) { b.setCornerRadius (0.0f); }, false, false, false, false },
        { "radius 0, flags set again", [] (BarButton& b) { b.setCornerRadius (0.0f); b.setRoundedCorners (true, true, true, true); },
          false, false, false, false },
        { "tiny radius", [] (BarButton& b) { b.cornerRadius = 0.0005f; }, false, false, false, false },
        { "radius back to 8", [] (BarButton& b) { b.setCornerRadius (0.0f); b.setCornerRadius (8.0f); }, true, true, true, true },
        { "filled, top only", [] (BarButton& b) { b.setFilled(); b.setRoundedCorners (true, true, false, false); }, true, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // No text, so only the plate covers the corners.
        BarButton button ({}, makeMontserratMediumFont (14.0f));
        button.setSize (60, 40);
        c.setup (button);
        const auto image = veltrane::test::renderComponent (button);

        // A rounded corner leaves its corner pixel clear; a sharp one covers it (up to the
        // rasteriser's edge anti-aliasing).
        const auto corner = [&image] (int x, int y) { return (int) image.getPixelAt (x, y).getAlpha(); };
        // Alpha above 240 of 255 counts as covered.
        EXPECT_TRUE (c.topLeft ? corner (0, 0) == 0 : corner (0, 0) > 240) << corner (0, 0);
        EXPECT_TRUE (c.topRight ? corner (59, 0) == 0 : corner (59, 0) > 240) << corner (59, 0);
        EXPECT_TRUE (c.bottomLeft ? corner (0, 39) == 0 : corner (0, 39) > 240) << corner (0, 39);
        EXPECT_TRUE (c.bottomRight ? corner (59, 39) == 0 : corner (59, 39) > 240) << corner (59, 39);
    }
}

TEST (BarButtonPaint, OutlineIsDarkAndInside)
{
    BarButton button ({}, makeMontserratMediumFont (14.0f));
    button.setSize (60, 40);
    button.setCornerRadius (0.0f);
    button.setOutlined (true);
    const auto image = veltrane::test::renderComponent (button);

    // Columns 0 and 1 on both sides, the top and bottom rows, and the pixel at (1,1) all lie
    // within 12 of the dark colour 0xFF1C1C1C.
    for (auto p : { juce::Point<int> (0, 20), { 1, 20 }, { 59, 20 }, { 58, 20 }, { 30, 0 }, { 30, 39 }, { 1, 1 } })
        EXPECT_LE (distance (image.getPixelAt (p.x, p.y), juce::Colour (0xFF1C1C1C)), 12) << p.toString();
    // One column further in on the left, at column 2, the plain fill is exact, so the outline is
    // no more than two columns wide there.
    EXPECT_EQ (image.getPixelAt (2, 20).getARGB(), 0xFF4C4C4C);
}

//==============================================================================
TEST (BarButtonPresetDisplay, LayoutCentresWholeNamesAndElidesLongOnes)
{
    const auto font = makeMontserratMediumFont (16.0f);
    // measureTextWidth gives whole pixels, so the cases below can build exact boundary widths.
    const int space = BarButton::measureTextWidth (font, " ");
    const int dots = BarButton::measureTextWidth (font, "...");
    const int star = BarButton::measureTextWidth (font, "*");

    struct LayoutCase
    {
        const char* name;
        int inset;
        int areaWidth;
        bool dirty;
    };

    // The "Fits exactly?" area is exactly the name plus its two padding spaces. The "Drum Crush"
    // area is only 3 px more than the spaces, dots and star need. The empty dirty name still gets
    // padding and a star.
    const LayoutCase cases[] = {
        { "Init", 0, 200, false },
        { "Init", 12, 200, true },
        { "Warm Tape Glue on the Mix Bus, Gentle", 0, 150, false },
        { "Warm Tape Glue on the Mix Bus, Gentle", 8, 150, true },
        { "Fits exactly?", 0, 2 * space + BarButton::measureTextWidth (font, "Fits exactly?"), false },
        { "Drum Crush", 0, 2 * space + dots + star + 3, true },
        { "", 0, 100, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " in " + juce::String (c.areaWidth));
        const auto layout = BarButton::layoutPresetDisplay (font, c.name, c.dirty, c.inset, c.areaWidth);
        // The painted width: the padded line followed by the star.
        const auto total = (float) (layout.lineWidth + layout.starWidth);
        const auto areaRight = (float) (c.inset + c.areaWidth);

        EXPECT_EQ (layout.star, c.dirty ? "*" : "");
        EXPECT_GE (layout.x, (float) c.inset);
        EXPECT_LE (layout.x + total, areaRight);
        EXPECT_TRUE (layout.line.startsWith (" ") && layout.line.endsWith (" "));

        // The name as shown, without the padding spaces.
        const auto shown = layout.line.substring (1, layout.line.length() - 1);
        if (shown == c.name)
        {
            // Whole: the line and the star sit in the middle of the area.
            EXPECT_NEAR (layout.x - (float) c.inset, areaRight - (layout.x + total), 1.0f);
        }
        else
        {
            EXPECT_TRUE (shown.endsWith ("...")) << shown;
            EXPECT_TRUE (juce::String (c.name).startsWith (shown.dropLastCharacters (3))) << shown;
            // The longest prefix that fits: one more character would not.
            const auto longer = juce::String (c.name).substring (0, shown.length() - 2) + "...";
            // The longer candidate is the shown prefix plus one more character, then the dots. For
            // a shown "Warm Tape..." (12 chars), that is the name's first 10 characters plus
            // "...". It must not fit in the area less the two spaces and the star.
            EXPECT_GT (BarButton::measureTextWidth (font, longer), c.areaWidth - 2 * space - layout.starWidth);
        }
    }

    // Too narrow even for "...": the dots and the star start at the area's left edge.
    const auto narrow = BarButton::layoutPresetDisplay (font, "Drum Crush", true, 5, 2 * space + star + 1);
    EXPECT_EQ (narrow.line, " ... ");
    // x stays at the inset, 5, instead of centring a line that overflows.
    EXPECT_EQ (narrow.x, 5.0f);
}

TEST (BarButtonPresetDisplay, ElidedNamesAndStarStayInsideTheTextArea)
{
    for (const bool dirty : { false, true })
        for (const int width : { 60, 90, 140, 220 })
        {
            SCOPED_TRACE (juce::String (dirty ? "dirty, " : "clean, ") + juce::String (width));
            PaintableBarButton button ("Warm Tape Glue on the Mix Bus, Gentle Version", makeMontserratMediumFont (16.0f));
            button.setSize (width, 30);
            button.setFilled();
            button.setCornerRadius (0.0f);
            button.textInset = 6;
            button.getProperties().set ("isPresetDisplay", true);
            // These properties switch painting to the preset-display layout; presetName is unset,
            // so the button text is what gets elided.
            button.getProperties().set ("presetDirty", dirty);

            // Painted into an image wider than the button, so that overflow would show.
            juce::Image image (juce::Image::ARGB, width + 200, 30, true);
            {
                juce::Graphics g (image);
                button.paintInto (g);
            }

            const auto fill = juce::Colour (0xFF2D2D2D);
            int inside = 0, outside = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto c = image.getPixelAt (x, y);
                    // Inside the button, text is any pixel more than 40 from the fill; outside it,
                    // text is any non-transparent pixel.
                    const bool text = x < width ? distance (c, fill) > 40 : c.getAlpha() > 0;
                    if (! text)
                        continue;
                    // Text must keep textInset (6 px) away from both side edges.
                    if (x >= button.textInset && x < width - button.textInset)
                        ++inside;
                    else
                        ++outside;
                }

            // More than 20 text pixels shows something was drawn, so outside == 0 is not met by an
            // empty paint.
            EXPECT_GT (inside, 20);
            EXPECT_EQ (outside, 0);
        }
}

TEST (BarButtonPresetDisplay, DirtyStarFollowsTheName)
{
    const auto font = makeMontserratMediumFont (16.0f);
    // A void name leaves presetName unset, which is how the fallback case below is drawn.
    auto draw = [&font] (bool dirty, const juce::var& name)
    {
        BarButton button ("Button Text", font);
        button.setSize (240, 30);
        button.setFilled();
        button.setCornerRadius (0.0f);
        button.getProperties().set ("isPresetDisplay", true);
        if (! name.isVoid())
            button.getProperties().set ("presetName", name);
        button.getProperties().set ("presetDirty", dirty);
        return veltrane::test::renderComponent (button);
    };

    const auto fill = juce::Colour (0xFF2D2D2D);
    // Counts columns holding at least one pixel more than 200 from the fill, that is, strong text
    // strokes.
    auto textColumns = [&fill] (const juce::Image& image, int from, int to)
    {
        int columns = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (distance (image.getPixelAt (x, y), fill) > 200)
                {
                    ++columns;
                    break;
                }
        return columns;
    };

    // Uses the same font, name, dirty flag and 240-px width as the painted button, so this layout
    // predicts where the star lands.
    const auto layout = BarButton::layoutPresetDisplay (font, "Warm Tape", true, 0, 240);
    // Rounded like a pixel position; the star starts where the padded line ends.
    const int starLeft = juce::roundToInt (layout.x) + layout.lineWidth;
    const int starRight = starLeft + layout.starWidth;

    const auto dirty = draw (true, "Warm Tape");
    const auto clean = draw (false, "Warm Tape");

    // The star is drawn right after the trailing space, in the text colour (white).
    EXPECT_GT (textColumns (dirty, starLeft, starRight), 0);
    // One column of slack is allowed after the star, then nothing may appear up to the right edge.
    EXPECT_EQ (textColumns (dirty, starRight + 1, 240), 0);
    EXPECT_LE (distance (mostDifferentFrom (dirty, fill, { starLeft, 0, layout.starWidth, 30 }), juce::Colours::white), 6);
    // The clean picture has no strokes from the star position onwards.
    EXPECT_EQ (textColumns (clean, starLeft, 240), 0);

    // Without a "presetName" the button text is shown: a different, wider picture.
    const auto fallback = draw (false, {});
    // "Button Text" covers more columns than "Warm Tape".
    EXPECT_GT (textColumns (fallback, 0, 240), textColumns (clean, 0, 240));
}

TEST (BarButtonPresetDisplay, ElideToWidthRules)
{
    const auto font = makeMontserratMediumFont (16.0f);
    const int dots = BarButton::measureTextWidth (font, "...");

    // Empty text or zero width gives an empty result, and text that fits is kept whole. A width of
    // 1 px, or exactly the dots' width, gives just "...".
    EXPECT_EQ (BarButton::elideTextToWidth (font, "", 100), "");
    EXPECT_EQ (BarButton::elideTextToWidth (font, "Name", 0), "");
    EXPECT_EQ (BarButton::elideTextToWidth (font, "Name", BarButton::measureTextWidth (font, "Name")), "Name");
    EXPECT_EQ (BarButton::elideTextToWidth (font, "Name", dots), "...");
    EXPECT_EQ (BarButton::elideTextToWidth (font, "Name", 1), "...");

    const auto elided = BarButton::elideTextToWidth (font, "Bright Console Drive", 80);
    EXPECT_TRUE (elided.endsWith ("...")) << elided;
    // The elided result never exceeds the requested width.
    EXPECT_LE (BarButton::measureTextWidth (font, elided), 80);
    EXPECT_EQ (BarButton::measureTextWidth (font, ""), 0);
}

//==============================================================================
namespace
{
// A bar button in a real window; clicks and keys arrive through the window's peer.
class BarButtonInWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<veltrane::test::TestWindow>();
        makeButton();
    }

    // The button goes first, so it is destroyed while the window it sits in still exists.
    void TearDown() override
    {
        button = nullptr;
        window = nullptr;
        // The condition never holds, so this always pumps the full 30 ms after both are gone.
        pumpMessagesUntil ([] { return false; }, 30);
    }

    // Also called inside a test to start over: the reset destroys the old button, callbacks are
    // hooked to the new one, and both counters go back to 0.
    void makeButton()
    {
        button = std::make_unique<BarButton> ("A", makeMontserratMediumFont (14.0f));
        button->onClick = [this] { ++clicks; };
        button->onRightClick = [this] (const juce::MouseEvent& e)
        {
            ++rightClicks;
            // The right-click callback also checks that its event carries the right button.
            EXPECT_TRUE (e.mods.isRightButtonDown());
        };
        window->addAndMakeVisible (*button);
        button->setBounds (50, 50, 100, 30);
        clicks = rightClicks = 0;
    }

    juce::Point<float> centre() const { return button->getBounds().getCentre().toFloat(); }

    std::unique_ptr<veltrane::test::TestWindow> window;
    std::unique_ptr<BarButton> button;
    int clicks = 0;
    int rightClicks = 0;
};
} // namespace

TEST_F (BarButtonInWindow, RightClickRunsItsActionAndNeverClicksOrToggles)
{
    struct Setting
    {
        const char* name;
        bool toggles;
        bool onMouseDown;
        bool repeats;
        bool focusable;
    };

    // A button that takes no focus on the press is the one a right drag could otherwise arm for
    // auto-repeat.
    const Setting settings[] = {
        { "plain", false, false, false, true },
        { "toggles", true, false, false, true },
        { "triggered on mouse down", false, true, false, true },
        { "toggles on mouse down", true, true, false, true },
        { "auto-repeat", false, false, true, true },
        { "auto-repeat, no focus", false, false, true, false },
        { "toggles, no focus", true, false, false, false },
    };

    // Only the right mouse button flag, with no keyboard modifiers.
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.name);
        makeButton();
        // Each setting is applied to a fresh button from makeButton.
        button->setClickingTogglesState (s.toggles);
        button->setTriggeredOnMouseDown (s.onMouseDown);
        if (s.repeats)
            button->setRepeatSpeed (20, 20);
        button->setWantsKeyboardFocus (s.focusable);

        // A right press, a short right drag over the button, the release.
        window->move (centre());
        window->press (centre(), right);
        window->press (centre().translated (5.0f, 2.0f), right);
        window->press (centre().translated (-5.0f, -2.0f), right);
        // 80 ms is four times the 20 ms repeat interval, so an auto-repeat armed by the drag would
        // have time to fire.
        pumpMessagesUntil ([] { return false; }, 80);
        window->release (centre());
        pumpMessagesUntil ([] { return false; }, 80);

        // For every setting: exactly one right click, no left click and no toggle.
        EXPECT_EQ (rightClicks, 1);
        EXPECT_EQ (clicks, 0);
        EXPECT_FALSE (button->getToggleState());

        // The left button still clicks.
        window->click (centre());
        pumpMessagesUntil ([] { return false; }, 30);
        EXPECT_GE (clicks, 1);
        EXPECT_EQ (rightClicks, 1);
        // A left click still reaches onClick, and it toggles only when clicking toggles state.
        EXPECT_EQ (button->getToggleState(), s.toggles);
    }
}

TEST_F (BarButtonInWindow, KeysNeverClickAndGoOnToTheParent)
{
    button->setWantsKeyboardFocus (true);
    button->setClickingTogglesState (true);
    button->grabKeyboardFocus();
    ASSERT_TRUE (button->hasKeyboardFocus (false));

    const juce::KeyPress keys[] = { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::spaceKey),
                                    juce::KeyPress ('a', juce::ModifierKeys(), 'a') };
    for (const auto& key : keys)
    {
        // false means the button does not consume the key.
        EXPECT_FALSE (button->keyPressed (key));
        // Sent again through the peer, so the key takes the normal focus route and lands in the
        // window's keysReceived.
        window->peer().handleKeyPress (key);
    }
    pumpMessagesUntil ([] { return false; }, 30);

    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (button->getToggleState());
    // All three keys reached the window, the return key first.
    ASSERT_EQ (window->keysReceived.size(), 3u);
    EXPECT_EQ (window->keysReceived[0], keys[0]);
}

TEST_F (BarButtonInWindow, HoverFollowsTheMouseUnlessLocked)
{
    window->move (centre());
    // The move is delivered through the peer, and the hover animates up to exactly 1.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return button->getHoverLevel() == 1.0f; }));

    // (5, 5) lies outside the button's bounds of (50, 50, 100, 30).
    window->move ({ 5.0f, 5.0f });
    ASSERT_TRUE (pumpMessagesUntil ([this] { return button->getHoverLevel() == 0.0f; }));

    // With menuHoverLock set, leaving the button starts no fade down: after 250 ms the level is
    // still 1.
    button->getProperties().set ("menuHoverLock", true);
    window->move (centre());
    ASSERT_TRUE (pumpMessagesUntil ([this] { return button->getHoverLevel() == 1.0f; }));
    window->move ({ 5.0f, 5.0f });
    pumpMessagesUntil ([] { return false; }, 250);
    EXPECT_EQ (button->getHoverLevel(), 1.0f);
}

TEST (BarButtonText, CrossFadeRunsThenSettles)
{
    BarButton button ("A", makeMontserratMediumFont (14.0f));

    // Setting the text the button already has starts no fade.
    button.setTextAnimated ("A");
    EXPECT_FALSE (button.isTextFading());

    button.setTextAnimated ("B");
    EXPECT_TRUE (button.isTextFading());
    // The new text is set at once; progress starts at 0 and runs up to 1.
    EXPECT_EQ (button.getTextFadeProgress(), 0.0f);
    EXPECT_EQ (button.getButtonText(), "B");

    // During a fade the same text restarts it.
    button.setTextAnimated ("B");
    EXPECT_TRUE (button.isTextFading());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! button.isTextFading(); }, 1000));
    EXPECT_EQ (button.getTextFadeProgress(), 1.0f);

    button.setTextAnimated ("C");
    // setText cuts the running fade short: no fade, progress at 1, and the new text.
    button.setText ("D");
    EXPECT_FALSE (button.isTextFading());
    EXPECT_EQ (button.getTextFadeProgress(), 1.0f);
    EXPECT_EQ (button.getButtonText(), "D");
}
