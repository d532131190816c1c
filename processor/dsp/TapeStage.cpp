#include "processor/dsp/TapeStage.h"

#include "processor/dsp/FastMath.h"
#include "processor/dsp/TapeDetectorLaw.h"
#include "processor/dsp/VectorPasses.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float engageThreshold = 0.0015f;  // the style engages once the amount exceeds 0.15 %
constexpr float releaseThreshold = 0.0007f; // and lets go below 0.07 %

// The level-dependent one-pole's coefficients from the 18 kHz .. 12 kHz table. The buffers
// are restrict so that the table reads can be vector gathers (nothing written aliases them).
VELTRANE_ALWAYS_INLINE void hfLossCoefficients (const float* __restrict table, const float* __restrict loss,
                                                float* __restrict coefficients, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float t = 3200.0f * loss[i];
        const int idx = std::clamp ((int) t, 0, 255);
        coefficients[i] = table[idx] + (table[idx + 1] - table[idx]) * (t - (float) idx);
    }
}

// The detector's one-pole: the attack coefficient while the input rises above the envelope,
// the release otherwise. Both steps are taken and one is picked without a branch (on program
// material the choice is no better than a coin toss for a branch predictor); picking the result
// rather than the coefficient keeps the pick off the path from one sample to the next.
VELTRANE_ALWAYS_INLINE float followEnvelope (float y, float envelope, float attack, float release) noexcept
{
    const float attacked = (1.0f - attack) * y + attack * envelope;
    const float released = (1.0f - release) * y + release * envelope;
    return selectIfGreater (y, envelope, attacked, released);
}
} // namespace

void TapeStage::prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot& params)
{
    for (auto* filters : { &preEmphasisFilters, &tapeHighPassFilters, &deEmphasisFilters, &presenceShelves,
                           &midPeakFilters, &hfLossShelves, &headBumpFilters, &tapeBodyPeaks })
        prepareBiquads (*filters, processSpec);

    const auto sr = processSpec.sampleRate;
    const auto fs = (float) sr;

    tapeDetectorHighPass.coefficients = IirCoefficients::makeHighPass (sr, limitDesignFrequency (90.0f, sr), 0.707f);
    tapeDetectorHighPass.reset();
    assignCoefficients (tapeBodyPeaks,
                        IirCoefficients::makePeakFilter (sr, limitDesignFrequency (80.0f, sr), 0.3f, decibelsToGain (6.0f)));

    for (int i = 0; i < hfLossTableSize; ++i)
    {
        const float f = 18000.0f - 6000.0f * (float) i / 256.0f;
        tapeHfLossTable[(size_t) i] = 1.0f - std::exp (-2.0f * juce::MathConstants<float>::pi * f / fs);
    }

    detectorAttack = onePoleCoefficient (4.0f, fs);
    detectorReleaseFast = onePoleCoefficient (50.0f, fs);
    detectorReleaseSlow = onePoleCoefficient (200.0f, fs);
    hfRise = onePoleIncrement (0.5f, fs);
    hfFall = onePoleIncrement (10.0f, fs);
    walkSmoothing = onePoleCoefficient (1000.0f, fs);
    hysteresisHold = juce::jmax (1, (int) std::lround (0.03f * fs));

    scratch.setSize (numScratchBuffers, (int) juce::jmax ((juce::uint32) 1, processSpec.maximumBlockSize), false, false, true);

    const auto channels = (size_t) processSpec.numChannels;
    tapeHfEnvelope.assign (channels, 0.0f);
    tapeLowpassState.assign (channels, 0.0f);
    tapeDetectorEnvelope = 0.0f;
    tapeReductionDb = 0.0f;
    tapeWalk = 0.0f;
    tapeWalkSmoothed = 0.0f;
    styleHold = 0;
    active = false;
    blockDrive = blockMakeupDb = blockKnee = 0.0f;

    const float v = params.amount (kTapeMix);
    tapeActive = v >= engageThreshold;
    tapeHoldCounter = tapeActive ? hysteresisHold : 0;
    initialHeld = v;
}

