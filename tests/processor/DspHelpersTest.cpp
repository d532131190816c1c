/*
 * Tests the DSP helpers the engine builds on: a dB-to-gain lookup table with linear interpolation
 * and clamping, the amount curve and the tape drive derived from it, one-pole smoothing constants,
 * LinearRamp expansion into per-block RampBlock views, and coefficient bundle design. Bundles are
 * checked for stability at every rate and for gains that follow the request. The last test pins
 * EngineRamps::expand, which steps ramps in groups, against per-sample getNextValue calls.
 */
#include "processor/dsp/CoeffBundleDesign.h"
#include "processor/dsp/DspHelpers.h"
#include "processor/dsp/EngineRamps.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (DspHelpers, DecibelsToGainTableEndsAndInterpolation)
{
    const auto& table = decibelToGainTable();
    // The table spans −60 to +60 dB in 0.01 dB steps: entry i is −60 + 0.01·i dB, so 0 dB is entry
    // 6000 and +60 dB is entry 12000.
    EXPECT_EQ (table.front(), 0.001f);
    EXPECT_EQ (table[6000], 1.0f);
    EXPECT_EQ (table.back(), 1000.0f);

    struct Case { float dB; float gain; float tolerance; };
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0f },           // exact, not interpolated
        { -60.0f, 0.001f, 0.0f },
        { -75.0f, 0.001f, 0.0f },       // below the table
        { -1.0e9f, 0.001f, 0.0f },
        { 60.0f, 1000.0f, 0.0f },
        { 80.0f, 1000.0f, 0.0f },       // above the table
        { -6.0f, 0.501187f, 1.0e-6f },
        { 6.0f, 1.995262f, 1.0e-5f },
        { -20.0f, 0.1f, 1.0e-6f },
        { 59.995f, 999.4245f, 0.01f },  // between the last two entries
    };
    for (const auto& c : cases)
        EXPECT_NEAR (decibelsToGain (c.dB), c.gain, c.tolerance) << c.dB << " dB";

    // Half-way between two entries gives the mean of the two (linear interpolation).
    const float between = decibelsToGain (-6.005f);
    // −6.005 dB lies halfway between entry 5399 (−6.01 dB) and entry 5400 (−6.00 dB), so the
    // result is the mean of the two.
    EXPECT_NEAR (between, 0.5f * (table[5399] + table[5400]), 2.0e-6f);

    // Entries are rounded to six decimals.
    EXPECT_EQ (table[1], (float) (std::round (std::pow (10.0, -59.99 / 20.0) * 1.0e6) / 1.0e6));
}

TEST (DspHelpers, AmountCurveAndTapeDrive)
{
    struct Case { float x; float curve; float drive; };
    // The cases fit a curve of slope 0.5 up to the knee at 0.5 and slope 1.5 after it (0.75 → 0.25
    // + 0.375). Drive fits 1.6 × curve, capped at 1: 0.625 × 1.6 = 1.0, and 1.0 × 1.6 is held at
    // 1.
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f },
        { 0.25f, 0.125f, 0.2f },
        { 0.5f, 0.25f, 0.4f },
        { 0.75f, 0.625f, 1.0f },
        { 1.0f, 1.0f, 1.0f },   // drive is clamped at 1
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (amountCurve (c.x), c.curve) << c.x;
        EXPECT_FLOAT_EQ (tapeDriveFromAmount (c.x), c.drive) << c.x;
    }
    // Continuous at the knee.
    EXPECT_NEAR (amountCurve (0.4999999f), amountCurve (0.5f), 1.0e-6f);
}

TEST (DspHelpers, OnePoleConstants)
{
    const float fs = 48000.0f;
    // The first argument is in milliseconds: the coefficient is exp(−1 / (ms/1000 · fs)), so 1000
    // ms gives exp(−1/fs).
    EXPECT_FLOAT_EQ (onePoleCoefficient (1000.0f, fs), std::exp (-1.0f / fs));
    EXPECT_FLOAT_EQ (onePoleCoefficient (35.0f, fs), std::exp (-1.0f / (0.035f * fs)));
    // The increment is the complement of the coefficient, the share of the distance to the target
    // covered per sample.
    EXPECT_FLOAT_EQ (onePoleIncrement (35.0f, fs), 1.0f - std::exp (-1.0f / (0.035f * fs)));
}

