/*
 * Tests how the processor frames its audio. A host block longer than the prepared size must give
 * the same samples, ramp positions, coefficient requests and meter updates as separate calls. An
 * empty block updates the meters without stepping any ramp, and ramps start at their targets after
 * prepare. Bypass and a zero mix must reach the dry input bit for bit, and an unprepared processor
 * leaves audio alone. Mono, low rates and odd block sizes must stay finite. A second group drives
 * applyGlobalMix directly through MixFixture, a hand-built ChainContext, to check the wet/dry
 * blend and the peaks it reports.
 */
#include "EngineTestSupport.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using veltrane::test::fillTestSignal;
using veltrane::test::prepareProcessor;
using veltrane::test::setParameterValue;

namespace
{
// Runs a single processBlock with an empty MIDI buffer, so the buffer is processed in place.
void process (MorvVeltraneAudioProcessor& p, juce::AudioBuffer<float>& b)
{
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
}

// Settings that make every part of the chain do something, including moving ramps.
void setBusySettings (MorvVeltraneAudioProcessor& p)
{
    setParameterValue (p, ParamIDs::inputGain, 6.0f);
    setParameterValue (p, ParamIDs::outputGain, -3.0f);
    setParameterValue (p, ParamIDs::lowCutFreq, 120.0f);
    setParameterValue (p, ParamIDs::highCutFreq, 9000.0f);
    setParameterValue (p, ParamIDs::toneTilt, 4.0f);
    setParameterValue (p, ParamIDs::fetMix, 60.0f);
    setParameterValue (p, ParamIDs::tubeMix, 40.0f);
    setParameterValue (p, ParamIDs::tapeMix, 70.0f);
    setParameterValue (p, ParamIDs::sslMix, 30.0f);
    setParameterValue (p, ParamIDs::ureiMix, 20.0f);
    setParameterValue (p, ParamIDs::neveMix, 50.0f);
    setParameterValue (p, ParamIDs::cleanMode, 1.0f);
    setParameterValue (p, ParamIDs::clipMode, 1.0f);
    setParameterValue (p, ParamIDs::globalMix, 70.0f);
}

// Compares raw bits with memcmp rather than float values, so even a one-ulp difference or a
// sign-of-zero difference counts as a mismatch. A channel or length mismatch fails before any
// sample is read.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// Pairs each listed ramp with a name, so a failing EXPECT can say which ramp differs. Tests that
// compare two instances index two lists built by this function side by side, so the order must
// stay fixed.
std::vector<std::pair<const char*, const LinearRamp*>> allRamps (const EngineRamps& r)
{
    return {
        { "inputGain", &r.inputGainRamp },       { "driveTrim", &r.driveTrimRamp },
        { "lowCutFreq", &r.lowCutFreqRamp },     { "lowCutOn", &r.lowCutOnRamp },
        { "lowCutQ", &r.lowCutQRamp },           { "highCutFreq", &r.highCutFreqRamp },
        { "highCutOn", &r.highCutOnRamp },       { "tilt", &r.tiltRamp },
        { "clarity", &r.clarityRamp },           { "veltWeight", &r.veltWeightRamp },
        { "veltterWeight", &r.veltterWeightRamp }, { "cleanWeight", &r.cleanWeightRamp },
        { "fetAmount", &r.fetAmountRamp },       { "tubeAmount", &r.tubeAmountRamp },
        { "tapeAmount", &r.tapeAmountRamp },     { "tapeHeld", &r.tapeHeldRamp },
        { "punchAmount", &r.punchAmountRamp },   { "veltAmount", &r.veltAmountRamp },
        { "warmthAmount", &r.warmthAmountRamp }, { "depth", &r.depthRamp },
        { "modeMakeup", &r.modeMakeupRamp },     { "tapeDriveBlock", &r.tapeDriveBlockRamp },
        { "tapeBlock", &r.tapeBlockRamp },       { "tubeBlock", &r.tubeBlockRamp },
        { "punchBlock", &r.punchBlockRamp },     { "warmthBlock", &r.warmthBlockRamp },
        { "outputTrim", &r.outputTrimRamp },     { "outputGain", &r.outputGainRamp },
        { "outputHpfFreq", &r.outputHpfFreqRamp }, { "outputHpfOn", &r.outputHpfOnRamp },
        { "outputLpfFreq", &r.outputLpfFreqRamp }, { "outputLpfOn", &r.outputLpfOnRamp },
        { "clipOn", &r.clipOnRamp },             { "clipRelease", &r.clipReleaseRamp },
        { "globalMix", &r.globalMixRamp },       { "bypass", &r.bypassRamp },
    };
}
} // namespace

