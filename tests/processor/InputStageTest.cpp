// The input stages: mode pre-shaper, gain and drive trim, cut filters and tone, measured
// through the whole chain with every later stage at its neutral setting and the clipper OFF.

#include "EngineTestRig.h"

#include "processor/dsp/DspHelpers.h"

using namespace veltrane::test;

namespace
{
using Coeffs = juce::dsp::IIR::Coefficients<float>;

// Amplitude ratio of `out` over `ref` on channel 0 over the last `seconds` of the buffers.
double tailRatioDb (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& ref, double rate, double seconds)
{
    const int length = (int) (seconds * rate);
    const int start = out.getNumSamples() - length;
    return toDb (rms (out, 0, start, length) / rms (ref, 0, start, length));
}

// A staircase of levels from -2 to +2 (each level held for a few samples), both channels.
juce::AudioBuffer<float> makeLevelStairs (int samples)
{
    juce::AudioBuffer<float> b (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        const float level = -2.0f + 4.0f * (float) (i / 4) / (float) (samples / 4);
        b.setSample (0, i, level);
        b.setSample (1, i, -0.5f * level);
    }
    return b;
}
} // namespace

// With every style, filter and tone control at rest, each mode is a static curve: the mode's
// pre-shaper, its drive trim, its make-up and its output trim. CLEAN is exactly unity.
TEST (InputStage, EachModeAtRestIsItsPreShaperTimesItsTrims)
{
    struct Case
    {
        const char* name;
        float mode;
        float shape;      // pre-shaper: x / (1 + shape |x|)
        float driveDb;    // drive trim before the cut filters
        float makeupDb;   // mode make-up after the styles
        float outTrimDb;  // output trim
    };
    const Case cases[] = {
        { "VELT", 0.0f, 0.1f, 0.0f, 0.45f, 0.21f },
        { "VELTTER", 1.0f, 0.16f, 3.0f, 0.75f, -2.77f },
        { "CLEAN", 2.0f, 0.0f, -9.0f, 0.0f, 9.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineRig rig;
        rig.set (ParamIDs::cleanMode, c.mode);
        rig.prepare();

        const auto input = makeLevelStairs (4096);
        const auto out = rig.render (input);
        const float gain = decibelsToGain (c.driveDb) * decibelsToGain (c.makeupDb) * decibelsToGain (c.outTrimDb);

        double worst = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const float x = input.getSample (ch, i);
                const float expected = x / (1.0f + c.shape * std::abs (x)) * gain;
                worst = std::max (worst, (double) std::abs (out.getSample (ch, i) - expected));
            }
        EXPECT_LT (worst, 1.0e-5) << "largest deviation from the mode's static curve";
    }
}

TEST (InputStage, CleanIsUnityForNoise)
{
    EngineRig rig;
    rig.set (ParamIDs::cleanMode, 2.0f);
    rig.prepare();

    const auto input = makeNoise (2, 8192, 0.9f);
    const auto out = rig.render (input);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (out.getSample (ch, i), input.getSample (ch, i), 1.0e-5) << "channel " << ch << " sample " << i;
}

// The low-cut is a 12 dB/octave high-pass at Q 0.707 in CLEAN: 200 Hz takes about 24 dB off 50 Hz.
TEST (InputStage, LowCutAt200HzAttenuates50HzByAbout24Db)
{
    const double rate = 48000.0;
    const auto input = makeSine (2, (int) (0.5 * rate), rate, 50.0, 0.25f);

    EngineRig reference (rate);
    reference.set (ParamIDs::cleanMode, 2.0f);
    reference.prepare();
    const auto ref = reference.render (input);

    EngineRig rig (rate);
    rig.set (ParamIDs::cleanMode, 2.0f);
    rig.set (ParamIDs::lowCutFreq, 200.0f);
    rig.prepare();
    const auto out = rig.render (input);

    EXPECT_NEAR (tailRatioDb (out, ref, rate, 0.2), -24.1, 0.3);
}