TEST (DspHelpers, RampExpansionAndAdvance)
{
    LinearRamp ramp;
    // 1000 Hz × 0.01 s gives 10 steps, so a 0 → 1 ramp moves by 0.1 per sample.
    ramp.reset (1000.0, 0.01); // 10 steps
    ramp.setCurrentAndTargetValue (0.0f);
    std::vector<float> buffer (8);

    // Settled: a constant, no values.
    auto block = fillLinearRamp (8, ramp, buffer);
    // A settled ramp returns no value pointer; readers use `constant` instead.
    EXPECT_FALSE (block.isRamping);
    EXPECT_EQ (block.values, nullptr);
    EXPECT_EQ (block.constant, 0.0f);

    // Moving: successive values, then the rest of the ramp in the next call.
    ramp.setTargetValue (1.0f);
    block = fillLinearRamp (8, ramp, buffer);
    ASSERT_TRUE (block.isRamping);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (block[i], 0.1f * (float) (i + 1), 1.0e-6f);
    block = fillLinearRamp (4, ramp, buffer);
    ASSERT_TRUE (block.isRamping);
    EXPECT_FLOAT_EQ (block[1], 1.0f);
    EXPECT_FALSE (ramp.isSmoothing());

    // A ramp read as dB gives gains.
    LinearRamp db;
    db.reset (1000.0, 0.01);
    db.setCurrentAndTargetValue (-6.0f);
    // The dB variant converts through decibelsToGain, so a settled −6 dB ramp yields a constant
    // gain.
    block = fillDecibelRampAsGain (4, db, buffer);
    EXPECT_FALSE (block.isRamping);
    EXPECT_FLOAT_EQ (block.constant, decibelsToGain (-6.0f));

    // No count moves a ramp backwards.
    ramp.setTargetValue (0.0f);
    ramp.getNextValue();
    const float before = ramp.getCurrentValue();
    // Zero and negative counts leave the ramp untouched, mid-ramp included.
    advanceRamp (ramp, 0);
    advanceRamp (ramp, -1);
    EXPECT_EQ (ramp.getCurrentValue(), before);
    EXPECT_TRUE (ramp.isSmoothing());
}

namespace
{
// A biquad (or first-order) set is stable when both poles lie inside the unit circle.
bool isStable (const juce::dsp::IIR::Coefficients<float>& c)
{
    const auto& k = c.coefficients;
    // Five entries are a normalised biquad [b0, b1, b2, a1, a2], stable inside the triangle |a2| <
    // 1, |a1| < 1 + a2. Three entries are first-order [b0, b1, a1], stable when |a1| < 1.
    if (k.size() == 5)
    {
        const double a1 = k[3], a2 = k[4];
        return std::abs (a2) < 1.0 && std::abs (a1) < 1.0 + a2;
    }
    if (k.size() == 3)
        return std::abs ((double) k[2]) < 1.0;
    // Any other length counts as unstable, so a malformed set fails the test.
    return false;
}
} // namespace