TEST (EngineFrame, OversizedBlockMatchesSeparateCallsBitForBit)
{
    constexpr int prepared = 256;
    // 3 × 256 + 5 = 773 samples: three full sub-blocks and a short one of 5, so the last sub-block
    // is smaller than the prepared size.
    constexpr int total = 3 * prepared + 5;
    constexpr double fs = 48000.0;

    MorvVeltraneAudioProcessor whole, split;
    for (auto* p : { &whole, &split })
    {
        setBusySettings (*p);
        prepareProcessor (*p, fs, prepared);
        // The test stops here if settling fails, so both instances start the comparison from
        // settled coefficients.
        ASSERT_TRUE (veltrane::test::settleCoefficients (*p));
        // The tape bias wanders the same way in both (the settling above ran a different number
        // of empty blocks in each, and every block steps the walk).
        auto& tape = p->getEngine().tapeStage;
        // Reseeding and zeroing the walk after settling gives both tape stages the same random
        // state, whatever number of blocks each settled over.
        tape.tapeRandom.setSeed (1234);
        tape.tapeWalk = 0.0f;
        tape.tapeWalkSmoothed = 0.0f;

        // Changed after the prepare, so that ramps move across the sub-block borders. None of
        // these asks for new style coefficients, whose arrival time would differ between the
        // two instances.
        setParameterValue (*p, ParamIDs::inputGain, -4.0f);
        setParameterValue (*p, ParamIDs::toneTilt, -6.0f);
        setParameterValue (*p, ParamIDs::lowCutFreq, 300.0f);
        setParameterValue (*p, ParamIDs::fetMix, 20.0f);
        setParameterValue (*p, ParamIDs::ureiMix, 90.0f);
        setParameterValue (*p, ParamIDs::depthGain, 3.0f);
        setParameterValue (*p, ParamIDs::outputHpf, 50.0f);
        setParameterValue (*p, ParamIDs::globalMix, 90.0f);
        setParameterValue (*p, ParamIDs::bypassOn, 1.0f);
    }

    juce::AudioBuffer<float> input (2, total);
    fillTestSignal (input, fs);
    // The counters are taken as baselines because prepare and settling have already advanced them.
    const int wholeCounter = whole.getMeterUpdateCounter();
    const int splitCounter = split.getMeterUpdateCounter();

    juce::AudioBuffer<float> a (input);
    process (whole, a);

    juce::AudioBuffer<float> b (input);
    // Splits b into views of 256, 256, 256 and 5 samples that refer to b's own channel data, so
    // processing each view writes straight into b.
    for (int start = 0; start < total; start += prepared)
    {
        const int length = juce::jmin (prepared, total - start);
        juce::AudioBuffer<float> part (b.getArrayOfWritePointers(), 2, start, length);
        process (split, part);
    }

    EXPECT_TRUE (sameSamples (a, b));
    // Equal counts show that the single oversized call posted exactly as many coefficient requests
    // as the four separate calls.
    EXPECT_EQ (whole.getEngine().getCoeffBuilder().getPostedRequestCount(),
               split.getEngine().getCoeffBuilder().getPostedRequestCount());
    EXPECT_EQ (whole.getMeterUpdateCounter() - wholeCounter, 4); // three full sub-blocks and one of 5
    EXPECT_EQ (split.getMeterUpdateCounter() - splitCounter, 4);

    // Every ramp moved by exactly the same number of steps in both.
    const auto ra = allRamps (whole.getEngine().ramps);
    const auto rb = allRamps (split.getEngine().ramps);
    // Exact equality is intended: a ramp stepped once more or once less in one instance would show
    // as a different value.
    for (size_t i = 0; i < ra.size(); ++i)
        EXPECT_EQ (ra[i].second->getCurrentValue(), rb[i].second->getCurrentValue()) << ra[i].first;

    // The bypass ramp (0.03 s = 1440 steps) is still on its way after 773 samples.
    EXPECT_TRUE (whole.getEngine().ramps.bypassRamp.isSmoothing());
}

