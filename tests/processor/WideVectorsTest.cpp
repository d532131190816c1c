#include "EngineTestSupport.h"

#include "processor/dsp/CompilerHints.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

using veltrane::test::prepareProcessor;
using veltrane::test::setParameterValue;

namespace
{
struct WideCase
{
    const char* name;
    float mode;
    bool autoGainAndV3;
    int channels;
};

// Every style at 100 with the knobs that post no coefficient request moving every block (gain,
// tilt, depth, all four filter cutoffs, FET, VELT, the mix), so the moving and the settled
// forms of every loop run. Returns the whole output.
std::vector<float> renderEveryStyle (const WideCase& c, bool wide)
{
    veltrane::setWideVectorsEnabled (wide);
    MorvVeltraneAudioProcessor p;
    setParameterValue (p, ParamIDs::cleanMode, c.mode);
    for (const auto* id : { ParamIDs::fetMix, ParamIDs::tubeMix, ParamIDs::tapeMix, ParamIDs::ureiMix, ParamIDs::sslMix,
                            ParamIDs::neveMix })
        setParameterValue (p, id, 100.0f);
    setParameterValue (p, ParamIDs::autoGainOn, c.autoGainAndV3 ? 1.0f : 0.0f);
    p.setV3Enabled (c.autoGainAndV3);
    p.setV3Amount (1.0f);
    constexpr int blockSize = 480;
    prepareProcessor (p, 48000.0, blockSize, c.channels);
    EXPECT_TRUE (veltrane::test::settleCoefficients (p));

    // The same TAPE bias walk in both renders.
    auto& tape = p.getEngine().tapeStage;
    tape.tapeRandom.setSeed (99);
    tape.tapeWalk = tape.tapeWalkSmoothed = 0.0f;

    std::vector<float> out;
    juce::AudioBuffer<float> block (c.channels, blockSize);
    juce::MidiBuffer midi;
    juce::Random noise (7);
    for (int b = 0; b < 40; ++b)
    {
        const float s = std::sin (0.3f * (float) b);
        p.getRawParameterValues()[kInputGain]->store (2.0f * s);
        p.getRawParameterValues()[kOutputGain]->store (-1.0f + s);
        p.getRawParameterValues()[kToneTilt]->store (3.0f * s);
        p.getRawParameterValues()[kDepthGain]->store (2.0f * s);
        p.getRawParameterValues()[kLowCutFreq]->store (60.0f + 30.0f * s);
        p.getRawParameterValues()[kHighCutFreq]->store (15000.0f + 3000.0f * s);
        p.getRawParameterValues()[kOutputHpf]->store (30.0f + 15.0f * s);
        p.getRawParameterValues()[kOutputLpf]->store (17000.0f + 2000.0f * s);
        p.getRawParameterValues()[kFetMix]->store (90.0f + 10.0f * s);
        p.getRawParameterValues()[kUreiMix]->store (90.0f + 10.0f * s);
        p.getRawParameterValues()[kGlobalMix]->store (b % 8 < 4 ? 100.0f : 95.0f);

        veltrane::test::fillTestSignal (block, 48000.0, b * blockSize, 0.7f);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.getWritePointer (ch)[i] += 0.2f * (noise.nextFloat() - 0.5f);
        p.processBlock (block, midi);
        for (int ch = 0; ch < c.channels; ++ch)
            out.insert (out.end(), block.getReadPointer (ch), block.getReadPointer (ch) + blockSize);
    }
    return out;
}
} // namespace

// The AVX2 build of the sample loops must give exactly what the plain build gives: any fused
// multiply-add or reordering would show here as a difference in the last bits.
TEST (WideVectors, AvxBuildGivesThePlainBuildsOutputBitForBit)
{
    veltrane::setWideVectorsEnabled (true);
    if (! veltrane::wideVectorsEnabled())
        GTEST_SKIP() << "this processor has no AVX2: only the plain build runs";

    const WideCase cases[] = {
        { "VELT", 0.0f, false, 2 },
        { "VELTTER", 1.0f, false, 2 },
        { "CLEAN", 2.0f, false, 2 },
        { "VELT with auto gain and V3", 0.0f, true, 2 },
        { "VELTTER mono", 1.0f, false, 1 },
    };
    for (const auto& c : cases)
    {
        const auto plain = renderEveryStyle (c, false);
        const auto wide = renderEveryStyle (c, true);
        ASSERT_EQ (plain.size(), wide.size()) << c.name;
        size_t differing = 0;
        for (size_t i = 0; i < plain.size(); ++i)
            differing += std::memcmp (&plain[i], &wide[i], sizeof (float)) != 0 ? 1u : 0u;
        EXPECT_EQ (differing, 0u) << c.name;

        float peak = 0.0f;
        for (float v : plain)
            peak = std::max (peak, std::abs (v));
        EXPECT_GT (peak, 0.05f) << c.name << ": the render must carry signal";
    }
    veltrane::setWideVectorsEnabled (true);
}
