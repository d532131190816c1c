/*
 * Sweeps the output chain over five sample rates and four block sizes, twenty cases, each run
 * first in stereo and then in mono on a rig with auto gain and full V3 drift. On that one rig the
 * three corners are set in turn without a re-prepare, so each later corner is reached by a jump
 * from the state the previous one left. At each corner it renders loud bursts, a zero-length block
 * and then silence, and fails on any non-finite or subnormal sample, or on "nan" or "inf" in the
 * auto-gain debug text.
 */
#include "OutputChainTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>

namespace
{
using namespace veltrane::test::output;

// Extreme corners of the parameter space, as normalised values (0 or 1 is the end of a range).
struct Corner
{
    const char* name;
    Settings normalised;
};

// Order matters: AllDown and HotStylesNoClip start from the filters and gains the corner before
// them left behind.
const Corner kCorners[] = {
    { "AllUp",
      { { "inputGain", 1 }, { "outputGain", 1 }, { "depthGain", 1 }, { "toneTilt", 1 }, { "lowCutFreq", 1 },
        { "highCutFreq", 1 }, { "outputHpf", 1 }, { "outputLpf", 1 }, { "fetMix", 1 }, { "tubeMix", 1 },
        { "tapeMix", 1 }, { "ureiMix", 1 }, { "sslMix", 1 }, { "neveMix", 1 }, { "clarityOn", 1 },
        { "cleanMode", 0.5f }, { "clipMode", 1 }, { "globalMix", 1 } } },
    { "AllDown",
      { { "inputGain", 0 }, { "outputGain", 0 }, { "depthGain", 0 }, { "toneTilt", 0 }, { "lowCutFreq", 0 },
        { "highCutFreq", 0 }, { "outputHpf", 0 }, { "outputLpf", 0 }, { "fetMix", 0 }, { "tubeMix", 0 },
        { "tapeMix", 0 }, { "ureiMix", 0 }, { "sslMix", 0 }, { "neveMix", 0 }, { "clarityOn", 0 },
        { "cleanMode", 1 }, { "clipMode", 0 }, { "globalMix", 0.5f } } },
    { "HotStylesNoClip",
      { { "inputGain", 1 }, { "outputGain", 1 }, { "depthGain", 1 }, { "toneTilt", 0 }, { "lowCutFreq", 0.3f },
        { "highCutFreq", 0.97f }, { "outputHpf", 0.97f }, { "outputLpf", 0.05f }, { "fetMix", 1 }, { "tubeMix", 1 },
        { "tapeMix", 1 }, { "ureiMix", 1 }, { "sslMix", 1 }, { "neveMix", 1 }, { "clarityOn", 1 },
        { "cleanMode", 1 }, { "clipMode", 0 }, { "globalMix", 1 } } },
};

struct SweepCase
{
    double rate;
    int block;
};

void PrintTo (const SweepCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, block " << c.block;
}

class OutputChainSweep : public ::testing::TestWithParam<SweepCase>
{
};

// Exact zero passes; a non-zero magnitude below FLT_MIN is a subnormal and fails, as do NaN and
// infinity.
bool isBad (float v)
{
    return ! std::isfinite (v) || (v != 0.0f && std::abs (v) < FLT_MIN);
}

// The whole chain with auto gain and the V3 drift at full amount, at every corner of the
// parameter space and while jumping between corners, gives finite output with no denormals,
// at every supported rate and block size, in stereo and mono.
TEST_P (OutputChainSweep, FiniteOutputAtEveryCorner)
{
    const auto& tc = GetParam();
    // One-sample blocks get a shorter signal: at 48 kHz that is 3840 processBlock calls instead of
    // 12000.
    const double seconds = tc.block == 1 ? 0.08 : 0.25;

    for (int channels : { 2, 1 })
    {
        Rig rig (channels, tc.rate, tc.block, { { "autoGainOn", 1.0f } });
        rig.processor->setV3Enabled (true);
        rig.processor->setV3Amount (5.0f);

        // Seeded per channel count, so a failing sample is reproduced on every run.
        juce::Random rng (42);
        for (const auto& corner : kCorners)
        {
            for (const auto& [id, value] : corner.normalised)
                rig.setNormalised (id, value);
            rig.setNormalised ("autoGainOn", 1.0f);

            auto b = makeSignal (channels, tc.rate, seconds, [&] (int i, int c) {
                // The first 997 samples of every 3988 are bursts of noise up to ±2, the rest up to
                // ±0.25; the sine is 55 Hz on channel 0 and 95 Hz on channel 1.
                const float burst = (i / 997) % 4 == 0 ? 4.0f : 0.5f;
                return burst * (rng.nextFloat() - 0.5f) + sine (i, tc.rate, 55.0 + 40.0 * c, 0.8f);
            });
            rig.render (b);

            // A block with no samples in the middle of playback must leave the state usable for
            // the tail.
            juce::AudioBuffer<float> empty (channels, 0);
            rig.process (empty);

            // Silence after the loud part lets every recursive state decay: still finite, no
            // denormals.
            auto tail = makeSignal (channels, tc.rate, seconds, [] (int, int) { return 0.0f; });
            rig.render (tail);

            for (const auto* buffer : { &b, &tail })
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < buffer->getNumSamples(); ++i)
                        ASSERT_FALSE (isBad (buffer->getSample (c, i)))
                            << corner.name << ", " << channels << " ch, channel " << c << " sample " << i
                            << " value " << buffer->getSample (c, i);

            // Lowercased so that "NaN", "Inf" and "inf" are all caught.
            const auto text = rig.processor->getAutoGainDebugText().toLowerCase();
            ASSERT_FALSE (text.contains ("nan") || text.contains ("inf")) << corner.name << ": " << text;
        }
    }
}

std::vector<SweepCase> sweepCases()
{
    std::vector<SweepCase> cases;
    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int block : { 1, 17, 512, 4096 })
            cases.push_back ({ rate, block });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, OutputChainSweep, ::testing::ValuesIn (sweepCases()),
                          [] (const auto& testInfo) {
                              // The rate is cut to an integer for the name, e.g. 22050 Hz with
                              // block 17 gives "22050Hz_block17".
                              return std::to_string ((int) testInfo.param.rate) + "Hz_block" + std::to_string (testInfo.param.block);
                          });
} // namespace