TEST (EngineFrame, ZeroLengthBlockRunsTheSetUpWithoutMovingRamps)
{
    MorvVeltraneAudioProcessor p;
    prepareProcessor (p, 48000.0, 128);

    juce::AudioBuffer<float> signal (2, 128);
    fillTestSignal (signal, 48000.0);
    process (p, signal);
    // The first real block puts a level above the -100 dB floor on the meter, so the later check
    // that an empty block reports the floor is meaningful.
    EXPECT_GT (p.getMeterLevelDb (0), -100.0f);
    const int counter = p.getMeterUpdateCounter();

    // A mode change starts the low-cut resonance ramp; an empty block must not step it.
    setParameterValue (p, ParamIDs::cleanMode, 1.0f);
    setParameterValue (p, ParamIDs::globalMix, 20.0f);
    auto& ramps = p.getEngine().ramps;

    juce::AudioBuffer<float> empty (2, 0);
    process (p, empty);
    // An empty block still counts as one meter update, and with no samples to peak it reports the
    // floor on both channels.
    EXPECT_EQ (p.getMeterUpdateCounter(), counter + 1);
    EXPECT_EQ (p.getMeterLevelDb (0), -100.0f);
    EXPECT_EQ (p.getMeterLevelDb (1), -100.0f);
    EXPECT_TRUE (ramps.lowCutQRamp.isSmoothing());
    // 1.2 is the resonance before the mode change: the ramp is marked as smoothing but has not
    // moved.
    EXPECT_EQ (ramps.lowCutQRamp.getCurrentValue(), 1.2f);
    // The mix stays at 1.0 although 20 % was set, so the empty block did not step this ramp
    // either.
    EXPECT_EQ (ramps.globalMixRamp.getCurrentValue(), 1.0f);

    // Several empty blocks in a row still leave it where it was.
    for (int i = 0; i < 5; ++i)
        process (p, empty);
    EXPECT_EQ (ramps.lowCutQRamp.getCurrentValue(), 1.2f);
    EXPECT_EQ (p.getMeterUpdateCounter(), counter + 6);

    // A real block moves it by its length (one value for the block, then the rest).
    juce::AudioBuffer<float> block (2, 100);
    fillTestSignal (block, 48000.0);
    process (p, block);
    // The resonance ramp length is taken as floor(0.023 s × rate), about 1104 steps at 48 kHz.
    // After 100 samples it should have covered 100/1104 of the 1.2 to 1.81 distance, landing near
    // 1.255.
    const int steps = (int) std::floor (0.023 * 48000.0);
    EXPECT_NEAR (ramps.lowCutQRamp.getCurrentValue(), 1.2f + (1.81f - 1.2f) * 100.0f / (float) steps, 1.0e-4f);
}