TEST (DspHelpers, DesignedBundlesAreStableAtEveryRate)
{
    // At 22.05 kHz several fixed design frequencies lie above Nyquist unless they are limited.
    for (double fs : { 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (float a : { 0.0f, 0.5f, 1.0f })
        {
            const CoeffRequest request { (float) fs, tapeDriveFromAmount (a), a, a, a, a };
            const auto bundle = designCoeffBundle (request);
            ASSERT_NE (bundle, nullptr);
            EXPECT_EQ (bundle->sampleRate, fs);
            for (auto* set : { &bundle->punchPre, &bundle->tubePre, &bundle->headBump, &bundle->preEmphasis,
                               &bundle->deEmphasis, &bundle->tapeHighPass, &bundle->hfLossShelf,
                               &bundle->presenceShelf, &bundle->midPeak, &bundle->warmthPre, &bundle->warmthPost })
            {
                ASSERT_NE (*set, nullptr);
                EXPECT_TRUE (isStable (**set)) << "fs " << fs << " amount " << a << " entry "
                                                << (set - &bundle->punchPre);
            }
        }
}

TEST (DspHelpers, DesignFollowsTheRequest)
{
    const CoeffRequest flat { 48000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    const CoeffRequest full { 48000.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    auto a = designCoeffBundle (flat);
    auto b = designCoeffBundle (full);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    // At 0 dB the peaks are flat; at full amounts they are not.
    const double fs = 48000.0;
    // A zero-amount request yields unity gain at the tube peak's frequency.
    EXPECT_NEAR (a->tubePre->getMagnitudeForFrequency (1500.0, fs), 1.0, 1.0e-4);
    // At full amounts: +4 dB tube and punch peaks, −3 dB warmth at 12 kHz, a +2 dB mid peak, a +4
    // dB head bump at 50 Hz, about −4 dB high-frequency loss near 22 kHz, and near-zero gain at 20
    // Hz from the tape high-pass.
    EXPECT_NEAR (b->tubePre->getMagnitudeForFrequency (1500.0, fs), decibelsToGain (4.0f), 1.0e-3);
    EXPECT_NEAR (b->punchPre->getMagnitudeForFrequency (3500.0, fs), decibelsToGain (4.0f), 1.0e-3);
    EXPECT_NEAR (b->warmthPre->getMagnitudeForFrequency (12000.0, fs), decibelsToGain (-3.0f), 1.0e-3);
    EXPECT_NEAR (b->midPeak->getMagnitudeForFrequency (752.0, fs), decibelsToGain (2.0f), 1.0e-3);
    EXPECT_NEAR (b->headBump->getMagnitudeForFrequency (50.0, fs), decibelsToGain (4.0f), 1.0e-3);
    EXPECT_NEAR (b->hfLossShelf->getMagnitudeForFrequency (22000.0, fs), decibelsToGain (-4.0f), 0.02);
    EXPECT_NEAR (b->tapeHighPass->getMagnitudeForFrequency (20.0, fs), 0.0, 0.01);

    // The request travels with the bundle.
    EXPECT_EQ (b->designedFrom.tubeAmount, 1.0f);
    // A zero sample rate yields no bundle instead of one with meaningless coefficients.
    EXPECT_EQ (designCoeffBundle ({ 0.0f, 0, 0, 0, 0, 0 }), nullptr);
}

TEST (DspHelpers, GroupedRampExpansionMatchesStepByStepValues)
{
    // Moving ramps are stepped several at a time; each must still give exactly the values of
    // its own successive getNextValue calls, and dB ramps their gains.
    for (int numMoving : { 1, 4, 5, 27 })
    {
        EngineRamps ramps;
        ramps.reset (48000.0);
        ramps.resizeBuffers (64);
        LinearRamp* perSample[] = {
            &ramps.inputGainRamp, &ramps.driveTrimRamp, &ramps.lowCutFreqRamp, &ramps.lowCutOnRamp,
            &ramps.highCutFreqRamp, &ramps.highCutOnRamp, &ramps.tiltRamp, &ramps.clarityRamp,
            &ramps.veltWeightRamp, &ramps.veltterWeightRamp, &ramps.cleanWeightRamp, &ramps.fetAmountRamp,
            &ramps.tubeAmountRamp, &ramps.tapeAmountRamp, &ramps.tapeHeldRamp, &ramps.punchAmountRamp,
            &ramps.veltAmountRamp, &ramps.warmthAmountRamp, &ramps.modeMakeupRamp, &ramps.outputTrimRamp,
            &ramps.outputGainRamp, &ramps.outputHpfFreqRamp, &ramps.outputHpfOnRamp, &ramps.outputLpfFreqRamp,
            &ramps.outputLpfOnRamp, &ramps.globalMixRamp, &ramps.bypassRamp,
        };
        for (int k = 0; k < 27; ++k)
        {
            // Distinct start values and targets per ramp make any mix-up between ramps show up as
            // a wrong value.
            perSample[k]->setCurrentAndTargetValue (0.1f * (float) k);
            if (k < numMoving)
                perSample[k]->setTargetValue (0.1f * (float) k + 1.0f + 0.01f * (float) k);
        }

        // Copies taken before expand step one sample at a time and serve as the reference.
        std::vector<LinearRamp> reference;
        for (auto* r : perSample)
            reference.push_back (*r);

        RampBlocks blocks;
        ramps.expand (50, blocks);
        const RampBlock* views[] = {
            &blocks.inputGainRamp, &blocks.driveTrimRamp, &blocks.lowCutFreqRamp, &blocks.lowCutOnRamp,
            &blocks.highCutFreqRamp, &blocks.highCutOnRamp, &blocks.tiltRamp, &blocks.clarityRamp,
            &blocks.veltWeightRamp, &blocks.veltterWeightRamp, &blocks.cleanWeightRamp, &blocks.fetAmountRamp,
            &blocks.tubeAmountRamp, &blocks.tapeAmountRamp, &blocks.tapeHeldRamp, &blocks.punchAmountRamp,
            &blocks.veltAmountRamp, &blocks.warmthAmountRamp, &blocks.modeMakeupRamp, &blocks.outputTrimRamp,
            &blocks.outputGainRamp, &blocks.outputHpfFreqRamp, &blocks.outputHpfOnRamp, &blocks.outputLpfFreqRamp,
            &blocks.outputLpfOnRamp, &blocks.globalMixRamp, &blocks.bypassRamp,
        };
        for (int k = 0; k < 27; ++k)
        {
            // Entries 1, 18 and 19 (driveTrim, modeMakeup, outputTrim) are dB ramps whose blocks
            // hold gains.
            const bool dB = k == 1 || k == 18 || k == 19;
            EXPECT_EQ (views[k]->isRamping, k < numMoving) << k;
            for (int i = 0; i < 50; ++i)
            {
                const float v = reference[(size_t) k].getNextValue();
                // Exact equality, not a tolerance: grouped stepping must reproduce each per-sample
                // value bit for bit.
                ASSERT_EQ ((*views[k])[i], dB ? decibelsToGain (v) : v) << "ramp " << k << " sample " << i;
            }
            // After expand, every live ramp must sit exactly where 50 single steps leave it, so
            // the next block continues correctly.
            EXPECT_EQ (perSample[k]->getCurrentValue(), reference[(size_t) k].getCurrentValue()) << k;
        }
    }
}
