#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "processor/dsp/CompilerHints.h"

// Exponential, logarithm and hyperbolic tangent in single precision for the per-sample loops.
// They are written without branches or library calls, so a loop that uses them can be
// vectorised by the compiler (the C library's expf and logf are opaque calls that keep every
// loop around them scalar). Accuracy: within a few units in the last place of the C library's
// results over the ranges stated below.
//
// fastExp and fastLog are the single-precision expf and logf of Stephen L. Moshier's Cephes Math
// Library, step for step: the reduction of the argument (for expf by the nearest multiple of
// ln 2, ln 2 in two parts; for logf to a mantissa in [sqrt(1/2), sqrt(2)) and an exponent), the
// polynomials with their coefficients, and the final sums in their order. Ours round n with a
// magic constant instead of a floor, take the limits and the exponent with selects and bit
// operations instead of branches and frexpf/ldexpf, and leave out the special cases. The
// library's notice travels with the binaries (resources/licences/cephes.txt):
//   Copyright 1984-2002, Stephen L. Moshier. What you see here may be used freely but it comes
//   with no support or guarantee.

namespace fastmath_detail
{
inline float floatFromBits (std::int32_t bits) noexcept
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

inline std::int32_t bitsFromFloat (float f) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &f, sizeof (bits));
    return bits;
}
} // namespace fastmath_detail

// e^x. Arguments are limited to -87.33 .. 88.37, so the result stays within the normal float
// range (about 1.2e-38 .. 2.4e38); NaN counts as the lower limit. Range reduction by a power of
// two and a degree-6 polynomial on |r| <= ln 2 / 2.
VELTRANE_ALWAYS_INLINE float fastExp (float x) noexcept
{
    x = x > -87.33654f ? x : -87.33654f;
    x = x < 88.37626f ? x : 88.37626f;

    // n = round (x / ln 2): adding and taking away 1.5 x 2^23 rounds to the nearest integer.
    const float n = (x * 1.44269504088896341f + 12582912.0f) - 12582912.0f;
    // r = x - n ln 2, with ln 2 split in two so the product is exact enough.
    float r = x - n * 0.693359375f;
    r = r - n * -2.12194440e-4f;

    float p = 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * (r * r) + r + 1.0f;

    // 2^n built in the exponent field (n lies in -126 .. 127).
    const float scale = fastmath_detail::floatFromBits (((std::int32_t) n + 127) << 23);
    return p * scale;
}

// Natural logarithm of a positive x; values below the smallest normal float (zero included)
// are taken as that value, so the result is never below about -87.34. Split into mantissa m in
// [sqrt(1/2), sqrt(2)) and exponent, then a degree-9 polynomial in m - 1.
VELTRANE_ALWAYS_INLINE float fastLog (float x) noexcept
{
    x = x > 1.17549435e-38f ? x : 1.17549435e-38f;

    const std::int32_t bits = fastmath_detail::bitsFromFloat (x);
    float e = (float) ((bits >> 23) - 126);
    float m = fastmath_detail::floatFromBits ((bits & 0x007fffff) | 0x3f000000); // in [0.5, 1)

    const bool low = m < 0.707106781186547524f;
    e = low ? e - 1.0f : e;
    m = (low ? m + m : m) - 1.0f;

    const float z = m * m;
    float p = 7.0376836292e-2f;
    p = p * m - 1.1514610310e-1f;
    p = p * m + 1.1676998740e-1f;
    p = p * m - 1.2420140846e-1f;
    p = p * m + 1.4249322787e-1f;
    p = p * m - 1.6668057665e-1f;
    p = p * m + 2.0000714765e-1f;
    p = p * m - 2.4999993993e-1f;
    p = p * m + 3.3333331174e-1f;

    float y = p * m * z;
    y = y + e * -2.12194440e-4f;
    y = y - 0.5f * z;
    return (m + y) + e * 0.693359375f;
}

// Base-10 logarithm on top of fastLog, with the same treatment of small values.
VELTRANE_ALWAYS_INLINE float fastLog10 (float x) noexcept
{
    return fastLog (x) * 0.434294481903251828f;
}

// Hyperbolic tangent for the saturation shapers, within 2e-7 of the C library's tanhf
// (absolute) over the whole float range:
//   |x| < 1/16   odd Taylor series to x^7 (next term below 1e-12)
//   otherwise    1 - 2 / (e^(2|x|) + 1) with the sign restored; |x| is limited to 9.5, where
//                the result already rounds to 1 in single precision
// NaN passes through as NaN.
VELTRANE_ALWAYS_INLINE float fastTanh (float x) noexcept
{
    const float ax = std::abs (x);

    const float x2 = x * x;
    const float series = x * (1.0f + x2 * (-0.33333333f + x2 * (0.13333333f + x2 * -0.053968254f)));

    const float limited = ax < 9.5f ? ax : 9.5f;
    const float t = 1.0f - 2.0f / (fastExp (2.0f * limited) + 1.0f);
    const float result = ax < 0.0625f ? series : std::copysign (t, x);

    return ax == ax ? result : x;
}