void TapeStage::installCoefficients (const CoeffBundle& bundle) noexcept
{
    assignCoefficients (preEmphasisFilters, bundle.preEmphasis);
    assignCoefficients (tapeHighPassFilters, bundle.tapeHighPass);
    assignCoefficients (deEmphasisFilters, bundle.deEmphasis);
    assignCoefficients (presenceShelves, bundle.presenceShelf);
    assignCoefficients (midPeakFilters, bundle.midPeak);
    assignCoefficients (hfLossShelves, bundle.hfLossShelf);
    assignCoefficients (headBumpFilters, bundle.headBump);
}

float TapeStage::updateHysteresis (const ParameterSnapshot& params, int numSamples) noexcept
{
    const float v = params.amount (kTapeMix);

    if (v >= engageThreshold)
    {
        tapeActive = true;
        tapeHoldCounter = hysteresisHold;
        return v;
    }

    if (v <= releaseThreshold)
    {
        if (tapeHoldCounter >= 1)
            tapeHoldCounter = juce::jmax (0, tapeHoldCounter - numSamples);
        else
            tapeActive = false;
        return tapeActive ? v : 0.0f;
    }

    if (tapeActive)
    {
        tapeHoldCounter = hysteresisHold;
        return v;
    }
    return 0.0f;
}

void TapeStage::beginSubBlock (const ChainContext& ctx) noexcept
{
    const auto& amount = ctx.ramps->tapeAmountRamp;
    const float rampEnd = lastRampValue (amount, ctx.numSamples);
    active = updateActivityHold (styleHold, ctx.params->amount (kTapeMix), rampEnd, ctx.numSamples,
                                 styleHoldLength (ctx.sampleRate));

    blockDrive = tapeDriveFromAmount (rampEnd);
    blockMakeupDb = 2.0f * blockDrive;
    blockKnee = 0.07f * blockDrive;
}

void TapeStage::stepRandomWalk (float) noexcept
{
    const float r = tapeRandom.nextFloat();
    tapeWalk = juce::jlimit (-1.0f, 1.0f, tapeWalk + (2.0f * r - 1.0f) * 0.0025f);
    // Smoothed once per sub-block with a per-sample coefficient: the bias wanders very slowly.
    tapeWalkSmoothed = (1.0f - walkSmoothing) * tapeWalk + walkSmoothing * tapeWalkSmoothed;
}

VELTRANE_STAGE_ENTRY void TapeStage::process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    veltrane::runWithWidestVectors ([&] { processBody (ctx, block); });
}