TEST (EngineFrame, RampsStartSettledAfterPrepare)
{
    MorvVeltraneAudioProcessor p;
    setBusySettings (p);
    setParameterValue (p, ParamIDs::bypassOn, 1.0f);
    setParameterValue (p, ParamIDs::clarityOn, 1.0f);
    setParameterValue (p, ParamIDs::depthGain, 4.0f);
    setParameterValue (p, ParamIDs::outputHpf, 60.0f);
    setParameterValue (p, ParamIDs::outputLpf, 15000.0f);
    // The parameters are set before prepare, so prepare itself must place every ramp on its target
    // rather than leave it to glide there.
    prepareProcessor (p, 44100.0, 512);

    const auto& r = p.getEngine().ramps;
    for (const auto& [name, ramp] : allRamps (r))
        EXPECT_FALSE (ramp->isSmoothing()) << name;

    struct Expect { const char* name; float value; };
    // Percent parameters appear as fractions (tapeMix 70 → 0.7, globalMix 70 → 0.7) and gains as
    // linear factors. clipRelease is the one-pole coefficient exp(-1 / (44100 × 0.15)), about
    // 0.99985. With bypassOn set, the bypass ramp's value is 0.
    const Expect expected[] = {
        { "inputGain", decibelsToGain (6.0f) },  { "outputGain", decibelsToGain (-3.0f) },
        { "driveTrim", 3.0f },                   { "outputTrim", -2.77f },
        { "modeMakeup", 0.75f },                 { "lowCutQ", 1.81f },
        { "veltterWeight", 1.0f },               { "veltWeight", 0.0f },
        { "lowCutFreq", 120.0f },                { "lowCutOn", 1.0f },
        { "highCutFreq", 9000.0f },              { "highCutOn", 1.0f },
        { "outputHpfFreq", 60.0f },              { "outputLpfFreq", 15000.0f },
        { "tilt", 4.0f },                        { "depth", 4.0f },
        { "clarity", 1.0f },                     { "tapeAmount", 0.7f },
        { "tapeDriveBlock", 0.88f },             { "tubeBlock", 0.4f },
        { "warmthBlock", 0.5f },                 { "clipOn", 1.0f },
        { "clipRelease", std::exp (-1.0f / (44100.0f * 0.15f)) },
        { "globalMix", 0.7f },                   { "bypass", 0.0f },
    };
    const auto ramps = allRamps (r);
    // Looks each expected name up in the ramp list; an expected name with no matching ramp is
    // simply not checked.
    for (const auto& e : expected)
        for (const auto& [name, ramp] : ramps)
        {
            if (juce::String (name) == e.name)
            {
                EXPECT_NEAR (ramp->getCurrentValue(), e.value, 1.0e-5f) << name;
            }
        }

    // The first block already uses these values: nothing starts to move.
    juce::AudioBuffer<float> block (2, 512);
    fillTestSignal (block, 44100.0);
    process (p, block);
    // If prepare's values differ from what the first block computes, a ramp would start moving
    // here.
    for (const auto& [name, ramp] : allRamps (r))
        EXPECT_FALSE (ramp->isSmoothing()) << name;
}

TEST (EngineFrame, BypassReachesTheDryInputExactlyAfterItsRamp)
{
    constexpr double fs = 48000.0;
    MorvVeltraneAudioProcessor p;
    setBusySettings (p);
    prepareProcessor (p, fs, 480);

    juce::AudioBuffer<float> block (2, 480);
    int position = 0;
    // Four blocks with continuous signal positions give the engine state from normal processing
    // before bypass is switched on.
    for (int i = 0; i < 4; ++i, position += 480)
    {
        fillTestSignal (block, fs, position);
        process (p, block);
    }

    setParameterValue (p, ParamIDs::bypassOn, 1.0f);
    // 0.03 s is 1440 samples: three blocks of 480.
    for (int i = 0; i < 3; ++i, position += 480)
    {
        fillTestSignal (block, fs, position);
        process (p, block);
    }
    EXPECT_FALSE (p.getEngine().ramps.bypassRamp.isSmoothing());

    for (int i = 0; i < 3; ++i, position += 480)
    {
        fillTestSignal (block, fs, position);
        // The copy is taken before processing, and the output must equal it bit for bit, not
        // merely nearly.
        juce::AudioBuffer<float> dry (block);
        process (p, block);
        EXPECT_TRUE (sameSamples (block, dry)) << "block " << i;
    }
}

