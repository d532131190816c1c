/*
 * Blurs an image in place with running sums over a triangular kernel. Each line of pixels passes
 * through a ring buffer (the stack) of 2 * radius + 1 pixels, so each output costs the same few
 * additions whatever the radius. stackBlur runs blurLine over every row, then over every column of
 * the rows it has just blurred, sharing one stack buffer between all lines. The three public
 * functions only choose how many bytes of each pixel are blurred. At the ends of a line, the first
 * and last pixels are repeated.
 */
#include "components/StackBlur.h"

#include <cstdint>
#include <vector>

namespace
{
// The Stack Blur multiplier and shift tables, indexed by the radius: (sum * mul) >> shr divides a
// stack sum by (radius + 1)^2 without a division per pixel. They are those of Mario Klingemann's
// Stack Blur 0.5: Copyright (c) 2010 Mario Klingemann, under the MIT license, whose notice travels
// with the binaries (resources/licences/stack-blur.txt).
constexpr std::uint16_t stackBlurMul[255] = {
    512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271, 456, 388, 335, 292, 512,
    454, 405, 364, 328, 298, 271, 496, 456, 420, 388, 360, 335, 312, 292, 273, 512,
    482, 454, 428, 405, 383, 364, 345, 328, 312, 298, 284, 271, 259, 496, 475, 456,
    437, 420, 404, 388, 374, 360, 347, 335, 323, 312, 302, 292, 282, 273, 265, 512,
    497, 482, 468, 454, 441, 428, 417, 405, 394, 383, 373, 364, 354, 345, 337, 328,
    320, 312, 305, 298, 291, 284, 278, 271, 265, 259, 507, 496, 485, 475, 465, 456,
    446, 437, 428, 420, 412, 404, 396, 388, 381, 374, 367, 360, 354, 347, 341, 335,
    329, 323, 318, 312, 307, 302, 297, 292, 287, 282, 278, 273, 269, 265, 261, 512,
    505, 497, 489, 482, 475, 468, 461, 454, 447, 441, 435, 428, 422, 417, 411, 405,
    399, 394, 389, 383, 378, 373, 368, 364, 359, 354, 350, 345, 341, 337, 332, 328,
    324, 320, 316, 312, 309, 305, 301, 298, 294, 291, 287, 284, 281, 278, 274, 271,
    268, 265, 262, 259, 257, 507, 501, 496, 491, 485, 480, 475, 470, 465, 460, 456,
    451, 446, 442, 437, 433, 428, 424, 420, 416, 412, 408, 404, 400, 396, 392, 388,
    385, 381, 377, 374, 370, 367, 363, 360, 357, 354, 350, 347, 344, 341, 338, 335,
    332, 329, 326, 323, 320, 318, 315, 312, 310, 307, 304, 302, 299, 297, 294, 292,
    289, 287, 285, 282, 280, 278, 275, 273, 271, 269, 267, 265, 263, 261, 259
};

constexpr std::uint8_t stackBlurShr[255] = {
    9, 11, 12, 13, 13, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 17,
    17, 17, 17, 17, 17, 17, 18, 18, 18, 18, 18, 18, 18, 18, 18, 19,
    19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 20, 20, 20,
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 21,
    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21,
    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24
};

// Blurs one line of `count` pixels of `channels` bytes each, `stride` bytes apart, in place.
// `stack` must hold 2 * radius + 1 pixels.
template <int channels>
void blurLine (std::uint8_t* line, int count, int stride, int radius, std::uint8_t* stack)
{
    // The stack holds div pixels: radius + 1 on the out side (the centre included) and radius on
    // the in side. sum is the weighted total; sumOut and sumIn are the plain totals of each side.
    const int div = radius * 2 + 1;
    // mulSum and shrSum turn the division by (radius + 1)^2, the kernel's total weight, into a
    // multiply and a shift, worked in 64 bits.
    const std::uint64_t mulSum = stackBlurMul[radius];
    const unsigned shrSum = stackBlurShr[radius];
    const int last = count - 1;

    std::uint64_t sum[(size_t) channels] = {}, sumIn[(size_t) channels] = {}, sumOut[(size_t) channels] = {};

    const std::uint8_t* src = line;

    // Left edge: slots 0..radius all take the first pixel, weighted 1 up to radius + 1, as if that
    // pixel repeated before the line's start.
    for (int i = 0; i <= radius; ++i)
    {
        auto* stk = stack + i * channels;

        for (int c = 0; c < channels; ++c)
        {
            stk[c] = src[c];
            sum[c] += (std::uint64_t) src[c] * (std::uint64_t) (i + 1);
            sumOut[c] += src[c];
        }
    }

    // Slots radius + 1 .. 2 * radius take the next radius pixels, weighted radius down to 1. Past
    // the last pixel src stops moving, so a short line repeats its last pixel. With radius 2 the
    // five weights are 1, 2, 3, 2, 1, total 9 = (2 + 1)^2.
    for (int i = 1; i <= radius; ++i)
    {
        if (i <= last)
            src += stride;

        auto* stk = stack + (i + radius) * channels;

        for (int c = 0; c < channels; ++c)
        {
            stk[c] = src[c];
            sum[c] += (std::uint64_t) src[c] * (std::uint64_t) (radius + 1 - i);
            sumIn[c] += src[c];
        }
    }

    // sp is the centre pixel's slot; xp and src mark the last pixel taken into the stack, radius
    // pixels ahead of dst, or fewer near the end.
    int sp = radius;
    int xp = radius < last ? radius : last;
    src = line + xp * stride;
    std::uint8_t* dst = line;

    // Each pixel is copied into the stack before dst reaches it, so writing results back into the
    // same line feeds no blurred value into a later output.
    for (int x = 0; x < count; ++x)
    {
        for (int c = 0; c < channels; ++c)
            dst[c] = (std::uint8_t) ((sum[c] * mulSum) >> shrSum);

        dst += stride;

        // Moving one pixel right lowers every out-side weight by one; subtracting sumOut does this
        // and takes the oldest pixel's weight from 1 to 0.
        for (int c = 0; c < channels; ++c)
            sum[c] -= sumOut[c];

        // The oldest slot lies radius slots behind the centre, wrapped around the ring: with
        // radius 2 and sp 0 it is slot 3.
        int stackStart = sp + div - radius;

        if (stackStart >= div)
            stackStart -= div;

        auto* stk = stack + stackStart * channels;

        for (int c = 0; c < channels; ++c)
            sumOut[c] -= stk[c];

        // Past the line's end xp stays at last, so the last pixel is taken in again and again.
        if (xp < last)
        {
            src += stride;
            ++xp;
        }

        // The newest pixel enters the freed oldest slot; adding sumIn raises every in-side weight
        // by one, giving the newcomer weight 1.
        for (int c = 0; c < channels; ++c)
        {
            stk[c] = src[c];
            sumIn[c] += src[c];
            sum[c] += sumIn[c];
        }

        // The new centre pixel moves from the in-side total to the out-side total.
        if (++sp >= div)
            sp = 0;

        stk = stack + sp * channels;

        for (int c = 0; c < channels; ++c)
        {
            sumOut[c] += stk[c];
            sumIn[c] -= stk[c];
        }
    }
}

template <int channels>
void stackBlur (juce::Image& image, int radius)
{
    // A radius below 1 leaves the image untouched; the cap of 254 keeps the radius inside the
    // 255-entry tables, which are indexed by radius.
    if (! image.isValid() || radius < 1)
        return;

    radius = juce::jmin (radius, 254);

    // Changes made through data reach the image once data is destroyed at the end of this
    // function.
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    // Each pixel must hold at least `channels` bytes, since blurLine reads that many from it; any
    // further bytes of a pixel are left alone.
    if (data.width <= 0 || data.height <= 0 || data.pixelStride < channels)
        return;

    // One buffer serves every line, because blurLine fills all of its slots before reading any.
    std::vector<std::uint8_t> stack ((size_t) (radius * 2 + 1) * (size_t) channels);

    for (int y = 0; y < data.height; ++y)
        blurLine<channels> (data.getLinePointer (y), data.width, data.pixelStride, radius, stack.data());

    // Each column starts at its top pixel and steps by lineStride, so the vertical pass blurs the
    // output of the horizontal one.
    for (int x = 0; x < data.width; ++x)
        blurLine<channels> (data.getPixelPointer (x, 0), data.height, data.lineStride, radius, stack.data());
}
} // namespace

// Blurs one byte per pixel.
void stackBlurSingleChannel (juce::Image& image, int radius)
{
    stackBlur<1> (image, radius);
}

// Blurs the first three bytes of each pixel.
void stackBlurRGB (juce::Image& image, int radius)
{
    stackBlur<3> (image, radius);
}

// Blurs all four bytes, alpha included, each as its own channel.
void stackBlurARGB (juce::Image& image, int radius)
{
    stackBlur<4> (image, radius);
}
