// The TAPE detector's release table against the exact law it stands in for.

#include "processor/dsp/TapeDetectorLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Over envelopes from far below the threshold to far above it, for amounts across the range,
// the table gives the exact share to within 3e-5, exactly 0 and 1 outside the
// span where it moves, and never falls as the envelope rises.
TEST (TapeDetectorLaw, ReleaseTableFollowsTheExactLaw)
{
    for (const float amount : { 0.0f, 0.0015f, 0.05f, 0.1f, 0.37f, 0.5f, 0.99f, 1.0f })
    {
        SCOPED_TRACE (testing::Message() << "amount " << amount);
        TapeDetectorRelease table;
        ASSERT_FALSE (table.isBuiltFor (amount));
        table.build (amount);
        ASSERT_TRUE (table.isBuiltFor (amount));
        EXPECT_FALSE (table.isBuiltFor (amount + 0.01f));
        // The detector takes the fast release without the table up to the span's start.
        EXPECT_EQ (table.shareAfter (table.spanStart()), 0.0f);
        EXPECT_EQ (tapeDetector::releaseShareAfter (table.spanStart(), amount), 0.0f);
        EXPECT_GT (tapeDetector::releaseShareAfter (table.spanStart() * 1.01f, amount), 0.0f);

        const double threshold = tapeDetector::thresholdFor (amount);
        float worst = 0.0f, previous = 0.0f;
        int inside = 0;
        for (int i = 0; i <= 200000; ++i)
        {
            // From 40 dB under the threshold to 40 dB over it.
            const double overThreshold = -40.0 + 80.0 * i / 200000.0;
            const auto envelope = (float) std::pow (10.0, (threshold + overThreshold) / 20.0);
            const float exact = tapeDetector::releaseShareAfter (envelope, amount);
            const float tabled = table.shareAfter (envelope);
            worst = std::max (worst, std::abs (tabled - exact));
            // Reductions of 1 dB and 6 dB lie 4/3 dB and 8 dB over the threshold.
            if (overThreshold < 4.0 / 3.0 - 0.05 || overThreshold > 8.0 + 0.05)
                ASSERT_EQ (tabled, exact) << "envelope " << envelope;
            else
                ++inside;
            ASSERT_GE (tabled, previous) << "envelope " << envelope;
            previous = tabled;
        }
        EXPECT_LT (worst, 3.0e-5f);
        EXPECT_GT (inside, 10000); // the span where the release moves was crossed

        // Out-of-range envelopes stay inside the table.
        EXPECT_EQ (table.shareAfter (std::numeric_limits<float>::infinity()), 1.0f);
        EXPECT_EQ (table.shareAfter (std::numeric_limits<float>::max()), 1.0f);
        EXPECT_EQ (table.shareAfter (-1.0f), 0.0f);
        EXPECT_EQ (table.shareAfter (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    }
}

// The exact law: 4:1 above the threshold, at most 60 dB, a floor for silence, and the release
// at the two ends of its span.
TEST (TapeDetectorLaw, LevelReductionAndRelease)
{
    EXPECT_EQ (tapeDetector::levelDb (0.0f), -160.0f);
    EXPECT_EQ (tapeDetector::levelDb (1.0e-12f), -160.0f);
    EXPECT_NEAR (tapeDetector::levelDb (0.5f), 20.0f * std::log10 (0.5f), 1.0e-5f);

    struct Case
    {
        float level, threshold, reduction;
    };
    for (const auto& c : { Case { -30.0f, -20.0f, 0.0f }, Case { -20.0f, -20.0f, 0.0f }, Case { -12.0f, -20.0f, 6.0f },
                           Case { 200.0f, -40.0f, 60.0f } })
        EXPECT_FLOAT_EQ (tapeDetector::reductionDbFor (c.level, c.threshold), c.reduction) << c.level << " " << c.threshold;

    EXPECT_EQ (tapeDetector::releaseShareFor (0.5f), 0.0f);
    EXPECT_EQ (tapeDetector::releaseShareFor (7.0f), 1.0f);
    EXPECT_EQ (tapeDetector::releaseFor (0.5f, 0.9f, 0.99f), 0.9f);
    EXPECT_EQ (tapeDetector::releaseFor (6.0f, 0.9f, 0.99f), 0.99f);
    EXPECT_FLOAT_EQ (tapeDetector::releaseFor (3.5f, 0.9f, 0.99f), 0.945f); // half way
}