VELTRANE_ALWAYS_INLINE void TapeStage::processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    const auto& r = *ctx.ramps;
    const int n = juce::jmin (ctx.numSamples, scratch.getNumSamples());
    const int numChannels = juce::jmin (ctx.numChannels, 2, (int) preEmphasisFilters.size());
    if (n <= 0 || numChannels <= 0)
        return;

    const auto& aX = r.tapeAmountRamp;
    const auto& held = r.tapeHeldRamp;
    float* channels[2] = { block.getWritePointer (0), numChannels == 2 ? block.getWritePointer (1) : nullptr };

    // The work is done in passes over the sub-block: the detector depends only on this stage's
    // input and each channel's chain only on its own samples, so filtering whole sub-blocks
    // gives exactly the sample-by-sample result.

    // Detector input: the channel average after FET and TUBE, through the detector high-pass.
    float* detector = scratch.getWritePointer (detectorBuffer);
    if (numChannels == 2)
        for (int i = 0; i < n; ++i)
            detector[i] = (channels[0][i] + channels[1][i]) * 0.5f;
    else
        std::copy (channels[0], channels[0] + n, detector);
    biquadInPlace (tapeDetectorHighPass, detector, n);

    // With the style disengaged and the held amount settled at 0 the compression line has no
    // effect; only the detector keeps following the signal.
    const bool quiet = ! active && ! held.isRamping && held.constant == 0.0f;

    // An envelope this far under the (steady) threshold gives no reduction; the margin keeps
    // the shortcut clear of the logarithm's rounding at the threshold itself.
    const float quietEnvelope = std::pow (10.0f, tapeDetector::thresholdFor (aX.constant) / 20.0f) * 0.999f;

    float* gains = scratch.getWritePointer (gainBuffer);
    const float makeupDb = blockMakeupDb;
    float envelope = tapeDetectorEnvelope;
    float reduction = tapeReductionDb;

    auto reductionFor = [&aX, quietEnvelope] (float env, int i)
    {
        if (! (aX.isRamping || env > quietEnvelope))
            return 0.0f; // clearly below the threshold: the logarithm would give 0 as well
        return tapeDetector::reductionDbFor (tapeDetector::levelDb (env), tapeDetector::thresholdFor (aX[i]));
    };

    // The release slows from 50 ms to 200 ms as the reduction grows from 1 dB to 6 dB.
    const float attack = detectorAttack;
    const float releaseFast = detectorReleaseFast, releaseSlow = detectorReleaseSlow;

    if (! aX.isRamping)
    {
        // A steady threshold: the release each envelope gives comes from the table.
        if (! detectorRelease.isBuiltFor (aX.constant))
            detectorRelease.build (aX.constant);
        const float releaseSpan = releaseSlow - releaseFast;

        // Under the span the release is the fast one, as the table would give; a branch keeps
        // the table off the path from one sample to the next while the level stays low.
        const float spanStart = detectorRelease.spanStart();
        float release = tapeDetector::releaseFor (reduction, releaseFast, releaseSlow);
        for (int i = 0; i < n; ++i)
        {
            envelope = followEnvelope (std::abs (detector[i]), envelope, attack, release);
            detector[i] = envelope;
            if (envelope > spanStart)
                release = releaseFast + detectorRelease.shareAfter (envelope) * releaseSpan;
            else
                release = releaseFast;
        }
    }
    else
    {
        // A moving threshold: the reduction itself carries the release from one sample to the
        // next. Out of the window where the release moves, a stand-in of 0 or 60 dB gives
        // exactly the same release, so the logarithm (the slowest step) is only taken inside
        // it. The window is taken from the lowest and highest threshold in the sub-block, so it
        // holds for every sample; the margins keep it clear of rounding at its edges.
        float lowestAmount = aX.values[0], highestAmount = aX.values[0];
        for (int i = 1; i < n; ++i)
        {
            lowestAmount = std::min (lowestAmount, aX.values[i]);
            highestAmount = std::max (highestAmount, aX.values[i]);
        }
        // The threshold falls as the amount grows (float rounding keeps that order).
        const float fastBelow = std::pow (10.0f, (tapeDetector::thresholdFor (highestAmount) + 4.0f / 3.0f) / 20.0f) * 0.999f;
        const float slowAbove = std::pow (10.0f, (tapeDetector::thresholdFor (lowestAmount) + 8.0f) / 20.0f) * 1.001f;

        for (int i = 0; i < n; ++i)
        {
            const float release = tapeDetector::releaseFor (reduction, releaseFast, releaseSlow);
            envelope = followEnvelope (std::abs (detector[i]), envelope, attack, release);

            if (envelope <= fastBelow)
                reduction = 0.0f;
            else if (envelope >= slowAbove)
                reduction = 60.0f;
            else
                reduction = reductionFor (envelope, i);

            detector[i] = envelope;
        }
    }

    reduction = reductionFor (envelope, n - 1);

    tapeDetectorEnvelope = envelope;
    tapeReductionDb = reduction;

    if (quiet)
        return;

    // The reductions the compression needs, from every envelope's logarithm in one vector pass.
    float* levels = scratch.getWritePointer (levelBuffer);
    veltrane::libraryLog10s (detector, levels, n);
    withSampleReaders ([&] (auto amount)
                       {
                           for (int i = 0; i < n; ++i)
                           {
                               gains[i] = tapeDetector::reductionDbFor (tapeDetector::levelDb (detector[i], levels[i]),
                                                                         tapeDetector::thresholdFor (amount[i]));
                           }
                       },
                       aX);

    // 4:1 above the threshold, half of it made up again (at most M dB): the two gains from
    // the table in vector passes.
    for (int i = 0; i < n; ++i)
    {
        const float reductionDb = gains[i];
        const float halfReduction = reductionDb / 2.0f;
        levels[i] = halfReduction < makeupDb ? halfReduction : makeupDb;
        gains[i] = -reductionDb;
    }
    veltrane::decibelsToGains (gains, gains, n);
    veltrane::decibelsToGains (levels, levels, n);
    for (int i = 0; i < n; ++i)
        gains[i] = gains[i] * levels[i];

    // The compression line, on every channel whether the style is engaged or not.
    const auto& wV = r.veltWeightRamp;
    const auto& wL = r.veltterWeightRamp;
    const auto& wC = r.cleanWeightRamp;
    const float knee = blockKnee;
    for (int c = 0; c < numChannels; ++c)
    {
        float* x = channels[c];
        withSampleReaders ([&] (auto velt, auto veltter, auto clean, auto heldAmount)
                           {
                               for (int i = 0; i < n; ++i)
                               {
                                   const float in = x[i];
                                   const float xG = in * gains[i];
                                   x[i] = in + (xG - knee * (xG * xG * xG) - in) * (0.4f * velt[i] + 0.7f * veltter[i] + 0.23f * clean[i]) * heldAmount[i];
                               }
                           },
                           wV, wL, wC, held);
    }

    if (active)
    {
        if (numChannels == 2)
            processEngaged<2> (ctx, channels, n);
        else
            processEngaged<1> (ctx, channels, n);
    }
}

