/*
 * Checks three custom look-and-feel pieces by painting into transparent ARGB images and reading
 * pixels: MorvDSPHitboxLNF's button plate and its empty text routine,
 * OptionsPanelToggleHitboxButton's hover fade, and TransparentCalloutLaf_Global's borderless
 * call-out box. The toggle button's plate strength comes only from its own fade level, so those
 * tests run the fade to a target through fadeTo before painting. Other buttons are driven by the
 * highlighted and down arguments instead.
 */
#include <gtest/gtest.h>

#include "components/MorvDSPHitboxLNF.h"
#include "components/OptionsPanelToggleHitboxButton.h"
#include "components/TransparentCalloutLaf_Global.h"
#include "support/TestHelpers.h"

namespace
{
// True when every pixel has zero alpha; an image with no pixels also counts as blank.
bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

juce::Image paintBackground (MorvDSPHitboxLNF& lnf, juce::Button& button, bool highlighted, bool down)
{
    // Cleared to transparent, so any pixel the look-and-feel touches shows up as non-zero alpha.
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    lnf.drawButtonBackground (g, button, juce::Colours::orange, highlighted, down);
    return image;
}

// Runs the button's hover fade to `target` and waits for it to finish.
void fadeTo (OptionsPanelToggleHitboxButton& button, float target)
{
    button.startHoverFade (target);
    // An ASSERT in this helper ends only the helper; the calling test goes on with the fatal
    // failure recorded.
    ASSERT_TRUE (veltrane::test::pumpMessagesUntil ([&] { return ! button.isFading(); }, 3000));
}
} // namespace

TEST (HitboxLookAndFeel, ToggleButtonPlateFollowsItsHoverLevel)
{
    MorvDSPHitboxLNF lnf;
    OptionsPanelToggleHitboxButton button;
    button.setSize (120, 48);

    struct Case { float level; int alpha; };
    // 0.8 x level x 255, rounded; at or below 0.001 nothing at all.
    const Case cases[] = { { 1.0f, 0xCC }, { 0.5f, 0x66 }, { 0.25f, 0x33 }, { 0.0005f, 0 }, { 0.0f, 0 } };

    // Worked: level 0.5 gives 0.8 x 0.5 x 255 = 102 = 0x66; 0.0005 is below the cutoff, so that
    // image must be blank.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        fadeTo (button, c.level);
        // The fade must land on its target before the plate is painted, or the alpha checked below
        // would be off.
        ASSERT_NEAR (button.getHoverLevel(), c.level, 1.0e-6f);

        // Highlighted and down make no difference for this button: only its own fade counts.
        for (bool flag : { false, true })
        {
            const auto image = paintBackground (lnf, button, flag, flag);

            if (c.alpha == 0)
            {
                EXPECT_TRUE (isBlank (image));
                continue;
            }

            // The middle of the 120 x 48 button, away from the rounded edges.
            const auto centre = image.getPixelAt (60, 24);
            EXPECT_EQ (centre.getAlpha(), c.alpha);
            EXPECT_NEAR (centre.getRed(), 0x1C, 3);
            EXPECT_NEAR (centre.getGreen(), 0x1C, 3);
            EXPECT_NEAR (centre.getBlue(), 0x1C, 3);

            // Corner 12: the very corner stays clear.
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
            // The opposite corner: last column and last row.
            EXPECT_EQ (image.getPixelAt (119, 47).getAlpha(), 0);
        }
    }
}

TEST (HitboxLookAndFeel, OtherButtonsShowTheFullPlateWhileHoveredOrDown)
{
    MorvDSPHitboxLNF lnf;
    juce::TextButton button ("menu");
    button.setSize (80, 40);

    struct Case { bool highlighted, down; int alpha; };
    // Either highlighted or down shows the full 0xCC plate; with neither, nothing is drawn.
    const Case cases[] = { { false, false, 0 }, { true, false, 0xCC }, { false, true, 0xCC }, { true, true, 0xCC } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.highlighted) + std::to_string (c.down));
        const auto image = paintBackground (lnf, button, c.highlighted, c.down);
        EXPECT_EQ (image.getPixelAt (40, 20).getAlpha(), c.alpha);

        if (c.alpha == 0)
        {
            EXPECT_TRUE (isBlank (image));
        }
    }
}