// Before prepare, processBlock must return the samples unchanged. The empty call only has to
// return without failing.
TEST (EngineFrame, ProcessBlockBeforePrepareLeavesAudioAlone)
{
    MorvVeltraneAudioProcessor p;
    juce::AudioBuffer<float> block (2, 300);
    fillTestSignal (block, 44100.0);
    const juce::AudioBuffer<float> original (block);
    process (p, block);
    EXPECT_TRUE (sameSamples (block, original));

    juce::AudioBuffer<float> empty (2, 0);
    process (p, empty);
}

TEST (EngineFrame, MonoProcessesOneChannelAndLeavesTheRightMeter)
{
    MorvVeltraneAudioProcessor p;
    veltrane::test::setParameterValue (p, "bypassOn", 1.0f); // the output is the input: known peaks
    prepareProcessor (p, 48000.0, 256, 1);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 1);
    EXPECT_EQ (p.getEngine().getPreparedChannels(), 1);

    // 700 samples over a prepared 256 give sub-blocks of 256, 256 and 188, hence three meter
    // updates. The single 0.25 impulse at sample 650 lies in the last one, so the meter reads
    // 20·log10(0.25) ≈ -12.04 dB.
    juce::AudioBuffer<float> block (1, 700); // larger than prepared: walked in sub-blocks
    for (int i = 0; i < block.getNumSamples(); ++i)
        block.setSample (0, i, i == 650 ? 0.25f : 0.0f);
    const int counter = p.getMeterUpdateCounter();
    process (p, block);

    EXPECT_EQ (p.getMeterUpdateCounter(), counter + 3);
    EXPECT_NEAR (p.getMeterLevelDb (0), 20.0f * std::log10 (0.25f), 1.0e-3f); // last sub-block holds the peak
    // With one channel the second meter keeps the floor value.
    EXPECT_EQ (p.getMeterLevelDb (1), -100.0f);
    for (int i = 0; i < block.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (block.getSample (0, i)));
}

TEST (EngineFrame, MeterFeedGivesPeaksInDecibelsWithAFloor)
{
    MorvVeltraneAudioProcessor p;
    veltrane::test::setParameterValue (p, "bypassOn", 1.0f); // the output is the input: known peaks
    prepareProcessor (p, 48000.0, 64);

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    block.setSample (0, 10, -0.5f);
    // 1e-13 is -260 dB, below the -100 dB floor, so the meter reads exactly -100.
    block.setSample (1, 20, 1.0e-13f); // below the floor
    process (p, block);
    // The peak is taken as an absolute value, so -0.5 reads about -6.02 dB.
    EXPECT_NEAR (p.getMeterLevelDb (0), 20.0f * std::log10 (0.5f), 1.0e-4f);
    EXPECT_EQ (p.getMeterLevelDb (1), -100.0f);

    // A peak above full scale is not limited on the meter: 2.0 reads about +6.02 dB.
    block.setSample (1, 20, 2.0f);
    process (p, block);
    EXPECT_NEAR (p.getMeterLevelDb (1), 20.0f * std::log10 (2.0f), 1.0e-4f);
}

TEST (EngineFrame, LowSampleRatesAndOddBlocksStayFinite)
{
    // The top cut settings and the fixed style frequencies lie above Nyquist at 22.05 kHz.
    for (double fs : { 22050.0, 44100.0, 192000.0 })
        for (int blockSize : { 1, 17, 4096 })
        {
            MorvVeltraneAudioProcessor p;
            setBusySettings (p);
            setParameterValue (p, ParamIDs::highCutFreq, 20000.0f);
            setParameterValue (p, ParamIDs::outputLpf, 20000.0f);
            // 0 Hz is the OFF setting of the low cut.
            setParameterValue (p, ParamIDs::lowCutFreq, 0.0f);
            prepareProcessor (p, fs, blockSize);
            ASSERT_TRUE (veltrane::test::settleCoefficients (p));

            // 4099 samples is longer than every prepared size in the loop, so each call is walked
            // in sub-blocks; with a block size of 1 that means 4099 sub-blocks.
            juce::AudioBuffer<float> block (2, 4096 + 3);
            for (int round = 0; round < 3; ++round)
            {
                // Each round continues the test signal where the last one ended, at a level of
                // 0.9.
                fillTestSignal (block, fs, round * block.getNumSamples(), 0.9f);
                process (p, block);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < block.getNumSamples(); ++i)
                        ASSERT_TRUE (std::isfinite (block.getSample (c, i))) << fs << " " << blockSize;
            }
        }
}

