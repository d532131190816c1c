// The saturation styles, the depth shelf and the make-up, measured through the whole chain.
// Styles whose filters come from the coefficient builder are measured only after the builder
// has published the bundle for the settings under test.

#include "EngineTestRig.h"

#include "processor/dsp/DspHelpers.h"
#include "processor/dsp/FastMath.h"

#include <cstring>
#include <limits>

using namespace veltrane::test;

namespace
{
using Coeffs = juce::dsp::IIR::Coefficients<float>;
constexpr float cleanInputTrim = 0.354813f; // decibelsToGain (-9): CLEAN's drive trim

float cleanOutputTrim() { return decibelsToGain (9.0f); }

struct StyleCase
{
    const char* id;
    const char* name;
};

const StyleCase allStyles[] = {
    { ParamIDs::fetMix, "FET" },   { ParamIDs::tubeMix, "TUBE" }, { ParamIDs::tapeMix, "TAPE" },
    { ParamIDs::sslMix, "PUNCH" }, { ParamIDs::ureiMix, "VELT" }, { ParamIDs::neveMix, "WARMTH" },
};

// Runs `model` over every sample of `input` (both channels, one filter state per channel) and
// compares it with `out`; returns the largest absolute difference.
double worstDeviation (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& out,
                       const std::function<float (int channel, float x)>& model)
{
    double worst = 0.0;
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            worst = std::max (worst, (double) std::abs (out.getSample (ch, i) - model (ch, input.getSample (ch, i))));
    return worst;
}
} // namespace

// Once a style's amount is back at 0 and its hold has run out, the chain is bit for bit the
// chain that never had the style on.
TEST (SaturationStyles, StyleAtZeroAfterItsHoldIsBitTransparent)
{
    const double rate = 48000.0;
    for (const float mode : { 0.0f, 1.0f, 2.0f })
        for (const auto& style : allStyles)
        {
            SCOPED_TRACE (juce::String (style.name) + " in mode " + juce::String (mode));

            EngineRig reference (rate, 256);
            reference.set (ParamIDs::cleanMode, mode);
            reference.prepare();

            EngineRig rig (rate, 256);
            rig.set (ParamIDs::cleanMode, mode);
            rig.set (style.id, 100.0f);
            rig.prepare();

            auto warmUp = makeNoise (2, (int) (0.1 * rate), 0.5f, 1);
            const auto refWarm = reference.render (warmUp);
            const auto outWarm = rig.render (warmUp);
            double difference = 0.0;
            for (int i = 0; i < warmUp.getNumSamples(); ++i)
                difference = std::max (difference, (double) std::abs (refWarm.getSample (0, i) - outWarm.getSample (0, i)));
            EXPECT_GT (difference, 1.0e-3) << "the style at 100 should change the sound";

            rig.set (style.id, 0.0f);
            const auto release = makeNoise (2, (int) (0.3 * rate), 0.5f, 2);
            reference.render (release);
            rig.render (release);

            const auto probe = makeNoise (2, (int) (0.1 * rate), 0.5f, 3);
            const auto ref = reference.render (probe);
            const auto out = rig.render (probe);
            int mismatches = 0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < probe.getNumSamples(); ++i)
                    if (ref.getSample (ch, i) != out.getSample (ch, i))
                        ++mismatches;
            EXPECT_EQ (mismatches, 0);
        }
}

// PUNCH at 100 drives its polynomial far past its fold for a large input: tanh of a very
// negative argument for positive input, so the output is the inverted compensation gain.
TEST (SaturationStyles, PunchAtFullMapsLargeDcToItsCompensationLevel)
{
    for (const float dc : { 10.0f, -10.0f })
    {
        SCOPED_TRACE (dc);
        EngineRig rig;
        rig.set (ParamIDs::cleanMode, 2.0f);
        rig.set (ParamIDs::sslMix, 100.0f);
        rig.prepareWithBundle();

        juce::AudioBuffer<float> input (2, 9600);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (input.getWritePointer (ch), dc, input.getNumSamples());
        const auto out = rig.render (input);

        // z = 4 p with p = dc x trim; tanh (z - 0.333 z^3 + 0.01 z^2) is -sign (dc).
        const float expected = -std::copysign (1.0f, dc) * decibelsToGain (-2.5f) * cleanOutputTrim();
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (out.getSample (ch, out.getNumSamples() - 1), expected, 1.0e-4);
        EXPECT_GE (rig.processor->getEngine().getInstalledBundleCount(), 1);
    }
}

