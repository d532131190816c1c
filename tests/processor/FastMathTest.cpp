// The branch-free exponential and logarithm of the sample loops against the C library.

#include "processor/dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Calls f for every 257th float bit pattern from +0 up to (not including) +inf, and its negative.
template <typename F>
void forManyFloats (F&& f)
{
    for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += 257)
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        f (x);
        f (-x);
    }
}
} // namespace

TEST (FastMath, ExpIsWithinTwoTenthsOfAMillionthRelative)
{
    double worst = 0.0;
    forManyFloats ([&] (float x)
                   {
                       if (x > -87.3f && x < 88.3f)
                       {
                           const double exact = std::exp ((double) x);
                           worst = std::max (worst, std::abs ((double) fastExp (x) - exact) / exact);
                       }
                   });
    EXPECT_LT (worst, 2.0e-7);
}

TEST (FastMath, ExpLimitsItsArgumentToTheNormalRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (const float x : { -1.0e30f, -100.0f, -inf, std::numeric_limits<float>::quiet_NaN() })
    {
        EXPECT_GE (fastExp (x), std::numeric_limits<float>::min()) << x;
        EXPECT_LT (fastExp (x), 1.2e-38f) << x;
    }
    for (const float x : { 100.0f, 1.0e30f, inf })
    {
        EXPECT_TRUE (std::isfinite (fastExp (x))) << x;
        EXPECT_GT (fastExp (x), 2.4e38f) << x;
    }
    EXPECT_EQ (fastExp (0.0f), 1.0f);
}

TEST (FastMath, LogIsWithinOneTenthOfAMillionthOfTheLibrary)
{
    // Relative where the result is large, absolute (scaled by max (1, |log x|)) around x = 1.
    double worst = 0.0;
    forManyFloats ([&] (float x)
                   {
                       if (x >= std::numeric_limits<float>::min())
                       {
                           const double exact = std::log ((double) x);
                           worst = std::max (worst, std::abs ((double) fastLog (x) - exact) / std::max (1.0, std::abs (exact)));
                       }
                   });
    EXPECT_LT (worst, 1.0e-7);
}

TEST (FastMath, LogTakesZeroAndTinyValuesAsTheSmallestNormal)
{
    const float floor = fastLog (std::numeric_limits<float>::min());
    EXPECT_NEAR (floor, -87.336544f, 1.0e-5f);
    for (const float x : { 0.0f, -1.0f, 1.0e-45f, 1.0e-40f })
        EXPECT_EQ (fastLog (x), floor) << x;
    EXPECT_EQ (fastLog (1.0f), 0.0f);
}