//==============================================================================
namespace
{
// Drives the mix stage alone with a wet signal that differs from the dry one.
struct MixFixture
{
    static constexpr int n = 8;
    juce::AudioBuffer<float> dry { 2, n }, wet { 2, n };
    // Each ramp block holds a pointer to per-sample values, a constant and a moving flag, in the
    // order this fixture fills them.
    RampBlocks ramps;
    ParameterSnapshot params;
    // These vectors back moving ramp blocks, whose pointers refer into them.
    std::vector<float> bypassValues = std::vector<float> (n), mixValues = std::vector<float> (n);
    ChainContext ctx;

    MixFixture()
    {
        // Dry and wet differ at every sample (left channel at i = 0: dry 0, wet 0.3), so any blend
        // factor shows in the output.
        for (int i = 0; i < n; ++i)
        {
            dry.setSample (0, i, 0.1f * (float) i);
            dry.setSample (1, i, -0.05f * (float) i);
            wet.setSample (0, i, 0.3f - 0.07f * (float) i);
            wet.setSample (1, i, 0.9f);
        }
        // The context points at this fixture's own members; a copied fixture would still point
        // into the original.
        ctx.params = &params;
        ctx.ramps = &ramps;
        ctx.dryBuffer = &dry;
        ctx.numSamples = n;
        ctx.numChannels = 2;
    }

    void setConstants (float bypass, float mix)
    {
        // A constant ramp block: no per-sample data, a fixed value, and not moving.
        ramps.bypassRamp = { nullptr, bypass, false };
        ramps.globalMixRamp = { nullptr, mix, false };
    }
};
} // namespace

TEST (GlobalMix, BlendsWetAndDryWithBypassAndMix)
{
    struct Case { float bypass, mix; const char* what; };
    // Bypass values outside 0..1 are expected to be clamped, so 1.7 with mix 0.5 blends like 1
    // with 0.5.
    const Case cases[] = {
        { 1.0f, 1.0f, "full wet" }, { 1.0f, 0.0f, "mix 0" },  { 0.0f, 1.0f, "bypassed" },
        { 1.0f, 0.5f, "half" },     { 1.7f, 0.5f, "bypass value above 1 is limited" },
        { -0.5f, 1.0f, "bypass value below 0 is limited" },
    };
    for (const auto& c : cases)
    {
        MixFixture f;
        f.setConstants (c.bypass, c.mix);
        juce::AudioBuffer<float> out (f.wet);
        // The peaks are primed to -1, so a channel the mix failed to write would fail the peak
        // check.
        float peaks[2] = { -1.0f, -1.0f };
        applyGlobalMix (f.ctx, out, peaks);

        const float b = juce::jlimit (0.0f, 1.0f, c.bypass);
        for (int ch = 0; ch < 2; ++ch)
        {
            float peak = 0.0f;
            for (int i = 0; i < MixFixture::n; ++i)
            {
                const float d = f.dry.getSample (ch, i), w = f.wet.getSample (ch, i);
                // The blend is d + b·mix·(w − d). When the factor is exactly 1 the output must be
                // w itself, not the formula's rounded result. Example for "half", left channel at
                // i = 0: 0 + 0.5 × (0.3 − 0) = 0.15.
                const float expected = b * c.mix == 1.0f ? w : d + b * c.mix * (w - d);
                EXPECT_FLOAT_EQ (out.getSample (ch, i), expected) << c.what;
                if (b * c.mix == 1.0f)
                {
                    EXPECT_EQ (out.getSample (ch, i), w) << c.what << ": exactly wet";
                }
                if (b * c.mix == 0.0f)
                {
                    EXPECT_EQ (out.getSample (ch, i), d) << c.what << ": exactly dry";
                }
                // The expected peak is the largest absolute output sample of the channel.
                peak = juce::jmax (peak, std::abs (expected));
            }
            EXPECT_FLOAT_EQ (peaks[ch], peak) << c.what;
        }
    }
}