template <int numChannels>
void TapeStage::processEngaged (const ChainContext& ctx, float* const* channels, int n) noexcept
{
    const auto& r = *ctx.ramps;
    const auto& aX = r.tapeAmountRamp;
    const auto& wL = r.veltterWeightRamp;

    const float drive = blockDrive;

    // Drive W (and P = W^1.5), blend B and compensation A of the saturation: constant over
    // the sub-block unless the amount or the VELTTER weight moves; then one value per sample,
    // worked out in a pass of their own (no sample depends on another there).
    auto shapeW = [drive] (float veltterWeight) { return juce::jlimit (0.0f, 1.2f, drive * (1.0f + 0.15f * veltterWeight)); };
    auto shapeP = [] (float W) { return W * std::sqrt (W); };
    auto shapeB = [] (float amount, float veltterWeight)
    {
        // Above 1 it extrapolates.
        return juce::jlimit (0.0f, 1.2f, tapeDriveFromAmount (amount) * 1.2f * (1.0f + 0.15f * veltterWeight));
    };
    auto shapeA = [] (float amount) { return decibelsToGainSelect (-6.5f * amount); };

    if (! aX.isRamping && ! wL.isRamping)
    {
        const float W = shapeW (wL.constant);
        processEngagedWith<numChannels> (ctx, channels, n, SteadyValue { W }, SteadyValue { shapeP (W) },
                                         SteadyValue { shapeB (aX.constant, wL.constant) },
                                         SteadyValue { shapeA (aX.constant) });
        return;
    }

    float* W = scratch.getWritePointer (shapeWBuffer);
    float* P = scratch.getWritePointer (shapePBuffer);
    float* B = scratch.getWritePointer (shapeBBuffer);
    float* A = scratch.getWritePointer (shapeABuffer);
    withSampleReaders ([&] (auto amount, auto veltterWeight)
                       {
                           for (int i = 0; i < n; ++i)
                           {
                               W[i] = shapeW (veltterWeight[i]);
                               P[i] = shapeP (W[i]);
                               B[i] = shapeB (amount[i], veltterWeight[i]);
                               A[i] = -6.5f * amount[i]; // the compensation in dB, as gains below
                           }
                       },
                       aX, wL);
    veltrane::decibelsToGains (A, A, n);
    processEngagedWith<numChannels> (ctx, channels, n, SampleValues { W }, SampleValues { P }, SampleValues { B },
                                     SampleValues { A });
}

