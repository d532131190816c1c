#include "EngineTestRig.h"
#include "OutputChainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>

namespace
{
using namespace veltrane::test::output;

constexpr double kRate = 48000.0;

const juce::String kTextAfterPrepare = "AG dbg\n"
                                       "rms cur/tgt 1.000 / 1.000\n"
                                       "gate 0.000 closed\n"
                                       "peak factor 1.000\n"
                                       "dry/wet env -100.0 / -100.0 dB";

// Right after a prepare, and again after a re-prepare that follows real work, the debug
// text shows the reset state.
TEST (AutoGainDebugText, ShowsTheResetStateAfterPrepare)
{
    Rig rig (2, kRate, 512, { { "autoGainOn", 1.0f } });
    EXPECT_EQ (rig.processor->getAutoGainDebugText(), kTextAfterPrepare);

    auto b = makeSignal (2, kRate, 0.5, [] (int i, int) { return sine (i, kRate, 300.0, 0.2f); });
    rig.set ("outputLpf", 1000.0f);
    rig.render (b);
    const auto working = rig.processor->getAutoGainDebugText();
    EXPECT_NE (working, kTextAfterPrepare);
    EXPECT_TRUE (working.contains (" open\n")) << working;

    rig.processor->prepareToPlay (kRate, 512);
    EXPECT_EQ (rig.processor->getAutoGainDebugText(), kTextAfterPrepare);
}

struct MatchCase
{
    const char* name;
    int channels;
    Settings settings;
    double toneHz;
    double expectedDb; // output level against the dry input once auto gain has settled
    bool startsFar;    // without auto gain the level is more than 6 dB off the expected one
};

void PrintTo (const MatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class AutoGainMatching : public ::testing::TestWithParam<MatchCase>
{
};

// A wet path louder or quieter than the dry input is brought to the dry level (plus the
// +0.5 dB bonus); the output gain knob is divided out, so its cut stays.
TEST_P (AutoGainMatching, BringsTheWetLevelToTheDry)
{
    const auto& tc = GetParam();
    auto input = makeSignal (tc.channels, kRate, 1.5, [&] (int i, int) { return sine (i, kRate, tc.toneHz, 0.1f); });
    auto matched = input;
    auto unmatched = input;

    Rig on (tc.channels, kRate, 512, tc.settings);
    Rig off (tc.channels, kRate, 512, tc.settings);
    on.set ("autoGainOn", 1.0f);
    on.render (matched);
    off.render (unmatched);

    const int from = (int) (1.0 * kRate), to = input.getNumSamples();
    for (int c = 0; c < tc.channels; ++c)
    {
        const double dry = rmsDb (input, c, from, to);
        const double without = rmsDb (unmatched, c, from, to) - dry;
        const double with = rmsDb (matched, c, from, to) - dry;
        if (tc.startsFar)
        {
            ASSERT_GT (std::abs (without - tc.expectedDb), 6.0) << "the case should start far from the target";
        }
        EXPECT_NEAR (with, tc.expectedDb, 0.75) << "channel " << c << ", without auto gain " << without << " dB";
    }

    const auto text = on.processor->getAutoGainDebugText();
    EXPECT_TRUE (text.contains (" open\n")) << text;
}

INSTANTIATE_TEST_SUITE_P (
    Cases, AutoGainMatching,
    ::testing::Values (
        MatchCase { "LouderWetIsTurnedDown", 2,
                    { { "cleanMode", 2.0f }, { "inputGain", 12.0f }, { "clipMode", 0.0f } }, 440.0, 0.5, true },
        MatchCase { "QuieterWetIsTurnedUp", 2, { { "outputLpf", 1000.0f }, { "clipMode", 0.0f } }, 2000.0, 0.5, true },
        MatchCase { "QuieterMonoWetIsTurnedUp", 1, { { "outputLpf", 1000.0f }, { "clipMode", 0.0f } }, 2000.0, 0.5, true },
        MatchCase { "OutputGainCutIsKept", 2, { { "outputGain", -24.0f }, { "clipMode", 0.0f } }, 440.0, -23.5, false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Switching auto gain off lets the gain return to unity; once there the stage stops and the
// output is bit for bit that of a chain that never had auto gain on.
TEST (AutoGainSwitchOff, ReturnsToExactPassThrough)
{
    auto withAg = makeSignal (2, kRate, 3.0, [] (int i, int) { return sine (i, kRate, 2000.0, 0.1f); });
    auto never = withAg;
    Rig rig (2, kRate, 256, { { "outputLpf", 1000.0f }, { "clipMode", 0.0f }, { "autoGainOn", 1.0f } });
    Rig reference (2, kRate, 256, { { "outputLpf", 1000.0f }, { "clipMode", 0.0f } });

    const int switchAt = (int) (1.0 * kRate) / 256 * 256;
    juce::AudioBuffer<float> head (withAg.getArrayOfWritePointers(), 2, 0, switchAt);
    rig.render (head);
    ASSERT_GT (rig.engine().autoGain.agCurrentGain, 2.0f);

    rig.set ("autoGainOn", 0.0f);
    juce::AudioBuffer<float> tail (withAg.getArrayOfWritePointers(), 2, switchAt, withAg.getNumSamples() - switchAt);
    rig.render (tail);
    reference.render (never);

    const auto& ag = rig.engine().autoGain;
    EXPECT_LE (std::abs (ag.agCurrentGain - 1.0), 1.0e-5);
    EXPECT_LE (std::abs (ag.agPeakLimit - 1.0), 1.0e-5);
    const int lastSecond = withAg.getNumSamples() - (int) kRate;
    EXPECT_TRUE (bitIdentical (withAg, never, lastSecond));
}

struct HoldCase
{
    const char* name;
    const char* paramId;
    float value;
    double holdSeconds; // 0: no hold
};

void PrintTo (const HoldCase& c, std::ostream* os)
{
    *os << c.name;
}

class AutoGainHolds : public ::testing::TestWithParam<HoldCase>
{
};

// Settings that change the level start a fast-adaptation hold (45 ms, 90 ms for the input
// gain); the mode, output gain and mix do not.
TEST_P (AutoGainHolds, StartOnlyForLevelChangingSettings)
{
    const auto& tc = GetParam();
    constexpr int block = 64;
    Rig rig (2, kRate, block, { { "autoGainOn", 1.0f } });
    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();

    // Let the hold that every prepare starts run out.
    for (int k = 0; k < 100; ++k)
        rig.process (buffer);
    auto& ag = rig.engine().autoGain;
    ASSERT_EQ (ag.agFastHold, 0);

    rig.set (tc.paramId, tc.value);
    rig.process (buffer);
    const int expected = tc.holdSeconds > 0.0 ? (int) ((float) tc.holdSeconds * (float) kRate) - block : 0;
    EXPECT_EQ (ag.agFastHold, expected);
}

INSTANTIATE_TEST_SUITE_P (Cases, AutoGainHolds,
                          ::testing::Values (HoldCase { "Tilt", "toneTilt", 1.0f, 0.045 },
                                             HoldCase { "Depth", "depthGain", -3.0f, 0.045 },
                                             HoldCase { "OutputLowPass", "outputLpf", 5000.0f, 0.045 },
                                             HoldCase { "Style", "tubeMix", 40.0f, 0.045 },
                                             HoldCase { "ClipMode", "clipMode", 2.0f, 0.045 },
                                             HoldCase { "InputGain", "inputGain", 3.0f, 0.09 },
                                             HoldCase { "Mode", "cleanMode", 1.0f, 0.0 },
                                             HoldCase { "GlobalMix", "globalMix", 40.0f, 0.0 },
                                             HoldCase { "OutputGain", "outputGain", -6.0f, 0.0 },
                                             HoldCase { "TinyTiltMove", "toneTilt", 0.04f, 0.0 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Huge but finite input (its square overflows a float), silence, and the lowest output gain:
// no NaN or infinity reaches the auto-gain state or the output, and it comes back to normal.
TEST (AutoGainRobustness, HugeInputNeverGivesNonFiniteGain)
{
    Rig rig (2, kRate, 128, { { "autoGainOn", 1.0f }, { "cleanMode", 2.0f }, { "clipMode", 0.0f }, { "outputGain", -24.0f } });
    auto input = makeSignal (2, kRate, 1.5, [] (int i, int c) {
        if (i < 4800)
            return 0.0f;
        if (i < 24000)
            return ((i + c) % 3 == 0) ? 1.0e19f : -3.0e18f;
        return sine (i, kRate, 440.0, 0.1f);
    });
    rig.render (input);

    const auto& ag = rig.engine().autoGain;
    for (double v : { ag.agCurrentGain, (double) ag.agTargetGain, ag.agPeakLimit, (double) ag.agDryEnergy,
                      (double) ag.agWetEnergy, (double) ag.agGateSmooth })
        EXPECT_TRUE (std::isfinite (v));
    for (float g : ag.agGainBuffer)
        EXPECT_TRUE (std::isfinite (g));
    const auto text = rig.processor->getAutoGainDebugText().toLowerCase();
    EXPECT_FALSE (text.contains ("nan") || text.contains ("inf")) << text;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (input.getSample (c, i))) << "channel " << c << " sample " << i;

    EXPECT_GE (ag.agCurrentGain, (double) ag.constants.gainMin);
    EXPECT_LE (ag.agCurrentGain, (double) ag.constants.gainMax);
}

// The single update step stays finite for non-finite levels as well (a fault upstream must
// not poison the gain for good).
TEST (AutoGainRobustness, StepIgnoresNonFiniteLevels)
{
    AutoGain ag;
    ParameterSnapshot params;
    params.raw[(size_t) kAutoGainOn] = 1.0f;
    ag.prepare ({ kRate, 16, 2 }, params, 16);
    const AutoGainStepContext ctx { ag, true, 1.0e-12f, 1.0592537f,
                                    ag.constants.gateCloseLevel * ag.constants.gateCloseLevel,
                                    ag.constants.gateOpenLevel * ag.constants.gateOpenLevel };

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float levels[][2] = { { 0.1f, 0.1f }, { inf, 0.1f }, { 0.1f, inf }, { nan, 0.1f }, { 0.1f, nan }, { inf, inf }, { nan, nan } };
    int i = 0;
    for (int round = 0; round < 200; ++round)
        for (const auto& l : levels)
        {
            ag.autoGainSampleStep (ctx, l[0], l[1], i % 16);
            ASSERT_TRUE (std::isfinite (ag.agGainBuffer[(size_t) (i % 16)])) << "step " << i;
            ASSERT_TRUE (std::isfinite (ag.agCurrentGain) && std::isfinite (ag.agPeakLimit));
            ++i;
        }
    for (int k = 0; k < 48000; ++k)
        ag.autoGainSampleStep (ctx, 0.1f, 0.1f, k % 16);
    EXPECT_NEAR (ag.agCurrentGain, 1.0, 0.01);
}

// One bad sample from a plug-in before this one, in the left channel of a music-like render,
// against a render that never had it, level by level per half second, offline as an export
// runs. A sample that is not a number carries no level and enters the wet path as silence, so a
// NaN or an infinity changes nothing audible; a finite one far beyond any audio counts as
// +60 dBFS for auto gain, so it settles as a loud but real sample does, within 1.5 s. No bad
// value may make auto gain boost or cut the track for seconds.
TEST (AutoGainRobustness, OneBadSampleUpstreamSettlesLikeARealOne)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        float value;
        bool carriesNoLevel; // checked over the whole render, not only from 1.5 s on
    } faults[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN(), true },
        { "+inf", inf, true },
        { "-inf", -inf, true },
        { "1e30", 1.0e30f, false },
        { "-1e30", -1.0e30f, false },
        { "+60 dBFS", 1000.0f, false }, // a real sample, if a very loud one: the reference
    };
    const struct
    {
        const char* name;
        Settings settings;
    } setups[] = {
        { "TUBE 100", { { "autoGainOn", 1.0f }, { "tubeMix", 100.0f } } },
        { "CLEAN", { { "autoGainOn", 1.0f }, { "cleanMode", (float) kModeClean } } },
        // Nothing after the wet path's input limit to hide what a bad sample becomes there.
        { "CLEAN, no AUTO GAIN or clipper", { { "cleanMode", (float) kModeClean }, { "clipMode", 0.0f } } },
    };

    const int badAt = (int) kRate + 100;
    const int window = (int) (0.5 * kRate);
    const int settledFrom = 3; // 1.5 s after the bad sample
    const auto music = veltrane::test::makeMusic (badAt + 8 * window);

    auto render = [] (const Settings& settings, juce::AudioBuffer<float> buffer)
    {
        Rig rig (2, kRate, 512, settings);
        rig.processor->setNonRealtime (true);
        rig.engine().tapeStage.tapeRandom.setSeed (5);
        rig.render (buffer);
        return buffer;
    };

    for (const auto& setup : setups)
    {
        const auto clean = render (setup.settings, music);
        for (const auto& fault : faults)
        {
            SCOPED_TRACE (std::string (setup.name) + ", " + fault.name);
            auto input = music;
            input.setSample (0, badAt, fault.value);
            const auto output = render (setup.settings, input);

            ASSERT_TRUE (veltrane::test::allFiniteAndNormal (output));

            for (int c = 0; c < 2; ++c)
            {
                std::ostringstream deltas;
                bool settled = true;
                for (int k = 0; k < 8; ++k)
                {
                    const int start = badAt + k * window;
                    const double delta = rmsDb (output, c, start, start + window) - rmsDb (clean, c, start, start + window);
                    deltas << " " << juce::String (delta, 1);
                    if ((k >= settledFrom || fault.carriesNoLevel) && std::abs (delta) > 0.5)
                        settled = false;
                }
                EXPECT_TRUE (settled) << "channel " << c << " against the clean render, dB per half second after the bad sample:"
                                      << deltas.str();
            }
        }
    }
}
} // namespace