TEST (GlobalMix, FollowsMovingRampsPerSample)
{
    MixFixture f;
    for (int i = 0; i < MixFixture::n; ++i)
    {
        // Bypass falls from 1 to 0.125 and mix rises from 0.5 to 0.9375 over the eight samples; at
        // i = 4 the factor is 0.5 × 0.75 = 0.375.
        f.bypassValues[(size_t) i] = 1.0f - 0.125f * (float) i;
        f.mixValues[(size_t) i] = 0.5f + 0.0625f * (float) i;
    }
    // Moving blocks read their values per sample from the fixture's vectors; the constant 0 is not
    // used by the expected formula.
    f.ramps.bypassRamp = { f.bypassValues.data(), 0.0f, true };
    f.ramps.globalMixRamp = { f.mixValues.data(), 0.0f, true };

    juce::AudioBuffer<float> out (f.wet);
    float peaks[2] {};
    applyGlobalMix (f.ctx, out, peaks);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < MixFixture::n; ++i)
        {
            const float d = f.dry.getSample (ch, i), w = f.wet.getSample (ch, i);
            EXPECT_FLOAT_EQ (out.getSample (ch, i), d + f.bypassValues[(size_t) i] * f.mixValues[(size_t) i] * (w - d));
        }

    // An empty sub-block has peaks of 0.
    f.ctx.numSamples = 0;
    applyGlobalMix (f.ctx, out, peaks);
    EXPECT_EQ (peaks[0], 0.0f);
    EXPECT_EQ (peaks[1], 0.0f);
}

TEST (EngineFrame, GlobalMixZeroGivesTheDryInput)
{
    MorvVeltraneAudioProcessor p;
    setBusySettings (p);
    // Set before prepare, so the mix ramp starts at 0 and every block must come out dry bit for
    // bit despite the busy settings.
    setParameterValue (p, ParamIDs::globalMix, 0.0f);
    prepareProcessor (p, 48000.0, 512);

    juce::AudioBuffer<float> block (2, 512);
    for (int i = 0; i < 3; ++i)
    {
        fillTestSignal (block, 48000.0, i * 512);
        juce::AudioBuffer<float> dry (block);
        process (p, block);
        EXPECT_TRUE (sameSamples (block, dry));
    }
}

TEST (EngineFrame, PreparedCutFiltersStayBelowNyquist)
{
    // Top settings at the lowest rate, and OFF (0 Hz) low-cuts: every starting cutoff lies
    // within 10 Hz .. 0.45 x the sample rate.
    for (float lowCut : { 0.0f, 20000.0f })
    {
        MorvVeltraneAudioProcessor p;
        setParameterValue (p, ParamIDs::lowCutFreq, lowCut);
        setParameterValue (p, ParamIDs::outputHpf, lowCut);
        setParameterValue (p, ParamIDs::highCutFreq, 20000.0f);
        setParameterValue (p, ParamIDs::outputLpf, 20000.0f);
        prepareProcessor (p, 22050.0, 64);

        auto& e = p.getEngine();
        // All four cut filter banks are checked, with two filters each for stereo. The upper bound
        // at 22.05 kHz is 0.45 × 22050 = 9922.5 Hz.
        for (auto* filters : { &e.inputStage.lowCutFilters, &e.inputStage.highCutFilters,
                               &e.outputStage.outputHpfFilters, &e.outputStage.outputLpfFilters })
        {
            ASSERT_EQ (filters->size(), 2u);
            for (auto& f : *filters)
            {
                EXPECT_LE (f.getCutoffFrequency(), 0.45f * 22050.0f);
                EXPECT_GE (f.getCutoffFrequency(), 10.0f);
            }
        }
    }
}
