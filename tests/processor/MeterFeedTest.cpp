#include "OutputChainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace
{
using namespace veltrane::test::output;

constexpr double kRate = 48000.0;

// Before any audio, both levels read -100 dB.
TEST (MeterFeed, StartsAtMinus100)
{
    MorvVeltraneAudioProcessor processor;
    EXPECT_EQ (processor.getMeterLevelDb (0), -100.0f);
    EXPECT_EQ (processor.getMeterLevelDb (1), -100.0f);
    EXPECT_EQ (processor.getMeterUpdateCounter(), 0);
}

// The level is the sub-block's output peak in dB. With bypass on the output is the input,
// so the peaks are known exactly.
TEST (MeterFeed, ReportsThePeakOfTheLastSubBlockPerChannel)
{
    Rig rig (2, kRate, 256, { { "bypassOn", 1.0f } });
    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    b.setSample (0, 10, -0.5f);
    b.setSample (1, 200, 0.125f);
    rig.process (b);
    EXPECT_NEAR (rig.processor->getMeterLevelDb (0), 20.0f * std::log10 (0.5f), 1.0e-4f);
    EXPECT_NEAR (rig.processor->getMeterLevelDb (1), 20.0f * std::log10 (0.125f), 1.0e-4f);

    // A host block cut into sub-blocks reports the last one.
    juce::AudioBuffer<float> longer (2, 512);
    longer.clear();
    longer.setSample (0, 100, 0.9f);   // first sub-block
    longer.setSample (0, 300, 0.25f);  // last sub-block
    rig.process (longer);
    EXPECT_NEAR (rig.processor->getMeterLevelDb (0), 20.0f * std::log10 (0.25f), 1.0e-4f);
    EXPECT_EQ (rig.processor->getMeterLevelDb (1), -100.0f);
}

// Silence reads -100 dB on both channels, after real signal too.
TEST (MeterFeed, SilenceReadsMinus100)
{
    Rig rig (2, kRate, 512);
    auto loud = makeSignal (2, kRate, 0.05, [] (int i, int) { return sine (i, kRate, 1000.0, 0.5f); });
    rig.render (loud);
    ASSERT_GT (rig.processor->getMeterLevelDb (0), -20.0f);

    juce::AudioBuffer<float> silence (2, 512);
    for (int k = 0; k < 200; ++k) // long enough for every filter and follower to go quiet
    {
        silence.clear();
        rig.process (silence);
    }
    EXPECT_EQ (rig.processor->getMeterLevelDb (0), -100.0f);
    EXPECT_EQ (rig.processor->getMeterLevelDb (1), -100.0f);
}

// A mono layout writes only the left level; the right keeps what the stereo layout left.
TEST (MeterFeed, MonoLeavesTheRightLevelAlone)
{
    Rig rig (2, kRate, 256, { { "bypassOn", 1.0f } });
    juce::AudioBuffer<float> stereo (2, 256);
    stereo.clear();
    stereo.setSample (1, 5, 0.25f);
    rig.process (stereo);
    const float right = rig.processor->getMeterLevelDb (1);
    ASSERT_NEAR (right, 20.0f * std::log10 (0.25f), 1.0e-4f);

    rig.processor->setPlayConfigDetails (1, 1, kRate, 256);
    rig.processor->prepareToPlay (kRate, 256);
    ASSERT_EQ (rig.processor->getTotalNumOutputChannels(), 1);

    const int before = rig.processor->getMeterUpdateCounter();
    juce::AudioBuffer<float> mono (1, 256);
    mono.clear();
    mono.setSample (0, 7, 0.5f);
    rig.process (mono);
    EXPECT_NEAR (rig.processor->getMeterLevelDb (0), 20.0f * std::log10 (0.5f), 1.0e-4f);
    EXPECT_EQ (rig.processor->getMeterLevelDb (1), right);
    EXPECT_EQ (rig.processor->getMeterUpdateCounter(), before + 1);

    mono.clear();
    rig.process (mono);
    EXPECT_EQ (rig.processor->getMeterLevelDb (0), -100.0f);
    EXPECT_EQ (rig.processor->getMeterLevelDb (1), right);
}

struct CounterCase
{
    int hostBlock;
    int expectedBumps;
};

void PrintTo (const CounterCase& c, std::ostream* os)
{
    *os << "host block " << c.hostBlock;
}

class MeterCounter : public ::testing::TestWithParam<CounterCase>
{
};

// The counter moves once per sub-block: a host block of 3 x prepared + 5 samples is four
// sub-blocks, an empty block still counts once.
TEST_P (MeterCounter, BumpsOncePerSubBlock)
{
    constexpr int prepared = 128;
    Rig rig (2, kRate, prepared);
    const int before = rig.processor->getMeterUpdateCounter();
    juce::AudioBuffer<float> b (2, GetParam().hostBlock);
    b.clear();
    rig.process (b);
    EXPECT_EQ (rig.processor->getMeterUpdateCounter() - before, GetParam().expectedBumps);
    if (GetParam().hostBlock == 0)
    {
        EXPECT_EQ (rig.processor->getMeterLevelDb (0), -100.0f);
        EXPECT_EQ (rig.processor->getMeterLevelDb (1), -100.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Blocks, MeterCounter,
                          ::testing::Values (CounterCase { 3 * 128 + 5, 4 }, CounterCase { 128, 1 },
                                             CounterCase { 129, 2 }, CounterCase { 1, 1 }, CounterCase { 0, 1 }),
                          [] (const auto& testInfo) { return "Host" + std::to_string (testInfo.param.hostBlock); });
} // namespace