template <int numChannels, typename Drive, typename DrivePower, typename Blend, typename Compensation>
VELTRANE_ALWAYS_INLINE void TapeStage::processEngagedWith (const ChainContext& ctx, float* const* channels, int n, Drive W, DrivePower P,
                                    Blend B, Compensation A) noexcept
{
    const auto& r = *ctx.ramps;
    const auto& aX = r.tapeAmountRamp;
    const auto& held = r.tapeHeldRamp;

    const float walk = tapeWalkSmoothed;
    const float bias = 0.0005f * walk;
    const float wobble = 1.0f + 0.002f * walk;

    // Each channel's chain depends only on its own samples, so the channels share every
    // filter pass (their recurrences then overlap).
    float* pre[static_cast<std::size_t> (numChannels)];
    float* saturated[static_cast<std::size_t> (numChannels)];
    float* highPassed[static_cast<std::size_t> (numChannels)];
    float* tone[static_cast<std::size_t> (numChannels)];
    float* loss[static_cast<std::size_t> (numChannels)];
    float* body[static_cast<std::size_t> (numChannels)];
    Biquad* preEmphasis[static_cast<std::size_t> (numChannels)][1];
    Biquad* highPass[static_cast<std::size_t> (numChannels)][1];
    Biquad* toneNetwork[static_cast<std::size_t> (numChannels)][6];
    for (int c = 0; c < numChannels; ++c)
    {
        const auto ch = (size_t) c;
        pre[c] = channelScratch (c, preEmphasisBuffer);
        saturated[c] = channelScratch (c, saturatedBuffer);
        highPassed[c] = channelScratch (c, highPassBuffer);
        tone[c] = channelScratch (c, toneBuffer);
        loss[c] = channelScratch (c, lossBuffer);
        body[c] = channelScratch (c, bodyBuffer);
        preEmphasis[c][0] = &preEmphasisFilters[ch];
        highPass[c][0] = &tapeHighPassFilters[ch];
        // The tone network, in order, then the low body peak (on the tone network's output).
        toneNetwork[c][0] = &deEmphasisFilters[ch];
        toneNetwork[c][1] = &presenceShelves[ch];
        toneNetwork[c][2] = &midPeakFilters[ch];
        toneNetwork[c][3] = &hfLossShelves[ch];
        toneNetwork[c][4] = &headBumpFilters[ch];
        toneNetwork[c][5] = &tapeBodyPeaks[ch];
    }

    // The compressed signal xc through the pre-emphasis.
    for (int c = 0; c < numChannels; ++c)
        std::copy (channels[c], channels[c] + n, pre[c]);

    // Soft clip above 0.25, drive with the wandering bias, asymmetric tanh (the negative
    // half is driven less); a copy for the high-pass.
    auto saturate = [&] (int from, int to)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const float* in = pre[c];
            float* out = saturated[c];
            float* copy = highPassed[c];
            for (int i = from; i < to; ++i)
            {
                const float y = in[i];
                float z = std::abs (y) > 0.25f ? y - 0.006f * y * y * y : y;
                z = (4.0f * W[i] + 1.0f) * z + bias;
                out[i] = copy[i] = fastTanh (z > 0.0f ? z : 0.8f * z);
            }
        }
    };

    if constexpr (numChannels == 2)
    {
        // Pre-emphasis, saturation and high-pass in one pipelined pass (see biquadPairsAround).
        BiquadPair preFilters (*preEmphasis[0][0], *preEmphasis[1][0]);
        BiquadPair highPassFilters (*highPass[0][0], *highPass[1][0]);
        float* const preIO[2] = { pre[0], pre[1] };
        float* const highPassIO[2] = { highPassed[0], highPassed[1] };
        biquadPairsAround (preFilters, preIO, saturate, highPassFilters, highPassIO, n);
    }
    else
    {
        biquadCascade (preEmphasis, pre, pre, n);
        saturate (0, n);
        biquadCascade (highPass, highPassed, highPassed, n);
    }

    // High-frequency cubic trim (in place of the saturated samples) and the blend.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < n; ++i)
        {
            const float p = highPassed[c][i];
            const float o = juce::jlimit (0.0f, 0.15f, wobble * 0.1f * W[i]);
            const float s = saturated[c][i] - 0.04f * o * (p * p * p);
            saturated[c][i] = s;
            tone[c][i] = B[i] * s + (1.0f - B[i]) * pre[c][i];
        }

    // The HF-loss amount follows the trimmed level: the follower alone, both channels side by
    // side, then the amount from each envelope in a pass of its own.
    {
        float env[static_cast<std::size_t> (numChannels)];
        for (int c = 0; c < numChannels; ++c)
            env[c] = tapeHfEnvelope[(size_t) c];
        const float rise = hfRise, fall = hfFall;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < numChannels; ++c)
            {
                const float level = std::abs (saturated[c][i]);
                env[c] += (level - env[c]) * selectIfGreater (level, env[c], rise, fall);
                loss[c][i] = env[c];
            }
        for (int c = 0; c < numChannels; ++c)
            tapeHfEnvelope[(size_t) c] = env[c];
    }
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < n; ++i)
        {
            const float e = loss[c][i];
            loss[c][i] = e > 0.3f ? juce::jlimit (0.0f, 0.08f, (e - 0.3f) * 0.3f * P[i]) : 0.0f;
        }

    // The tone network in place, the body peak's output into its own buffer.
    biquadCascade (toneNetwork, tone, body, n);

    // The body peak blended in by the amount.
    withSampleReaders ([&] (auto amounts, auto heldAmounts) { blendBody<numChannels> (channels, n, tone, body, loss, A, amounts, heldAmounts); },
                       aX, held);
}

