/*
 * Checks the stack-blur routines against a slow reference that sums the same tent weights along
 * each row and then each column, repeating the end pixels, and divides with the same rounded
 * multiply-and-shift. Random images in all three pixel layouts, at sizes above and below the
 * window and radii up to 254, are blurred both ways and compared byte for byte. A second test
 * checks that a flat image stays flat at an oversized radius and that radius 0 leaves a pixel as
 * it was.
 */
#include <gtest/gtest.h>

#include "components/StackBlur.h"

#include <cstdint>
#include <vector>

namespace
{
// Stack Blur computes, per line, a tent-weighted sum over 2r + 1 pixels with the line's ends
// repeated, divided by (r + 1)^2 through its multiplier/shift tables. This reference does the
// same sum directly; the divide uses the same fixed-point step, derived here from its rule:
// shr is the smallest shift with 2^shr / (r + 1)^2 > 256, and mul rounds that quotient up.
std::uint8_t divideLikeStackBlur (std::uint64_t sum, int radius)
{
    // Sum of the tent weights: for radius 2 the weights 1, 2, 3, 2, 1 add up to 9.
    const std::uint64_t div = (std::uint64_t) (radius + 1) * (std::uint64_t) (radius + 1);
    unsigned shr = 0;

    // For radius 1, div = 4 and 256 * div = 1024; 2^10 is not above it and 2^11 = 2048 is, so shr
    // = 11.
    while (! (((std::uint64_t) 1 << shr) > 256 * div))
        ++shr;

    // Rounding mul up means a window of equal values v, whose sum is v * div, comes back as
    // exactly v. For radius 1, mul = 2051 / 4 = 512, and a full window of 255s sums to 1020,
    // giving 1020 * 512 >> 11 = 255.
    const std::uint64_t mul = (((std::uint64_t) 1 << shr) + div - 1) / div;
    return (std::uint8_t) ((sum * mul) >> shr);
}

void referenceBlurLine (std::vector<std::uint8_t>& line, int count, int channels, int radius)
{
    // Reads come from this untouched copy, so samples already written earlier in the line never
    // feed later sums.
    const auto source = line;

    for (int x = 0; x < count; ++x)
        for (int c = 0; c < channels; ++c)
        {
            std::uint64_t sum = 0;

            for (int k = -radius; k <= radius; ++k)
            {
                // Clamping repeats the end pixels: at x = 0 with radius 2, k = -2 and k = -1 both
                // read pixel 0.
                const int at = juce::jlimit (0, count - 1, x + k);
                sum += (std::uint64_t) (radius + 1 - std::abs (k)) * source[(size_t) (at * channels + c)];
            }

            line[(size_t) (x * channels + c)] = divideLikeStackBlur (sum, radius);
        }
}

// Rows first, then columns, on a plain channel-interleaved copy of the image.
std::vector<std::uint8_t> referenceBlur (const std::vector<std::uint8_t>& pixels, int w, int h, int channels, int radius)
{
    // Columns read the rounded row results, so the pass order matters and must match the blur
    // under test.
    auto out = pixels;
    std::vector<std::uint8_t> line;

    for (int y = 0; y < h; ++y)
    {
        line.assign (out.begin() + y * w * channels, out.begin() + (y + 1) * w * channels);
        referenceBlurLine (line, w, channels, radius);
        std::copy (line.begin(), line.end(), out.begin() + y * w * channels);
    }

    for (int x = 0; x < w; ++x)
    {
        line.resize ((size_t) (h * channels));

        for (int y = 0; y < h; ++y)
            for (int c = 0; c < channels; ++c)
                line[(size_t) (y * channels + c)] = out[(size_t) ((y * w + x) * channels + c)];

        referenceBlurLine (line, h, channels, radius);

        for (int y = 0; y < h; ++y)
            for (int c = 0; c < channels; ++c)
                out[(size_t) ((y * w + x) * channels + c)] = line[(size_t) (y * channels + c)];
    }

    return out;
}

std::vector<std::uint8_t> readPixels (const juce::Image& image, int channels)
{
    // Bytes are taken in the image's own storage order, the same for the input and for the checked
    // result, so the comparison does not depend on that order.
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    std::vector<std::uint8_t> out;

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            for (int c = 0; c < channels; ++c)
                out.push_back (data.getPixelPointer (x, y)[c]);

    return out;
}

void fillRandom (juce::Image& image, int channels, juce::Random& random)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            for (int c = 0; c < channels; ++c)
                data.getPixelPointer (x, y)[c] = (std::uint8_t) random.nextInt (256);
}
} // namespace

TEST (StackBlur, MatchesTheTentSumForEveryPixelFormat)
{
    struct Case { juce::Image::PixelFormat format; int channels; void (*blur) (juce::Image&, int); };
    const Case formats[] = { { juce::Image::SingleChannel, 1, stackBlurSingleChannel },
                             { juce::Image::RGB, 3, stackBlurRGB },
                             { juce::Image::ARGB, 4, stackBlurARGB } };

    // Sizes smaller and larger than the blur window, and radii across the table.
    struct Shape { int w, h, radius; };
    // The 5 x 3 image with radius 60 has windows far wider than the image, so nearly every weight
    // lands on a repeated end pixel.
    const Shape shapes[] = { { 23, 17, 1 }, { 23, 17, 2 }, { 9, 31, 7 }, { 40, 12, 20 }, { 5, 3, 60 }, { 300, 2, 254 } };

    juce::Random random (1234);

    for (const auto& f : formats)
        for (const auto& s : shapes)
        {
            SCOPED_TRACE ("channels " + std::to_string (f.channels) + " size " + std::to_string (s.w) + "x"
                          + std::to_string (s.h) + " radius " + std::to_string (s.radius));

            juce::Image image (f.format, s.w, s.h, false, juce::SoftwareImageType());
            fillRandom (image, f.channels, random);

            const auto expected = referenceBlur (readPixels (image, f.channels), s.w, s.h, f.channels, s.radius);
            f.blur (image, s.radius);

            ASSERT_EQ (readPixels (image, f.channels), expected);
        }
}

TEST (StackBlur, UniformImageStaysUniformAndRadiusIsClamped)
{
    juce::Image image (juce::Image::ARGB, 30, 20, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colour (0x80402010));
    const auto uniform = image.getPixelAt (0, 0).getARGB();

    stackBlurARGB (image, 1000);  // treated as 254
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), uniform);

    // A radius below 1 leaves the image untouched.
    image.setPixelAt (3, 3, juce::Colours::white);
    const auto before = image.createCopy();
    stackBlurARGB (image, 0);
    // Only the changed pixel at (3, 3) is compared; a blur with any effect would pull its white
    // toward the surrounding colour.
    EXPECT_EQ (image.getPixelAt (3, 3).getARGB(), before.getPixelAt (3, 3).getARGB());
}
