/*
 * Loads the eight knob cap images into a map keyed by colour name. It draws a rotary slider by
 * rotating and fitting the matching cap, and falls back to JUCE's own knob when no usable cap is
 * found.
 */
#include "components/VeltLookAndFeel.h"

#include "components/EmbeddedFonts.h"
#include "components/EmbeddedImages.h"

#include "BinaryData.h"

// The embedded typefaces are loaded up front, before any drawing asks this look-and-feel for a
// font.
VeltLookAndFeel::VeltLookAndFeel()
{
    preloadEmbeddedTypefaces();

    const struct
    {
        const char* key;
        const void* data;
        int size;
    } caps[] = {
        { "pink", BinaryData::VELT_Knob_Pink_png, BinaryData::VELT_Knob_Pink_pngSize },
        { "red", BinaryData::VELT_Knob_Red_png, BinaryData::VELT_Knob_Red_pngSize },
        { "orange", BinaryData::VELT_Knob_Orange_png, BinaryData::VELT_Knob_Orange_pngSize },
        { "green", BinaryData::VELT_Knob_Green_png, BinaryData::VELT_Knob_Green_pngSize },
        { "yellow", BinaryData::VELT_Knob_Yellow_png, BinaryData::VELT_Knob_Yellow_pngSize },
        { "blue", BinaryData::VELT_Knob_Blue_png, BinaryData::VELT_Knob_Blue_pngSize },
        { "black", BinaryData::VELT_Knob_Black_png, BinaryData::VELT_Knob_Black_pngSize },
        { "white", BinaryData::VELT_Knob_White_png, BinaryData::VELT_Knob_White_pngSize },
    };

    // Each cap is stored under its key whether or not decoding succeeded; drawRotarySlider checks
    // validity before using it.
    for (const auto& cap : caps)
        knobImages[cap.key] = getEmbeddedImage (cap.data, cap.size);
}

juce::Typeface::Ptr VeltLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The same mapping as every other look-and-feel of the interface.
    if (auto typeface = findEmbeddedTypeface (font))
        return typeface;

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

void VeltLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                        juce::Slider& slider)
{
    // A slider without a knob_type property yields an empty string, which matches no key and so
    // gets JUCE's knob.
    const auto found = knobImages.find (slider.getProperties()["knob_type"].toString());

    if (found == knobImages.end() || ! found->second.isValid()
        || found->second.getWidth() < 1 || found->second.getHeight() < 1)
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos,
                                                rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    // The given x, y, width and height are not used: the cap fills the slider's whole bounds.
    const auto& image = found->second;
    const auto imageW = (float) image.getWidth();
    const auto imageH = (float) image.getHeight();
    const auto sliderW = (float) slider.getWidth();
    const auto sliderH = (float) slider.getHeight();

    // The angle is interpolated linearly, so position 0.5 gives the midpoint between the start and
    // end angles.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto scale = juce::jmin (sliderH / imageH, sliderW / imageW);

    // The cap turns about its own centre, is scaled, then is centred in the slider. An image of
    // 200 x 200 in a slider of 100 x 80 gives scale 0.4, an 80 x 80 cap offset by (10, 0).
    const auto transform = juce::AffineTransform::rotation (angle, imageW * 0.5f, imageH * 0.5f)
                               .scaled (scale)
                               .translated ((sliderW - scale * imageW) * 0.5f, (sliderH - scale * imageH) * 0.5f);

    // High-quality resampling is used because the image is both scaled and rotated.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // false draws the image's own colours rather than filling its alpha with the current brush.
    g.drawImageTransformed (image, transform, false);
}
