// The TAPE style: hysteresis, detector, drifting bias and the stereo cross-feed. TAPE's bias
// walk is seeded randomly per instance, so two instances are compared with TAPE at 0 or by
// statistics only.

#include "EngineTestRig.h"

#include "processor/dsp/DspHelpers.h"

using namespace veltrane::test;

// An amount that never reached 0.15 % does not engage the style: the output is bit for bit that
// of the chain with TAPE at 0.
TEST (TapeStyle, TinyAmountFromSilenceNeverEngages)
{
    EngineRig reference;
    reference.prepare();
    EngineRig rig;
    rig.prepare();
    rig.set (ParamIDs::tapeMix, 0.1f);

    const auto input = makeNoise (2, 24000, 0.5f);
    const auto ref = reference.render (input);
    const auto out = rig.render (input);
    EXPECT_FALSE (rig.processor->getEngine().tapeStage.tapeActive);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (ch, i), ref.getSample (ch, i)) << "sample " << i;
}

// Back at 0 the style lets go about 30 ms later (whole sub-blocks), and its held amount then
// ramps to 0.
TEST (TapeStyle, HysteresisReleasesAboutThirtyMillisecondsAfterTheAmountFell)
{
    const double rate = 48000.0;
    const int block = 64;
    EngineRig rig (rate, block);
    rig.set (ParamIDs::tapeMix, 50.0f);
    rig.prepare();
    rig.settle (0.05);
    auto& tape = rig.processor->getEngine().tapeStage;
    ASSERT_TRUE (tape.tapeActive);

    rig.set (ParamIDs::tapeMix, 0.0f);
    const int engagedSamples = rig.samplesWhile ([&] { return tape.tapeActive; }, 200);
    const int hold = (int) std::lround (0.03 * rate);
    EXPECT_FALSE (tape.tapeActive);
    EXPECT_GE (engagedSamples, hold);
    EXPECT_LE (engagedSamples, hold + 2 * block);
    EXPECT_FLOAT_EQ (rig.processor->getEngine().ramps.tapeHeldRamp.getTargetValue(), 0.0f);

    rig.settle (0.06);
    EXPECT_FLOAT_EQ (rig.processor->getEngine().ramps.tapeHeldRamp.getCurrentValue(), 0.0f);
}

// At 50 % the threshold is -26 dB, so a detector level of -6 dB is 20 dB over it and the 4:1
// reduction is 15 dB.
TEST (TapeStyle, DetectorReductionFollowsThresholdAndRatio)
{
    const double rate = 48000.0;
    EngineRig rig (rate);
    rig.set (ParamIDs::cleanMode, 2.0f);
    rig.set (ParamIDs::tapeMix, 50.0f);
    rig.prepare();

    // The detector sees the signal after CLEAN's -9 dB trim: aim for a 0.5 peak there.
    const auto input = makeSine (2, (int) (0.5 * rate), rate, 1000.0, 0.5f / decibelsToGain (-9.0f));
    const auto out = rig.render (input);
    ASSERT_TRUE (allFiniteAndNormal (out));
    EXPECT_NEAR (rig.processor->getEngine().tapeStage.tapeReductionDb, 15.0f, 0.5f);
}

// The detector listens to the average of the two channels, or to the one channel of a mono
// instance; it runs before the saturation, so it is deterministic.
TEST (TapeStyle, DetectorListensToTheChannelAverage)
{
    const double rate = 48000.0;
    const auto monoInput = makeSine (1, 9600, rate, 200.0, 0.5f);

    struct Case
    {
        const char* name;
        int channels;
        float rightSign; // right channel = sign x left (stereo only)
        bool silentDetector;
    };
    const Case cases[] = { { "mono", 1, 0.0f, false }, { "stereo, same", 2, 1.0f, false }, { "stereo, opposite", 2, -1.0f, true } };

    float monoEnvelope = 0.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineRig rig (rate, 512, c.channels);
        rig.set (ParamIDs::tapeMix, 100.0f);
        rig.prepareWithBundle();

        juce::AudioBuffer<float> input (c.channels, monoInput.getNumSamples());
        input.copyFrom (0, 0, monoInput, 0, 0, monoInput.getNumSamples());
        if (c.channels == 2)
        {
            input.copyFrom (1, 0, monoInput, 0, 0, monoInput.getNumSamples());
            input.applyGain (1, 0, input.getNumSamples(), c.rightSign);
        }
        rig.render (input);

        const auto& tape = rig.processor->getEngine().tapeStage;
        if (c.channels == 1)
            monoEnvelope = tape.tapeDetectorEnvelope;
        if (c.silentDetector)
        {
            EXPECT_EQ (tape.tapeDetectorEnvelope, 0.0f);
            EXPECT_EQ (tape.tapeReductionDb, 0.0f);
        }
        else
        {
            EXPECT_EQ (tape.tapeDetectorEnvelope, monoEnvelope);
            EXPECT_GT (tape.tapeReductionDb, 10.0f);
        }
    }
}

// With two channels each side receives 0.1 % of the other once TAPE is fully engaged, and
// nothing while TAPE is at 0.
TEST (TapeStyle, StereoCrossFeedFollowsTheHeldAmount)
{
    const double rate = 48000.0;
    for (const float amount : { 100.0f, 0.0f })
    {
        SCOPED_TRACE (amount);
        EngineRig rig (rate, 512, 2);
        rig.set (ParamIDs::tapeMix, amount);
        rig.prepareWithBundle();

        // Left only: the right output is the cross-fed share of the left (its own path
        // carries only the bias walk, around 1e-10).
        juce::AudioBuffer<float> input (2, 9600);
        input.clear();
        input.copyFrom (0, 0, makeNoise (1, 9600, 0.5f), 0, 0, 9600);
        const auto out = rig.render (input);
        ASSERT_TRUE (allFiniteAndNormal (out));

        const float share = amount > 0.0f ? 0.001f : 0.0f;
        double worst = 0.0;
        for (int i = 0; i < out.getNumSamples(); ++i)
            worst = std::max (worst, (double) std::abs (out.getSample (1, i) - share * out.getSample (0, i)));
        EXPECT_LT (worst, 1.0e-7);
        EXPECT_GT (rms (out, 0, 0, out.getNumSamples()), 0.05);
    }
}

// Each instance draws its own bias walk; the walk is far too slow to change the level, so two
// instances sound the same in the statistics.
TEST (TapeStyle, BiasWalkIsPerInstanceAndLeavesTheLevelAlone)
{
    const double rate = 48000.0;
    EngineRig a (rate, 128), b (rate, 128);
    for (auto* rig : { &a, &b })
    {
        rig->set (ParamIDs::tapeMix, 100.0f);
        rig->prepareWithBundle();
    }

    const auto input = makeNoise (2, (int) (0.25 * rate), 0.5f);
    const auto outA = a.render (input);
    const auto outB = b.render (input);

    const auto& tapeA = a.processor->getEngine().tapeStage;
    const auto& tapeB = b.processor->getEngine().tapeStage;
    const int steps = input.getNumSamples() / 128;
    EXPECT_NE (tapeA.tapeWalk, tapeB.tapeWalk);
    EXPECT_LE (std::abs (tapeA.tapeWalk), 0.0025f * (float) steps + 1.0e-6f);
    EXPECT_NE (tapeA.tapeWalkSmoothed, 0.0f);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (toDb (rms (outA, ch, 0, outA.getNumSamples()) / rms (outB, ch, 0, outB.getNumSamples())), 0.0, 0.01);
}
