// The inline copy of the C library's log10f and the passes over whole buffers, on both
// instruction sets.

#include "processor/dsp/CompilerHints.h"
#include "processor/dsp/DspHelpers.h"
#include "processor/dsp/LibraryLog10.h"
#include "processor/dsp/VectorPasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
float floatOf (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

// Every stride-th float of [0.5, 2) (with a stride of 1 that takes the logarithm's table and
// polynomial through all their cases), then every 257th positive finite float, subnormals
// included.
template <typename F>
void forLogArguments (std::uint32_t stride, F&& f)
{
    for (std::uint32_t bits = bitsOf (0.5f); bits < bitsOf (2.0f); bits += stride)
        f (floatOf (bits));
    for (std::uint32_t bits = 1; bits < 0x7f800000u; bits += 257)
        f (floatOf (bits));
}

// Runs a pass with the AVX2 copies on and off (on only where the processor has AVX2).
template <typename F>
void onBothPaths (F&& f)
{
    for (const bool wide : { false, true })
    {
        veltrane::setWideVectorsEnabled (wide);
        if (wide && ! veltrane::wideVectorsEnabled())
            continue;
        f (veltrane::wideVectorsName());
    }
    veltrane::setWideVectorsEnabled (true);
}
} // namespace

TEST (LibraryLog10, IsWithinTwoUnitsInTheLastPlace)
{
    double worst = 0.0;
    forLogArguments (13, [&] (float x)
                     {
                         const float y = veltrane::libraryLog10 (x);
                         const double unit = std::nextafter (std::abs (y), std::numeric_limits<float>::infinity()) - std::abs (y);
                         worst = std::max (worst, std::abs ((double) y - std::log10 ((double) x)) / unit);
                     });
    EXPECT_LT (worst, 2.1);
}

TEST (LibraryLog10, GivesTheLibrarysValueBitForBit)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 28)
    std::size_t differing = 0;
    float first = 0.0f;
    forLogArguments (1, [&] (float x)
                     {
                         if (bitsOf (veltrane::libraryLog10 (x)) != bitsOf (std::log10 (x)) && differing++ == 0)
                             first = x;
                     });
    EXPECT_EQ (differing, 0u) << "first at " << first;
#else
    GTEST_SKIP() << "the copy follows glibc's log10f";
#endif
}

TEST (VectorPasses, LogarithmsGiveTheInlineValues)
{
    // Lengths around the eight-value steps; arguments from subnormal to huge.
    std::vector<float> in;
    for (std::uint32_t bits = 1; bits < 0x7f800000u; bits += 0x7f800000u / 997)
        in.push_back (floatOf (bits));
    for (const float x : { 1.0f, 0.5f, 2.0f, 0.999999f, 1.000001f, 0.7f, 1.4f, 1.0e-45f, 3.4e38f })
        in.push_back (x);

    onBothPaths ([&] (const char* path)
                 {
                     for (const int n : { 0, 1, 7, 8, 9, 17, (int) in.size() })
                     {
                         std::vector<float> out ((size_t) n + 1, -1.0f);
                         veltrane::libraryLog10s (in.data(), out.data(), n);
                         for (int i = 0; i < n; ++i)
                             ASSERT_EQ (bitsOf (out[(size_t) i]), bitsOf (veltrane::libraryLog10 (in[(size_t) i])))
                                 << path << ", " << in[(size_t) i];
                         EXPECT_EQ (out[(size_t) n], -1.0f) << path << ": nothing written past the end";
                     }

                     // In place.
                     auto copy = in;
                     veltrane::libraryLog10s (copy.data(), copy.data(), (int) copy.size());
                     for (size_t i = 0; i < in.size(); ++i)
                         ASSERT_EQ (bitsOf (copy[i]), bitsOf (veltrane::libraryLog10 (in[i]))) << path;
                 });
}

TEST (VectorPasses, DecibelGainsGiveTheTableReadsValues)
{
    // The table's whole range in steps that fall between its entries, its edges and what
    // lies beyond them.
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> dB;
    for (float x = -61.0f; x < 61.0f; x += 0.0037f)
        dB.push_back (x);
    for (const float x : { -60.0f, std::nextafter (-60.0f, 0.0f), std::nextafter (-60.0f, -inf), 60.0f,
                           std::nextafter (60.0f, 0.0f), 59.99f, 59.995f, 0.0f, -0.0f, -inf, inf,
                           std::numeric_limits<float>::quiet_NaN(), 1.0e30f, -1.0e30f })
        dB.push_back (x);

    onBothPaths ([&] (const char* path)
                 {
                     for (const int n : { 0, 3, 8, 13, (int) dB.size() })
                     {
                         std::vector<float> gains ((size_t) n);
                         veltrane::decibelsToGains (dB.data(), gains.data(), n);
                         for (int i = 0; i < n; ++i)
                             ASSERT_EQ (bitsOf (gains[(size_t) i]), bitsOf (decibelsToGainSelect (dB[(size_t) i])))
                                 << path << ", " << dB[(size_t) i] << " dB";
                     }
                 });
}
