/*
 * Renders knobs drawn by VeltLookAndFeel into images and checks what they show: the cap's pointer
 * direction for each value at several sizes and cap types, a plain JUCE rotary knob for an unknown
 * type, that all eight caps load as square images, and which embedded typeface each font name maps
 * to. The pointer is found by sampling a ring of pixels round the centre and averaging the
 * directions of the samples that stand out from the ring's mean colour. Each test builds its own
 * look-and-feel, and the KnobSlider helper attaches it to a slider and detaches it again.
 */
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include "components/EmbeddedFonts.h"
#include "components/InteractiveSlider.h"
#include "components/VeltLookAndFeel.h"

#include <cmath>

namespace
{
// The knob_type values that have their own cap image; LoadsAllEightCaps expects exactly these in
// the look-and-feel's map.
const char* const knobTypes[] = { "pink", "red", "orange", "green", "yellow", "blue", "black", "white" };

// Sum of the absolute differences of all four channels, alpha included, so it ranges from 0 to
// 1020.
int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
           + std::abs (a.getBlue() - b.getBlue()) + std::abs (a.getAlpha() - b.getAlpha());
}

// The pointer's direction in a rendered knob, in degrees clockwise from 12 o'clock: the circular
// mean of the ring samples that differ most from the ring's average colour. The cap is the same
// all round except for its pointer.
double pointerAngleDegrees (const juce::Image& image)
{
    const auto centre = juce::Point<double> (image.getWidth() * 0.5, image.getHeight() * 0.5);
    // On a 128 by 128 image the centre is (64, 64) and the radius 38.4, which keeps the ring
    // inside the round cap.
    const double radius = 0.3 * juce::jmin (image.getWidth(), image.getHeight());

    std::vector<juce::Colour> ring;
    double r = 0, g = 0, b = 0;
    for (int degree = 0; degree < 360; ++degree)
    {
        const auto a = juce::degreesToRadians ((double) degree);
        // The -0.5 turns the exact point into the index of the pixel whose centre is nearest,
        // since pixel i spans i to i + 1.
        const auto c = image.getPixelAt (juce::roundToInt (centre.x + radius * std::sin (a) - 0.5),
                                         juce::roundToInt (centre.y - radius * std::cos (a) - 0.5));
        ring.push_back (c);
        r += c.getRed();
        g += c.getGreen();
        b += c.getBlue();
    }

    // One sample per degree, hence the division by 360; alpha is left out of the average.
    const auto average = juce::Colour ((juce::uint8) (r / 360), (juce::uint8) (g / 360), (juce::uint8) (b / 360));

    int largest = 0;
    for (const auto& c : ring)
        largest = juce::jmax (largest, colourDistance (c, average));

    double x = 0, y = 0;
    // Only samples more than half as far from the average as the farthest one count, so soft
    // shading round the cap does not pull the mean; the threshold is relative, so dark and light
    // caps both work.
    for (int degree = 0; degree < 360; ++degree)
        if (colourDistance (ring[(size_t) degree], average) * 2 > largest)
        {
            x += std::sin (juce::degreesToRadians ((double) degree));
            y += std::cos (juce::degreesToRadians ((double) degree));
        }

    // Sines as x and cosines as y give an angle clockwise from 12 o'clock, matching the samples
    // above; a pointer at 9 o'clock sums to about (-1, 0), atan2 gives -90 and the next line makes
    // it 270.
    const auto angle = juce::radiansToDegrees (std::atan2 (x, y));
    return angle < 0 ? angle + 360.0 : angle;
}

