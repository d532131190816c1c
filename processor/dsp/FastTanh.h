#pragma once

#include <cmath>

// Hyperbolic tangent for the saturation shapers, several times faster than the C library's
// tanhf and within 2e-7 of it (absolute) over the whole float range:
//   |x| < 1/16      odd Taylor series to x^7 (next term below 1e-12)
//   |x| < 9.5       1 - 2 / (exp (2|x|) + 1), with the sign restored
//   otherwise       +-1 (tanh (9.5) rounds to 1 in single precision)
// NaN passes through as NaN.
inline float fastTanh (float x) noexcept
{
    const float ax = std::abs (x);

    if (ax < 0.0625f)
    {
        const float x2 = x * x;
        return x * (1.0f + x2 * (-0.33333333f + x2 * (0.13333333f + x2 * -0.053968254f)));
    }

    if (ax < 9.5f)
    {
        const float t = 1.0f - 2.0f / (std::exp (2.0f * ax) + 1.0f);
        return std::copysign (t, x);
    }

    return ax == ax ? std::copysign (1.0f, x) : x;
}