// TUBE at 100 in CLEAN: the 1.5 kHz +4 dB pre-filter of the builder's bundle, tanh with a
// drive of 11 and the -7 dB compensation; no dry part.
TEST (SaturationStyles, TubeAtFullFollowsItsFormulaWithTheDesignedPreFilter)
{
    const double rate = 48000.0;
    EngineRig rig (rate);
    rig.set (ParamIDs::cleanMode, 2.0f);
    rig.set (ParamIDs::tubeMix, 100.0f);
    rig.prepareWithBundle();

    const auto input = makeNoise (2, 4096, 0.3f);
    const auto out = rig.render (input);
    const auto* bundle = rig.processor->getEngine().getInstalledBundle();
    ASSERT_NE (bundle, nullptr);
    EXPECT_FLOAT_EQ (bundle->designedFrom.tubeAmount, 1.0f);

    juce::dsp::IIR::Filter<float> pre[2];
    for (auto& f : pre)
        f.coefficients = Coeffs::makePeakFilter (rate, 1500.0f, 0.707f, decibelsToGain (4.0f));
    const float comp = decibelsToGain (-7.0f);
    EXPECT_LT (worstDeviation (input, out, [&] (int ch, float x)
                               {
                                   const float p = pre[ch].processSample (x * cleanInputTrim);
                                   return comp * fastTanh (p * 11.0f) * cleanOutputTrim();
                               }),
               2.0e-5);
}

// WARMTH at 100 in CLEAN works at 70 %: the builder designs its filters for 0.7 and the
// shaper blends 30 % of the pre-filtered signal back.
TEST (SaturationStyles, WarmthAtFullInCleanUsesSeventyPercent)
{
    const double rate = 48000.0;
    EngineRig rig (rate);
    rig.set (ParamIDs::cleanMode, 2.0f);
    rig.set (ParamIDs::neveMix, 100.0f);
    rig.prepareWithBundle();

    const auto input = makeNoise (2, 4096, 0.3f);
    const auto out = rig.render (input);
    const auto* bundle = rig.processor->getEngine().getInstalledBundle();
    ASSERT_NE (bundle, nullptr);
    EXPECT_NEAR (bundle->designedFrom.warmthAmount, 0.7f, 1.0e-6f);

    juce::dsp::IIR::Filter<float> pre[2], post[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        pre[ch].coefficients = Coeffs::makePeakFilter (rate, 12000.0f, 1.4f, decibelsToGain (-3.0f * 0.7f));
        post[ch].coefficients = Coeffs::makePeakFilter (rate, 35.0f, 0.6f, decibelsToGain (2.0f));
    }
    const float comp = decibelsToGain (-5.0f);
    const float w = 0.7f;
    EXPECT_LT (worstDeviation (input, out, [&] (int ch, float x)
                               {
                                   const float p = pre[ch].processSample (x * cleanInputTrim);
                                   const float z = (6.0f * w + 1.0f) * p;
                                   const float t = fastTanh (z + 0.3f * z * z - 0.1f * z * z * z);
                                   return post[ch].processSample (comp * t * w + (1.0f - w) * p) * cleanOutputTrim();
                               }),
               2.0e-5);
}

// VELT at 100 clamps its input to +-1 and drives a polynomial with 7; no dry part.
TEST (SaturationStyles, VeltAtFullFollowsItsFormula)
{
    EngineRig rig;
    rig.set (ParamIDs::cleanMode, 2.0f);
    rig.set (ParamIDs::ureiMix, 100.0f);
    rig.prepare();

    const auto input = makeNoise (2, 4096, 4.0f); // reaches the clamp after the -9 dB trim
    const auto out = rig.render (input);
    const float comp = decibelsToGain (-6.0f);
    EXPECT_LT (worstDeviation (input, out, [&] (int, float x)
                               {
                                   const float z = 7.0f * juce::jlimit (-1.0f, 1.0f, x * cleanInputTrim);
                                   const float t = fastTanh (z + 0.2f * z * z - 0.6f * z * z * z + 0.4f * z * z * z * z * z);
                                   return comp * 1.1220185f * t * cleanOutputTrim();
                               }),
               2.0e-5);
}

// The FET's CLEAN gain computer: an envelope at -8 dB (after the x10) is 12 dB over the -20 dB
// threshold, so at 4:1 it asks for -9 dB. A steady level brings the envelope exactly there.
TEST (SaturationStyles, FetCleanGainComputerCompressesFourToOne)
{
    const double rate = 48000.0;
    EngineRig rig (rate);
    rig.set (ParamIDs::cleanMode, 2.0f);
    rig.set (ParamIDs::fetMix, 100.0f);
    rig.prepare();

    juce::AudioBuffer<float> input (2, (int) (0.3 * rate));
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (input.getWritePointer (ch), decibelsToGain (-8.0f) / 10.0f / cleanInputTrim,
                                           input.getNumSamples());
    const auto out = rig.render (input);
    ASSERT_TRUE (allFiniteAndNormal (out));

    const auto& fet = rig.processor->getEngine().fetStyle;
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (toDb (fet.fetEnvelope[(size_t) ch]), -8.0, 0.01);
        EXPECT_NEAR (toDb (fet.fetGainTo[(size_t) ch]), -9.0, 0.02);
        EXPECT_NEAR (toDb (fet.fetSmoothedGain[(size_t) ch]), -9.0, 0.02);
    }
}