TEST (HitboxLookAndFeel, NeverDrawsButtonText)
{
    MorvDSPHitboxLNF lnf;
    juce::TextButton button ("OPTIONS");
    // Transparent fill and white text, so any text that were drawn would show against the cleared
    // image.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    button.setSize (160, 40);
    button.setLookAndFeel (&lnf);

    // At rest the whole button, painted the way JUCE paints it, is empty.
    const auto resting = button.createComponentSnapshot (button.getLocalBounds(), false);
    EXPECT_TRUE (isBlank (resting));

    // Direct call: the text routine draws nothing even for a highlighted, pressed button.
    juce::Image image (juce::Image::ARGB, 160, 40, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        lnf.drawButtonText (g, button, true, true);
    }
    EXPECT_TRUE (isBlank (image));

    button.setLookAndFeel (nullptr);
}

TEST (HitboxLookAndFeel, ToggleButtonFadeStartsFromTheCurrentLevel)
{
    OptionsPanelToggleHitboxButton button;
    EXPECT_FLOAT_EQ (button.getHoverLevel(), 0.0f);

    fadeTo (button, 1.0f);
    EXPECT_FLOAT_EQ (button.getHoverLevel(), 1.0f);

    // Out-of-range targets are clamped.
    fadeTo (button, 3.0f);
    EXPECT_FLOAT_EQ (button.getHoverLevel(), 1.0f);

    const auto started = juce::Time::getMillisecondCounter();
    button.startHoverFade (-2.0f);
    bool sawMidway = false;
    // The return value is not checked here; the expectations after the wait catch a fade that
    // never ended.
    veltrane::test::pumpMessagesUntil ([&] {
        const float level = button.getHoverLevel();
        sawMidway = sawMidway || (level > 0.0f && level < 1.0f);
        return ! button.isFading();
    }, 3000);

    EXPECT_FLOAT_EQ (button.getHoverLevel(), 0.0f);
    // The target -2 is clamped to 0, and the fall from 1 must take at least the declared fade
    // length; sawMidway shows it was not a jump.
    EXPECT_GE (juce::Time::getMillisecondCounter() - started, (juce::uint32) OptionsPanelToggleHitboxButton::fadeDurationMs);
    EXPECT_TRUE (sawMidway);
}

//==============================================================================
TEST (TransparentCallout, BoxIsExactlyItsContentAndDrawsNothingAround)
{
    struct Card : juce::Component
    {
        // Solid red, so red pixels in the snapshot mark where the card landed.
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
    };

    TransparentCalloutLaf_Global lnf;
    juce::Component parent;
    parent.setSize (400, 300);

    Card card;
    card.setSize (120, 80);

    const juce::Rectangle<int> target (150, 20, 100, 20);

    {
        juce::CallOutBox box (card, target, &parent);
        box.setLookAndFeel (&lnf);
        box.setArrowSize (0.0f);
        // Positioned again after the look-and-feel and arrow size change, so the box's size
        // reflects both.
        box.updatePosition (target, parent.getLocalBounds());

        EXPECT_EQ (lnf.getCallOutBoxBorderSize (box), 0);
        EXPECT_EQ (box.getWidth(), 120);
        EXPECT_EQ (box.getHeight(), 80);
        // The card sitting at the box's origin shows there is no border offset around the content.
        EXPECT_EQ (card.getPosition(), juce::Point<int>());

        // Nothing is painted but the card: the box's own background is a no-op.
        juce::Image boxOnly (juce::Image::ARGB, box.getWidth(), box.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (boxOnly);
            juce::Path outline;
            outline.addRectangle (box.getLocalBounds().toFloat());
            juce::Image cached;
            lnf.drawCallOutBoxBackground (box, g, outline, cached);
        }
        EXPECT_TRUE (isBlank (boxOnly));

        // The whole parent: red exactly over the card, transparent everywhere else.
        const auto snapshot = parent.createComponentSnapshot (parent.getLocalBounds(), false);
        const auto cardArea = box.getBounds();

        for (int y = 0; y < snapshot.getHeight(); ++y)
            for (int x = 0; x < snapshot.getWidth(); ++x)
            {
                const auto pixel = snapshot.getPixelAt (x, y);

                if (cardArea.contains (x, y))
                {
                    ASSERT_EQ (pixel.getARGB(), 0xFFFF0000u) << x << "," << y;
                }
                else
                {
                    // ASSERT stops at the first wrong pixel instead of reporting up to 120000
                    // failures for the 400 x 300 parent.
                    ASSERT_EQ (pixel.getAlpha(), 0) << x << "," << y;
                }
            }

        box.setLookAndFeel (nullptr);
    }
}