double angularDifference (double a, double b)
{
    // Shortest way round the circle: 350 and 5 give 345, which becomes 15.
    auto d = std::fmod (std::abs (a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

struct KnobSlider
{
    explicit KnobSlider (VeltLookAndFeel& lnf)
    {
        slider.setLookAndFeel (&lnf);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setRange (0.0, 1.0);
    }

    // Detaches the look-and-feel so the slider never refers to it after the test's lnf is
    // destroyed.
    ~KnobSlider() { slider.setLookAndFeel (nullptr); }

    InteractiveSlider slider;
};
} // namespace

// JUCE's default rotary angles put the minimum at 216 degrees (about 7 o'clock), the centre at 12
// and the maximum at 144 degrees (about 5 o'clock); the cap's pointer follows them at every size,
// also when the slider is wider than high.
TEST (KnobLook, PointerOfTheRenderedKnobFollowsTheValue)
{
    VeltLookAndFeel lnf;
    // 0.25 lies halfway from 216 round through 360 to 0, so at 288.
    const struct { double value; double degrees; } positions[] = { { 0.0, 216.0 }, { 0.5, 0.0 }, { 1.0, 144.0 }, { 0.25, 288.0 } };
    const juce::Rectangle<int> sizes[] = { { 64, 64 }, { 128, 128 }, { 160, 100 } };

    for (const auto* type : knobTypes)
        for (const auto& size : sizes)
            for (const auto& position : positions)
            {
                SCOPED_TRACE (juce::String (type) + " " + size.toString() + " value " + juce::String (position.value));
                KnobSlider knob (lnf);
                knob.slider.getProperties().set ("knob_type", type);
                knob.slider.setSize (size.getWidth(), size.getHeight());
                knob.slider.setValue (position.value, juce::dontSendNotification);

                const auto image = veltrane::test::renderComponent (knob.slider);
                EXPECT_LE (angularDifference (pointerAngleDegrees (image), position.degrees), 3.0);

                // Scaled to the smaller side and centred: the cap's corners stay clear.
                const int d = juce::jmin (size.getWidth(), size.getHeight());
                // For 160 by 100, d is 100 and left is 30: (31, 98) lies in the square's
                // lower-left corner outside the round cap, (80, 50) is the cap's middle, and (28,
                // 50) lies left of the square; square sizes have left 0 and skip that last check.
                const int left = (size.getWidth() - d) / 2;
                EXPECT_EQ (image.getPixelAt (left + 1, size.getHeight() / 2 + d / 2 - 2).getAlpha(), 0);
                EXPECT_EQ (image.getPixelAt (size.getWidth() / 2, size.getHeight() / 2).getAlpha(), 255);
                if (left > 2)
                {
                    EXPECT_EQ (image.getPixelAt (left - 2, size.getHeight() / 2).getAlpha(), 0);
                }
            }
}

TEST (KnobLook, UnknownKnobTypeDrawsTheDefaultRotaryKnob)
{
    VeltLookAndFeel lnf;
    juce::LookAndFeel_V4 plain;

    // A void var leaves the property unset; "Blue" shows that the type name is matched
    // case-sensitively.
    for (const auto& type : { juce::var(), juce::var ("purple"), juce::var ("Blue") })
    {
        SCOPED_TRACE (type.toString());
        KnobSlider knob (lnf);
        if (! type.isVoid())
            knob.slider.getProperties().set ("knob_type", type);
        knob.slider.setSize (80, 80);
        knob.slider.setValue (0.3, juce::dontSendNotification);
        const auto drawn = veltrane::test::renderComponent (knob.slider);

        knob.slider.setLookAndFeel (&plain);
        const auto expected = veltrane::test::renderComponent (knob.slider);
        knob.slider.setLookAndFeel (&lnf);

        // Every pixel must match the plain render, and more than 100 painted pixels rule out both
        // renders being empty.
        int differing = 0, painted = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
            {
                differing += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
                painted += drawn.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            }

        EXPECT_EQ (differing, 0);
        EXPECT_GT (painted, 100);
    }
}

TEST (KnobLook, LoadsAllEightCaps)
{
    VeltLookAndFeel lnf;
    ASSERT_EQ (lnf.getKnobImages().size(), 8u);
    for (const auto* type : knobTypes)
    {
        const auto found = lnf.getKnobImages().find (type);
        ASSERT_NE (found, lnf.getKnobImages().end()) << type;
        EXPECT_TRUE (found->second.isValid()) << type;
        EXPECT_EQ (found->second.getWidth(), found->second.getHeight()) << type;
    }
}

TEST (KnobLook, FontsMapOntoTheEmbeddedTypefaces)
{
    VeltLookAndFeel lnf;
    // Family names match regardless of case, a light family keeps its light face even when bold is
    // asked for, and a font without a name falls back to Montserrat Medium.
    EXPECT_EQ (lnf.getTypefaceForFont (juce::Font ("Jost", 12.0f, juce::Font::plain)).get(), getJostBlackTypeface().get());
    EXPECT_EQ (lnf.getTypefaceForFont (juce::Font ("MONTSERRAT", 12.0f, juce::Font::bold)).get(), getMontserratBoldTypeface().get());
    EXPECT_EQ (lnf.getTypefaceForFont (juce::Font ("Montserrat Light", 12.0f, juce::Font::bold)).get(),
               getMontserratLightTypeface().get());
    EXPECT_EQ (lnf.getTypefaceForFont (juce::Font (12.0f)).get(), getMontserratMediumTypeface().get());

    // The inline editor and read-out: Montserrat Medium on black and white caps, Jost Black on
    // the coloured ones and without a type.
    for (const auto* type : { "black", "white", "blue", "pink", "", "Black" })
    {
        InteractiveSlider slider;
        slider.getProperties().set ("knob_type", type);
        const auto font = slider.getInlineEditorFont();
        // Only lower-case "black" and "white" take Montserrat; "Black" and an empty type count as
        // coloured.
        const bool montserrat = juce::String (type) == "black" || juce::String (type) == "white";
        EXPECT_EQ (lnf.getTypefaceForFont (font).get(),
                   montserrat ? getMontserratMediumTypeface().get() : getJostBlackTypeface().get())
            << type;
        EXPECT_FLOAT_EQ (font.getHeight(), 18.0f);
    }
}