template <int numChannels, typename Compensation, typename Amount, typename Held>
void TapeStage::blendBody (float* const* channels, int n, float* const* tone, float* const* body, float* const* loss,
                           Compensation A, Amount aX, Held held) noexcept
{
    // The blend g (into the tone buffer) and the one-pole's coefficient (into the body buffer)
    // depend on nothing but their own sample, so they run as vector passes around the one-pole.
    const float* table = tapeHfLossTable.data();
    for (int c = 0; c < numChannels; ++c)
    {
        float* const toneOut = tone[c];
        float* const bodyOut = body[c];
        const float* const lossIn = loss[c];
        for (int i = 0; i < n; ++i)
            toneOut[i] = toneOut[i] + (bodyOut[i] - toneOut[i]) * aX[i];

        hfLossCoefficients (table, lossIn, bodyOut, n);
    }

    // The one-pole alone, both channels side by side; its output replaces the coefficients.
    {
        float lowpass[static_cast<std::size_t> (numChannels)];
        for (int c = 0; c < numChannels; ++c)
            lowpass[c] = tapeLowpassState[(size_t) c];
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < numChannels; ++c)
            {
                lowpass[c] += (tone[c][i] - lowpass[c]) * body[c][i];
                body[c][i] = lowpass[c];
            }
        for (int c = 0; c < numChannels; ++c)
            tapeLowpassState[(size_t) c] = lowpass[c];
    }

    for (int c = 0; c < numChannels; ++c)
    {
        float* x = channels[c];
        for (int i = 0; i < n; ++i)
        {
            const float nl = loss[c][i];
            const float g = tone[c][i];
            const float out = ((1.0f - nl) * g + nl * body[c][i]) * A[i];
            const float xc = x[i];
            x[i] = xc + (out - xc) * held[i];
        }
    }
}

VELTRANE_STAGE_ENTRY void TapeStage::crossFeed (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    if (ctx.numChannels != 2)
        return;

    const auto& held = ctx.ramps->tapeHeldRamp;
    if (! held.isRamping && held.constant == 0.0f)
        return; // L + 0 x R is L

    auto* left = block.getWritePointer (0);
    auto* right = block.getWritePointer (1);
    withSampleReaders ([&] (auto heldAmount)
                       {
                           for (int i = 0; i < ctx.numSamples; ++i)
                           {
                               const float k2 = 0.001f * heldAmount[i];
                               const float l = left[i];
                               const float r = right[i];
                               left[i] = l + k2 * r;
                               right[i] = r + k2 * l;
                           }
                       },
                       held);
}
