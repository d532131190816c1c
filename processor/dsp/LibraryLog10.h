#pragma once

#include "processor/dsp/CompilerHints.h"

#include <cstdint>
#include <cstring>

// The base-10 logarithm exactly as the C library computes log10f on Linux (glibc 2.28 and later),
// written out inline and without branches or calls. It gives the library's value bit for bit for
// every positive finite float (checked against the library for all of them), so it can replace the
// call in a sample loop without changing any result: in a recurrence it spares the calls and their
// branches, and libraryLog10s (VectorPasses.h) takes the same steps eight values at a time.
//
// Both of its steps are others' code, reproduced step for step; their notices travel with the
// binaries (resources/licences/):
// - libraryLog10 is the C library's log10f, which is Sun's fdlibm log10f: the scaling of subnormal
//   arguments by 2^25, the split of the argument into an exponent and a mantissa in [0.5, 2) (below
//   1 for arguments below 1, the exponent then counted one higher), the constants (1/ln 10, and
//   log10 2 in two parts) and the final sum in its order, with the natural logarithm of the
//   mantissa taken from logf. Left out: its answers for 0, negative values, infinities and NaN; its
//   branch for subnormals became a select.
//   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//   Developed at SunPro, a Sun Microsystems, Inc. business.
//   Permission to use, copy, modify, and distribute this software is freely granted, provided
//   that this notice is preserved.
// - naturalLog, the logf it calls, is the C library's logf, which is Arm's optimized-routines
//   logf: the reduction of the argument to 2^k z with z near one of 16 centres c (the bit offset
//   from about 0.7, the table index, k and z), the 16-entry table of 1/c and ln (c), and the
//   polynomial for log1p (r), r = z / c - 1, with its coefficients and its order of evaluation.
//   Left out: its special cases, which a mantissa in [0.5, 2) never meets.
//   Copyright (c) 2017-2018, Arm Limited (MIT OR Apache-2.0 WITH LLVM-exception; used under the
//   MIT license).
//
// Only positive finite arguments are taken (0, negative values, infinities and NaN are not).

namespace veltrane::libraryLog10Detail
{
// For each of 16 intervals of m around 1: 1 / c and ln (c), c near the interval's centre.
inline constexpr double inverseCentres[16] = {
    0x1.661ec79f8f3bep+0, 0x1.571ed4aaf883dp+0, 0x1.49539f0f010b0p+0, 0x1.3c995b0b80385p+0,
    0x1.30d190c8864a5p+0, 0x1.25e227b0b8ea0p+0, 0x1.1bb4a4a1a343fp+0, 0x1.12358f08ae5bap+0,
    0x1.0953f419900a7p+0, 0x1.0p+0,               0x1.e608cfd9a47acp-1, 0x1.ca4b31f026aa0p-1,
    0x1.b2036576afce6p-1, 0x1.9c2d163a1aa2dp-1, 0x1.886e6037841edp-1, 0x1.767dcf5534862p-1,
};
inline constexpr double logCentres[16] = {
    -0x1.57bf7808caadep-2, -0x1.2bef0a7c06ddbp-2, -0x1.01eae7f513a67p-2, -0x1.b31d8a68224e9p-3,
    -0x1.6574f0ac07758p-3, -0x1.1aa2bc79c8100p-3, -0x1.a4e76ce8c0e5ep-4, -0x1.1973c5a611cccp-4,
    -0x1.252f438e10c1ep-5, 0.0,                   0x1.aa5aa5df25984p-5,  0x1.c5e53aa362eb4p-4,
    0x1.526e57720db08p-3,  0x1.bc2860d224770p-3,  0x1.1058bc8a07ee1p-2,  0x1.4043057b6ee09p-2,
};
inline constexpr double ln2 = 0x1.62e42fefa39efp-1;
// log1p (r) - r is about poly0 r^4 + poly1 r^3 + poly2 r^2 for |r| < 1/32.
inline constexpr double poly0 = -0x1.00ea348b88334p-2;
inline constexpr double poly1 = 0x1.5575b0be00b6ap-2;
inline constexpr double poly2 = -0x1.ffffef20a4123p-2;

inline constexpr std::uint32_t centreOffset = 0x3f330000u; // the bits of about 0.7
inline constexpr float inverseLn10 = 0x1.bcb7b2p-2f;
inline constexpr float log10Of2High = 0x1.3441p-2f; // log10 (2) in two parts
inline constexpr float log10Of2Low = 0x1.a84fb6p-21f;

VELTRANE_ALWAYS_INLINE std::uint32_t bitsOf (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

VELTRANE_ALWAYS_INLINE float floatOf (std::uint32_t bits) noexcept
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

// ln (m) for m in [0.5, 2): m = 2^k z with z near one of the table's centres c, so that
// ln (m) = k ln 2 + ln (c) + log1p (r) with r = z / c - 1 small.
VELTRANE_ALWAYS_INLINE float naturalLog (float m) noexcept
{
    const std::uint32_t bits = bitsOf (m);
    const std::uint32_t offset = bits - centreOffset;
    const auto index = (int) ((offset >> 19) & 15u);
    const auto k = (double) ((std::int32_t) offset >> 23);
    const auto z = (double) floatOf (bits - (offset & 0xff800000u));

    const double r = z * inverseCentres[index] - 1.0;
    const double y0 = k * ln2 + logCentres[index];
    const double r2 = r * r;
    double y = poly1 * r + poly2;
    y = poly0 * r2 + y;
    return (float) (y * r2 + (y0 + r));
}
} // namespace veltrane::libraryLog10Detail

namespace veltrane
{
VELTRANE_ALWAYS_INLINE float libraryLog10 (float x) noexcept
{
    using namespace libraryLog10Detail;

    // Values below the smallest normal float are scaled up by 2^25 first.
    const bool subnormal = x < 0x1p-126f;
    const std::uint32_t bits = bitsOf (subnormal ? x * 0x1p25f : x);

    // x = 2^e m with m in [1, 2), or in [0.5, 1) when x < 1 (e counted one higher then).
    const auto e = (std::int32_t) (bits >> 23) - 127 - (subnormal ? 25 : 0);
    const auto below = (std::int32_t) ((std::uint32_t) e >> 31);
    const auto exponent = (float) (e + below);
    const float m = floatOf ((bits & 0x007fffffu) | ((std::uint32_t) (0x7f - below) << 23));

    return (inverseLn10 * naturalLog (m) + exponent * log10Of2Low) + exponent * log10Of2High;
}
} // namespace veltrane
