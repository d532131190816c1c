#include "OutputChainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace
{
using namespace veltrane::test::output;

constexpr float kCeiling = 0.9996546f; // -0.003 dB
constexpr double kRate = 48000.0;

// Loud material with peaks far above full scale: a 4x sine with single-sample spikes.
float loudSignal (int i, int c)
{
    const float spike = (i % 997 == 0) ? 1.0e6f : 0.0f;
    return sine (i, kRate, 110.0 + 30.0 * c, 4.0f) + spike * (c == 0 ? 1.0f : -1.0f);
}

struct CeilingCase
{
    const char* name;
    float clipMode;
    int channels;
    int blockSize;
};

void PrintTo (const CeilingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClipperCeiling : public ::testing::TestWithParam<CeilingCase>
{
};

// Every sample of every block stays within the ceiling, from the first block on, in both
// clipping modes; the same material without the clipper goes far past full scale.
TEST_P (ClipperCeiling, NoSamplePassesTheCeiling)
{
    const auto& tc = GetParam();
    auto clipped = makeSignal (tc.channels, kRate, 0.5, loudSignal);
    auto unclipped = clipped;

    Rig rig (tc.channels, kRate, tc.blockSize, { { "clipMode", tc.clipMode } });
    Rig reference (tc.channels, kRate, tc.blockSize, { { "clipMode", 0.0f } });
    rig.render (clipped);
    reference.render (unclipped);

    ASSERT_GT (unclipped.getMagnitude (0, unclipped.getNumSamples()), 2.0f) << "the chain should pass the peaks";
    for (int c = 0; c < clipped.getNumChannels(); ++c)
        for (int i = 0; i < clipped.getNumSamples(); ++i)
            ASSERT_LE (std::abs (clipped.getSample (c, i)), kCeiling) << "channel " << c << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Modes, ClipperCeiling,
                          ::testing::Values (CeilingCase { "SafeStereo", 1.0f, 2, 512 },
                                             CeilingCase { "AggroStereo", 2.0f, 2, 512 },
                                             CeilingCase { "SafeMonoSmallBlocks", 1.0f, 1, 17 },
                                             CeilingCase { "AggroMonoSingleSamples", 2.0f, 1, 1 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

struct ReleaseCase
{
    const char* name;
    float clipMode;
    double tauSeconds;
};

void PrintTo (const ReleaseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClipperRelease : public ::testing::TestWithParam<ReleaseCase>
{
};

// After a loud burst the clipper's gain comes back to unity as a one-pole with the mode's
// release time. The gain is read as the ratio of the output to the same chain without the
// clipper, on quiet material that the clipper no longer touches.
TEST_P (ClipperRelease, GainRecoversWithTheReleaseTime)
{
    const auto& tc = GetParam();
    const int burstEnd = (int) (0.1 * kRate);
    auto generator = [&] (int i, int) { return sine (i, kRate, 997.0, i < burstEnd ? 3.0f : 0.05f); };

    auto clipped = makeSignal (2, kRate, 0.1 + 6.0 * tc.tauSeconds, generator);
    auto reference = clipped;
    Rig rig (2, kRate, 256, { { "clipMode", tc.clipMode }, { "cleanMode", 2.0f } });
    Rig off (2, kRate, 256, { { "clipMode", 0.0f }, { "cleanMode", 2.0f } });
    rig.render (clipped);
    off.render (reference);

    ASSERT_LT (reference.getMagnitude (0, burstEnd, clipped.getNumSamples() - burstEnd), 0.9f)
        << "after the burst the material must be below the threshold";

    // Missing gain (1 - g), averaged over the samples of one 997 Hz period where the
    // reference is not near a zero crossing.
    auto missingGain = [&] (double secondsAfterBurst)
    {
        const int centre = burstEnd + (int) (secondsAfterBurst * kRate);
        double sum = 0.0;
        int count = 0;
        for (int i = centre - 24; i <= centre + 24; ++i)
        {
            const float ref = reference.getSample (0, i);
            if (std::abs (ref) > 0.02f)
            {
                sum += 1.0 - clipped.getSample (0, i) / ref;
                ++count;
            }
        }
        return sum / juce::jmax (1, count);
    };

    const double t1 = tc.tauSeconds * 0.5, t2 = tc.tauSeconds * 2.5;
    const double early = missingGain (t1), late = missingGain (t2);
    ASSERT_GT (early, 0.05) << "the burst should leave the gain reduced";
    ASSERT_GT (late, 0.0);
    const double measuredTau = (t2 - t1) / std::log (early / late);
    EXPECT_NEAR (measuredTau, tc.tauSeconds, 0.03 * tc.tauSeconds);
}

INSTANTIATE_TEST_SUITE_P (Modes, ClipperRelease,
                          ::testing::Values (ReleaseCase { "Safe150ms", 1.0f, 0.15 },
                                             ReleaseCase { "Aggro10ms", 2.0f, 0.01 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Switching from SAFE to OFF fades the clipper out over 0.023 s; after that the output is
// bit for bit the output of a chain that never had the clipper on, and the gains are back at 1.
TEST (ClipperOff, FadesOutToExactPassThrough)
{
    constexpr int block = 64;
    auto withClip = makeSignal (2, kRate, 0.6, [] (int i, int c) { return sine (i, kRate, 220.0 + c, 2.5f); });
    auto neverClipped = withClip;

    Rig rig (2, kRate, block, { { "clipMode", 1.0f } });
    Rig reference (2, kRate, block, { { "clipMode", 0.0f } });

    const int switchAt = (int) (0.3 * kRate) / block * block;
    juce::AudioBuffer<float> head (withClip.getArrayOfWritePointers(), 2, 0, switchAt);
    rig.render (head);
    ASSERT_LT (rig.engine().clipper.clipGains[0], 0.9f) << "the clipper should be working before the switch";

    rig.set ("clipMode", 0.0f);
    juce::AudioBuffer<float> tail (withClip.getArrayOfWritePointers(), 2, switchAt, withClip.getNumSamples() - switchAt);
    rig.render (tail);
    reference.render (neverClipped);

    const int fadeSamples = (int) (0.023 * kRate);
    bool differsDuringFade = false;
    for (int i = switchAt; i < switchAt + fadeSamples / 2; ++i)
        differsDuringFade = differsDuringFade || withClip.getSample (0, i) != neverClipped.getSample (0, i);
    EXPECT_TRUE (differsDuringFade) << "the clipper should fade out, not stop at once";

    const int exactFrom = switchAt + fadeSamples + block;
    EXPECT_TRUE (bitIdentical (withClip, neverClipped, exactFrom));
    for (auto g : rig.engine().clipper.clipGains)
        EXPECT_EQ (g, 1.0f);
}
} // namespace