// The depth shelf is designed from the depth at the start of the first sub-block after a
// prepare: a second prepare at the same rate gives the same output as a fresh instance.
TEST (SaturationStyles, DepthShelfIsInPlaceFromTheFirstSubBlockAfterARePrepare)
{
    const double rate = 48000.0;
    const auto input = makeSine (2, 2048, rate, 50.0, 0.2f);

    EngineRig fresh (rate);
    fresh.set (ParamIDs::cleanMode, 2.0f);
    fresh.set (ParamIDs::depthGain, 6.0f);
    fresh.prepare();
    const auto expected = fresh.render (input);

    EngineRig rig (rate);
    rig.set (ParamIDs::cleanMode, 2.0f);
    rig.prepare();
    rig.settle (0.05);
    rig.set (ParamIDs::depthGain, 6.0f);
    rig.prepare();
    const auto out = rig.render (input);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (ch, i), expected.getSample (ch, i)) << "sample " << i;

    // And the shelf lifts 50 Hz by what a 90 Hz +6 dB low shelf gives there (about 5.4 dB).
    const auto longInput = makeSine (2, (int) (0.5 * rate), rate, 50.0, 0.2f);
    EngineRig flat (rate);
    flat.set (ParamIDs::cleanMode, 2.0f);
    flat.prepare();
    const auto ref = flat.render (longInput);
    const auto lifted = fresh.render (longInput);
    const int tail = (int) (0.2 * rate);
    const double liftDb = toDb (rms (lifted, 0, longInput.getNumSamples() - tail, tail) / rms (ref, 0, longInput.getNumSamples() - tail, tail));
    const double shelfDb = toDb (Coeffs::makeLowShelf (rate, 90.0f, 0.707f, decibelsToGain (6.0f))->getMagnitudeForFrequency (50.0, rate));
    EXPECT_NEAR (liftDb, shelfDb, 0.05);
    EXPECT_GT (liftDb, 5.0);
}

// No setting at any rate gives unstable filters: every style at 100 with the tone and cut
// filters at their extremes stays finite and free of denormals, at the lowest and highest rates.
TEST (SaturationStyles, EveryStyleAtFullStaysFiniteAtEveryRate)
{
    for (const double rate : { 22050.0, 44100.0, 192000.0 })
        for (const float mode : { 0.0f, 1.0f, 2.0f })
            for (const float tilt : { -12.0f, 12.0f })
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, mode " + juce::String (mode) + ", tilt " + juce::String (tilt));
                EngineRig rig (rate, 512);
                rig.set (ParamIDs::cleanMode, mode);
                rig.set (ParamIDs::toneTilt, tilt);
                rig.set (ParamIDs::depthGain, 24.0f);
                rig.set (ParamIDs::inputGain, 24.0f);
                rig.set (ParamIDs::lowCutFreq, 20000.0f);
                rig.set (ParamIDs::highCutFreq, 19000.0f);
                for (const auto& style : allStyles)
                    rig.set (style.id, 100.0f);
                rig.prepareWithBundle();

                auto input = makeNoise (2, (int) (0.1 * rate), 1.0f);
                const auto out = rig.render (input);
                EXPECT_TRUE (allFiniteAndNormal (out));
                EXPECT_GT (rms (out, 0, 0, out.getNumSamples()), 1.0e-4);
                EXPECT_GE (rig.processor->getEngine().getInstalledBundleCount(), 1);
            }
}

// The shapers' tanh stays within 2e-7 of the C library's over the whole float range; the
// reference models above use it so that filter round-off does not blur their comparison.
TEST (SaturationStyles, FastTanhMatchesTheLibrary)
{
    double worst = 0.0;
    for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += 331)
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        for (const float v : { x, -x })
            worst = std::max (worst, std::abs ((double) fastTanh (v) - (double) std::tanh (v)));
    }
    EXPECT_LT (worst, 2.0e-7);
    EXPECT_EQ (fastTanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (fastTanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_TRUE (std::isnan (fastTanh (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
}

// Absurdly hot input with every style at 100 and +24 dB of input gain stays finite in every
// mode, up to the largest finite floats (the wet path's input is limited and the shapers'
// polynomials are kept from overflowing).
TEST (SaturationStyles, HugeInputStaysFinite)
{
    for (const float level : { 1.0e3f, 1.0e15f, 1.0e30f, std::numeric_limits<float>::max() / 2.0f })
        for (const float mode : { 0.0f, 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (level) + ", mode " + juce::String (mode));
            EngineRig rig;
            rig.set (ParamIDs::cleanMode, mode);
            rig.set (ParamIDs::inputGain, 24.0f);
            for (const auto& style : allStyles)
                rig.set (style.id, 100.0f);
            rig.prepareWithBundle();

            const auto out = rig.render (makeNoise (2, 4800, level));
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << "channel " << ch << " sample " << i;
        }
}
