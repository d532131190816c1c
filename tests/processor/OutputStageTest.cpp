#include "OutputChainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace
{
using namespace veltrane::test::output;

constexpr double kRate = 48000.0;

float noise (int i, int c)
{
    // Deterministic noise at about -12 dBFS, different per channel.
    auto h = ((std::uint32_t) i * 2654435761u) ^ ((std::uint32_t) c * 40503u + 0x9E3779B9u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return ((float) (h & 0xFFFFu) / 65535.0f - 0.5f) * 0.5f;
}

// V3 switched on with amount 0 leaves every sample exactly as V3 off does, for any block
// size, while its phases still run.
TEST (V3Drift, AmountZeroIsBitIdenticalToOff)
{
    for (int block : { 1, 17, 512 })
    {
        auto on = makeSignal (2, kRate, 0.2, noise);
        auto off = on;

        Rig rigOn (2, kRate, block);
        Rig rigOff (2, kRate, block);
        rigOn.processor->setV3Enabled (true);
        rigOn.processor->setV3Amount (0.0f);

        rigOn.render (on);
        rigOff.render (off);
        EXPECT_TRUE (bitIdentical (on, off)) << "block " << block;
    }
}

// The drift phases move by 733 (channel 0) and 864 (channel 1) per sample while V3 is on,
// also at amount 0, and stand still while it is off.
TEST (V3Drift, PhasesRunOnlyWhileEnabled)
{
    Rig rig (2, kRate, 480);
    auto& phase = rig.engine().outputStage.driftPhase;
    const std::uint32_t start0 = phase[0], start1 = phase[1];

    juce::AudioBuffer<float> buffer (2, 480);
    buffer.clear();
    rig.process (buffer);
    EXPECT_EQ (phase[0], start0);
    EXPECT_EQ (phase[1], start1);

    rig.processor->setV3Enabled (true);
    rig.processor->setV3Amount (0.0f);
    rig.process (buffer);
    EXPECT_EQ (phase[0], (std::uint32_t) (start0 + 733u * 480u));
    EXPECT_EQ (phase[1], (std::uint32_t) (start1 + 864u * 480u));

    // A re-prepare does not reset them.
    rig.processor->prepareToPlay (kRate, 480);
    EXPECT_EQ (phase[0], (std::uint32_t) (start0 + 733u * 480u));
}

// With V3 on the deviation from the undrifted output grows in proportion to the amount
// (the blend is 0.014 x amount), stays small, and tiny signals pass with unity gain.
TEST (V3Drift, DeviationScalesWithAmountAndSmallSignalsPassUnchanged)
{
    auto render = [] (float amount, float level)
    {
        auto b = makeSignal (1, kRate, 0.1, [level] (int i, int) { return sine (i, kRate, 440.0, level); });
        Rig rig (1, kRate, 256, { { "cleanMode", 2.0f }, { "clipMode", 0.0f } });
        rig.processor->setV3Enabled (amount >= 0.0f);
        rig.processor->setV3Amount (juce::jmax (0.0f, amount));
        rig.render (b);
        return b;
    };

    for (float level : { 0.1f, 0.001f })
    {
        const auto plain = render (-1.0f, level);
        const auto one = render (1.0f, level);
        const auto five = render (5.0f, level);

        double maxDevOne = 0.0, maxDevFive = 0.0, maxRatioError = 0.0;
        for (int i = 0; i < plain.getNumSamples(); ++i)
        {
            const double p = plain.getSample (0, i);
            const double d1 = one.getSample (0, i) - p;
            const double d5 = five.getSample (0, i) - p;
            maxDevOne = std::max (maxDevOne, std::abs (d1));
            maxDevFive = std::max (maxDevFive, std::abs (d5));
            maxRatioError = std::max (maxRatioError, std::abs (d5 - 5.0 * d1));
        }
        const double peak = plain.getMagnitude (0, 0, plain.getNumSamples());
        if (level > 0.05f)
        {
            EXPECT_GT (maxDevFive, 1.0e-4 * peak) << "the drift should colour a loud signal";
            EXPECT_LT (maxRatioError, 0.02 * maxDevFive);
        }
        // 0.07 x (shaper - x): never more than a few percent of the signal.
        EXPECT_LT (maxDevFive, 0.01 * peak) << "level " << level;
        if (level < 0.01f)
        {
            EXPECT_LT (maxDevFive, 1.0e-4 * peak) << "small signals see unity gain";
        }
    }
}

// The drift's fast tanh forms stay within 1e-6 of the plain formula, in double precision,
// over the whole range of samples, table values and amounts.
TEST (V3Drift, SampleStepMatchesThePlainFormula)
{
    double worst = 0.0;
    for (double x = -40.0; x <= 40.0; x += 0.0137)
        for (double w : { -0.878301, -0.5, 0.0, 0.3, 1.0 })
            for (double amount : { 0.5, 5.0 })
            {
                const double k = 1.01 + 0.006 * w, b = 0.0018 * w;
                const double t0 = std::tanh (k * b), t1 = std::tanh (k * (b + x));
                const double s = std::max (k * (1.0 - t0 * t0), 0.05);
                const double expected = x + ((t1 - t0) / s - x) * 0.014 * amount;
                const double got = OutputStage::applyDrift ((float) x, (float) w, (float) amount);
                worst = std::max (worst, std::abs (got - expected) / std::max (1.0, std::abs (x)));
            }
    EXPECT_LT (worst, 1.0e-6);
}

// Samples far beyond full scale, up to the largest float, come out of the drift finite and
// moved towards the shaper's limit of about +-1 by the blend, never further.
TEST (V3Drift, ExtremeSamplesStayFiniteAndBounded)
{
    const float big = std::numeric_limits<float>::max();
    for (float x : { 25.0f, 1.0e5f, 1.0e30f, big, -25.0f, -1.0e5f, -1.0e30f, -big })
        for (float w : { -1.0f, 0.0f, 1.0f })
        {
            const float amount = 5.0f;
            const float got = OutputStage::applyDrift (x, w, amount);
            ASSERT_TRUE (std::isfinite (got)) << "x " << x << " w " << w;
            const double blend = 0.014 * amount;
            const double expected = (double) x * (1.0 - blend) + blend * (x > 0.0f ? 1.0 : -1.0);
            EXPECT_NEAR (got, expected, 0.02 * blend + 1.0e-6 * std::abs (expected)) << "x " << x << " w " << w;
        }
}

// Table reads interpolate linearly between entries with 21 fraction bits and wrap at the end.
TEST (V3Drift, TableReadInterpolatesAndWraps)
{
    const auto& t = veltrane::dsp::driftWavetables()[0];
    EXPECT_EQ (OutputStage::readDriftTable (t, 512u << 21), t[512]);
    EXPECT_NEAR (OutputStage::readDriftTable (t, (512u << 21) | (1u << 20)), 0.5f * (t[512] + t[513]), 1.0e-7);
    EXPECT_NEAR (OutputStage::readDriftTable (t, (2047u << 21) | (3u << 19)), t[2047] + 0.75f * (t[0] - t[2047]), 1.0e-7);
}

struct FilterCase
{
    const char* name;
    const char* paramId;
    float cutoff;
    double toneHz;
    bool lowPass;
};

void PrintTo (const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

// Level of a tone through a second-order Butterworth made with the bilinear transform (as
// the state-variable filter is): the analogue response at the prewarped frequency.
double butterworthDb (bool lowPass, double toneHz, double cutoffHz, double rate)
{
    const double w = std::tan (juce::MathConstants<double>::pi * toneHz / rate)
                     / std::tan (juce::MathConstants<double>::pi * cutoffHz / rate);
    const double w4 = std::pow (w, 4.0);
    return 10.0 * std::log10 ((lowPass ? 1.0 : w4) / (1.0 + w4));
}

class OutputFilters : public ::testing::TestWithParam<FilterCase>
{
};

// The output high-pass and low-pass are second-order Butterworth filters (resonance 0.707):
// three octaves into the stop band a tone loses about 36 dB (more near Nyquist); at the
// cutoff it loses 3 dB.
TEST_P (OutputFilters, AttenuateAsSecondOrderFilters)
{
    const auto& tc = GetParam();
    auto filtered = makeSignal (2, kRate, 0.5, [&] (int i, int) { return sine (i, kRate, tc.toneHz, 0.05f); });
    auto plain = filtered;

    Rig rig (2, kRate, 512, { { "cleanMode", 2.0f }, { "clipMode", 0.0f }, { tc.paramId, tc.cutoff } });
    Rig reference (2, kRate, 512, { { "cleanMode", 2.0f }, { "clipMode", 0.0f } });
    rig.render (filtered);
    reference.render (plain);

    const int from = (int) (0.3 * kRate), to = filtered.getNumSamples();
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (rmsDb (filtered, c, from, to) - rmsDb (plain, c, from, to),
                     butterworthDb (tc.lowPass, tc.toneHz, tc.cutoff, kRate), 0.2)
            << "channel " << c;
}

INSTANTIATE_TEST_SUITE_P (Cases, OutputFilters,
                          ::testing::Values (FilterCase { "LowPassStopBand", "outputLpf", 1000.0f, 8000.0, true },
                                             FilterCase { "LowPassAtCutoff", "outputLpf", 1000.0f, 1000.0, true },
                                             FilterCase { "HighPassStopBand", "outputHpf", 800.0f, 100.0, false },
                                             FilterCase { "HighPassPassBand", "outputHpf", 100.0f, 3200.0, false }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Switching the output low-pass on fades it in over 0.03 s instead of jumping.
TEST (OutputFilters, SwitchingOnFadesIn)
{
    constexpr int block = 32;
    auto b = makeSignal (1, kRate, 0.2, [] (int i, int) { return sine (i, kRate, 8000.0, 0.05f); });
    Rig rig (1, kRate, block, { { "cleanMode", 2.0f }, { "clipMode", 0.0f } });

    const int switchAt = 4800;
    juce::AudioBuffer<float> head (b.getArrayOfWritePointers(), 1, 0, switchAt);
    rig.render (head);
    rig.set ("outputLpf", 500.0f);
    juce::AudioBuffer<float> tail (b.getArrayOfWritePointers(), 1, switchAt, b.getNumSamples() - switchAt);
    rig.render (tail);

    const double before = rmsDb (b, 0, switchAt - 480, switchAt);
    const double partway = rmsDb (b, 0, switchAt + 900, switchAt + 1000); // ~20 ms in
    const double after = rmsDb (b, 0, switchAt + 2400, switchAt + 4800); // settled
    EXPECT_LT (after, before - 30.0);
    EXPECT_GT (partway, after + 6.0) << "the filter should not be fully in after 20 ms";
    EXPECT_LT (partway, before - 1.0) << "the filter should already be fading in after 20 ms";
}
// The cut and output filters run both channels of a stereo block in one loop. Each channel
// must come out exactly as it does when it is processed alone, with the cutoffs settled and
// while they move (automation half-way through).
TEST (OutputFilters, StereoChannelsComeOutAsEachAlone)
{
    const Settings settings { { "cleanMode", 2.0f }, { "clipMode", 0.0f }, { "lowCutFreq", 120.0f },
                              { "highCutFreq", 9000.0f }, { "outputHpf", 60.0f }, { "outputLpf", 12000.0f } };
    auto render = [&] (juce::AudioBuffer<float>& b)
    {
        Rig rig (b.getNumChannels(), kRate, 480, settings);
        const int half = 24 * 480;
        juce::AudioBuffer<float> head (b.getArrayOfWritePointers(), b.getNumChannels(), 0, half);
        rig.render (head);
        for (const auto& [id, value] : Settings { { "lowCutFreq", 400.0f }, { "highCutFreq", 3000.0f },
                                                  { "outputHpf", 250.0f }, { "outputLpf", 5000.0f } })
            rig.set (id, value);
        juce::AudioBuffer<float> tail (b.getArrayOfWritePointers(), b.getNumChannels(), half, b.getNumSamples() - half);
        rig.render (tail);
    };

    auto stereo = makeSignal (2, kRate, 0.5, noise);
    juce::AudioBuffer<float> alone[2];
    for (int c = 0; c < 2; ++c)
    {
        alone[c].setSize (1, stereo.getNumSamples());
        alone[c].copyFrom (0, 0, stereo, c, 0, stereo.getNumSamples());
        render (alone[c]);
    }
    render (stereo);

    for (int c = 0; c < 2; ++c)
    {
        juce::AudioBuffer<float> channel (1, stereo.getNumSamples());
        channel.copyFrom (0, 0, stereo, c, 0, stereo.getNumSamples());
        EXPECT_TRUE (bitIdentical (channel, alone[c])) << "channel " << c;
    }
    EXPECT_GT (stereo.getRMSLevel (0, 0, stereo.getNumSamples()), 0.01f) << "the signal should pass";
}
} // namespace