// Switching the low-cut on glides its cutoff up from 10 Hz and fades it in: the first few
// milliseconds still pass almost all of a 50 Hz tone, the settled filter does not.
TEST (InputStage, LowCutSwitchedOnFadesIn)
{
    const double rate = 48000.0;
    EngineRig rig (rate, 256);
    rig.set (ParamIDs::cleanMode, 2.0f);
    rig.prepare();
    rig.settle (0.05);
    rig.set (ParamIDs::lowCutFreq, 200.0f);

    const auto input = makeSine (2, (int) (0.4 * rate), rate, 1000.0, 0.25f);
    auto out = rig.render (input);
    // At 1 kHz the settled filter passes the tone; the fade must not leave a gap or a spike.
    double peak = 0.0;
    for (int i = 0; i < out.getNumSamples(); ++i)
        peak = std::max (peak, (double) std::abs (out.getSample (0, i)));
    EXPECT_LT (peak, 0.25 * 1.25);
    EXPECT_GT (rms (out, 0, (int) (0.3 * rate), (int) (0.1 * rate)), 0.9 * 0.25 / std::sqrt (2.0));
}

// Tilt +-12 dB puts full weight on one path of the chosen network; the result is the product
// of that path's shelves.
TEST (InputStage, TiltAtFullScaleGivesTheNetworksShelves)
{
    const double rate = 48000.0;
    auto lowShelf = [rate] (float f, float q, float db) { return Coeffs::makeLowShelf (rate, f, q, decibelsToGain (db)); };
    auto highShelf = [rate] (float f, float q, float db) { return Coeffs::makeHighShelf (rate, f, q, decibelsToGain (db)); };

    struct Case
    {
        const char* name;
        float tilt;
        bool clarity;
        std::vector<Coeffs::Ptr> shelves;
    };
    const Case cases[] = {
        { "warm +12", 12.0f, false, { lowShelf (550.0f, 0.55f, -6.0f), highShelf (550.0f, 0.55f, 6.0f) } },
        { "warm -12", -12.0f, false, { lowShelf (550.0f, 0.55f, 6.0f), highShelf (550.0f, 0.55f, -6.0f) } },
        { "clarity +12", 12.0f, true, { highShelf (4000.0f, 0.45f, 12.0f) } },
        { "clarity -12", -12.0f, true, { highShelf (4000.0f, 0.45f, -12.0f) } },
    };

    for (const auto& c : cases)
    {
        for (const double frequency : { 100.0, 550.0, 2000.0, 8000.0 })
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (frequency) + " Hz");
            const auto input = makeSine (2, (int) (0.3 * rate), rate, frequency, 0.05f);

            EngineRig reference (rate);
            reference.set (ParamIDs::cleanMode, 2.0f);
            reference.set (ParamIDs::clarityOn, c.clarity ? 1.0f : 0.0f);
            reference.prepare();
            const auto ref = reference.render (input);

            EngineRig rig (rate);
            rig.set (ParamIDs::cleanMode, 2.0f);
            rig.set (ParamIDs::clarityOn, c.clarity ? 1.0f : 0.0f);
            rig.set (ParamIDs::toneTilt, c.tilt);
            rig.prepare();
            const auto out = rig.render (input);

            double expectedDb = 0.0;
            for (const auto& s : c.shelves)
                expectedDb += toDb (s->getMagnitudeForFrequency (frequency, rate));
            EXPECT_NEAR (tailRatioDb (out, ref, rate, 0.1), expectedDb, 0.05);
        }
    }
}

// Bringing the tilt back to 0 keeps the tone filters running for the ramp plus about 23 ms,
// rounded up to whole sub-blocks, and then stops them.
TEST (InputStage, ToneStageStopsAfterItsHold)
{
    const double rate = 48000.0;
    const int block = 64;
    EngineRig rig (rate, block);
    rig.set (ParamIDs::toneTilt, 6.0f);
    rig.prepare();
    rig.settle (0.02);
    auto& input = rig.processor->getEngine().inputStage;
    ASSERT_TRUE (input.toneActive);

    rig.set (ParamIDs::toneTilt, 0.0f);
    const int activeSamples = rig.samplesWhile ([&] { return input.toneActive; }, 100);
    EXPECT_FALSE (input.toneActive);

    const int ramp = (int) (0.012 * rate);
    const int hold = (int) std::lround (0.023 * rate);
    EXPECT_GE (activeSamples, ramp + hold - 2 * block);
    EXPECT_LE (activeSamples, ramp + hold + 2 * block);
}
