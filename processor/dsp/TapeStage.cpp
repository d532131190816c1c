#include "processor/dsp/TapeStage.h"

#include "processor/dsp/FastTanh.h"

#include <cmath>

namespace
{
constexpr float engageThreshold = 0.0015f;  // the style engages once the amount exceeds 0.15 %
constexpr float releaseThreshold = 0.0007f; // and lets go below 0.07 %

// Detector level in dB, limited to -160 dB below.
inline float tapeLevelDb (float envelope) noexcept
{
    const float level = envelope > 0.0f ? 20.0f * std::log10 (envelope) : -160.0f;
    return level < -160.0f ? -160.0f : level;
}
} // namespace

void TapeStage::prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& params)
{
    for (auto* filters : { &preEmphasisFilters, &tapeHighPassFilters, &deEmphasisFilters, &presenceShelves,
                           &midPeakFilters, &hfLossShelves, &headBumpFilters, &tapeBodyPeaks })
        prepareIirFilters (*filters, spec);

    const auto sr = spec.sampleRate;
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

    const auto channels = (size_t) spec.numChannels;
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

void TapeStage::process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    const auto& r = *ctx.ramps;
    const int n = ctx.numSamples;
    const int numChannels = ctx.numChannels;
    if (n <= 0 || numChannels <= 0)
        return;

    // With the style disengaged and the held amount settled at 0 the compression line has no
    // effect; only the detector keeps following the signal.
    if (! active && ! r.tapeHeldRamp.isRamping && r.tapeHeldRamp.constant == 0.0f)
    {
        const auto* left = block.getReadPointer (0);
        const auto* right = numChannels == 2 ? block.getReadPointer (1) : nullptr;
        const auto& aX = r.tapeAmountRamp;
        float envelope = tapeDetectorEnvelope;
        float reduction = tapeReductionDb;

        for (int i = 0; i < n; ++i)
        {
            const float input = right != nullptr ? (left[i] + right[i]) * 0.5f : left[i];
            const float y = std::abs (tapeDetectorHighPass.processSample (input));

            if (y > envelope)
                envelope = (1.0f - detectorAttack) * y + detectorAttack * envelope;
            else
            {
                const float q = juce::jlimit (0.0f, 1.0f, (reduction - 1.0f) / 5.0f);
                const float c = detectorReleaseFast + (3.0f - 2.0f * q) * q * q * (detectorReleaseSlow - detectorReleaseFast);
                envelope = (1.0f - c) * y + c * envelope;
            }

            const float level = tapeLevelDb (envelope);
            const float threshold = -12.0f - 28.0f * aX[i];
            reduction = level > threshold ? juce::jlimit (0.0f, 60.0f, 0.75f * (level - threshold)) : 0.0f;
        }

        tapeDetectorEnvelope = envelope;
        tapeReductionDb = reduction;
        return;
    }

    processEngaged (ctx, block);
}

void TapeStage::processEngaged (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    const auto& r = *ctx.ramps;
    const int n = ctx.numSamples;
    const int numChannels = juce::jmin (ctx.numChannels, 2);
    const auto& aX = r.tapeAmountRamp;
    const auto& held = r.tapeHeldRamp;
    const auto& wV = r.veltWeightRamp;
    const auto& wL = r.veltterWeightRamp;
    const auto& wC = r.cleanWeightRamp;

    float* channels[2] = { block.getWritePointer (0), numChannels == 2 ? block.getWritePointer (1) : nullptr };

    const float drive = blockDrive;
    const float makeupDb = blockMakeupDb;
    const float knee = blockKnee;
    const float walk = tapeWalkSmoothed;
    const float bias = 0.0005f * walk;
    const float wobble = 1.0f + 0.002f * walk;

    float envelope = tapeDetectorEnvelope;
    float reduction = tapeReductionDb;

    // Drive, blend and compensation of the saturation; constant over the sub-block unless the
    // amount or the VELTTER weight moves.
    struct Shape
    {
        float W = 0.0f, P = 0.0f, B = 0.0f, A = 1.0f;
    } shape;
    auto computeShape = [&shape, drive] (float amount, float veltterWeight)
    {
        const float f = 1.0f + 0.15f * veltterWeight;
        shape.W = juce::jlimit (0.0f, 1.2f, drive * f);                                  // saturation drive
        shape.P = shape.W * std::sqrt (shape.W);
        shape.B = juce::jlimit (0.0f, 1.2f, tapeDriveFromAmount (amount) * 1.2f * f);    // saturation blend
        shape.A = decibelsToGain (-6.5f * amount);                                        // output compensation
    };
    const bool shapeMoves = aX.isRamping || wL.isRamping;
    if (active && ! shapeMoves)
        computeShape (aX.constant, wL.constant);

    for (int i = 0; i < n; ++i)
    {
        const float amount = aX[i];
        const float e = held[i];

        if (active && shapeMoves)
            computeShape (amount, wL[i]);
        const float W = shape.W, P = shape.P, B = shape.B, A = shape.A;

        // Detector on the channel average, after FET and TUBE.
        const float input = numChannels == 2 ? (channels[0][i] + channels[1][i]) * 0.5f : channels[0][i];
        const float y = std::abs (tapeDetectorHighPass.processSample (input));

        if (y > envelope)
            envelope = (1.0f - detectorAttack) * y + detectorAttack * envelope;
        else
        {
            // The release slows from 50 ms to 200 ms as the reduction grows from 1 dB to 6 dB.
            const float q = juce::jlimit (0.0f, 1.0f, (reduction - 1.0f) / 5.0f);
            const float c = detectorReleaseFast + (3.0f - 2.0f * q) * q * q * (detectorReleaseSlow - detectorReleaseFast);
            envelope = (1.0f - c) * y + c * envelope;
        }

        const float level = tapeLevelDb (envelope);
        const float threshold = -12.0f - 28.0f * amount;
        const float h = level > threshold ? juce::jlimit (0.0f, 60.0f, 0.75f * (level - threshold)) : 0.0f;
        reduction = h;

        // 4:1 above the threshold, half of it made up again (at most M dB).
        const float G = decibelsToGain (-h) * decibelsToGain (juce::jmin (makeupDb, h / 2.0f));
        const float compressionWeight = 0.4f * wV[i] + 0.7f * wL[i] + 0.23f * wC[i];

        for (int c = 0; c < numChannels; ++c)
        {
            const auto ch = (size_t) c;
            float* x = channels[c];
            const float in = x[i];
            const float xG = in * G;
            const float xc = in + (xG - knee * (xG * xG * xG) - in) * compressionWeight * e;

            if (! active)
            {
                x[i] = xc;
                continue;
            }

            const float pre = preEmphasisFilters[ch].processSample (xc);
            float z = std::abs (pre) > 0.25f ? pre - 0.006f * pre * pre * pre : pre;
            z = (4.0f * W + 1.0f) * z + bias;

            // Asymmetric: the negative half is driven less.
            float s = z > 0.0f ? fastTanh (z) : fastTanh (0.8f * z);

            const float p = tapeHighPassFilters[ch].processSample (s);
            const float o = juce::jlimit (0.0f, 0.15f, wobble * 0.1f * W);
            s = s - 0.04f * o * (p * p * p);

            // HF loss grows with the level of the saturated signal.
            float& env = tapeHfEnvelope[ch];
            const float level2 = std::abs (s);
            env += (level2 - env) * (level2 > env ? hfRise : hfFall);
            const float loss = env > 0.3f ? juce::jlimit (0.0f, 0.08f, (env - 0.3f) * 0.3f * P) : 0.0f;

            const float m = B * s + (1.0f - B) * pre;

            float g = deEmphasisFilters[ch].processSample (m);
            g = presenceShelves[ch].processSample (g);
            g = midPeakFilters[ch].processSample (g);
            g = hfLossShelves[ch].processSample (g);
            g = headBumpFilters[ch].processSample (g);

            const float b = tapeBodyPeaks[ch].processSample (g);
            g = g + (b - g) * amount;

            const float t = 3200.0f * loss;
            const int idx = juce::jlimit (0, 255, (int) t);
            const float coefficient = tapeHfLossTable[(size_t) idx]
                                      + (tapeHfLossTable[(size_t) idx + 1] - tapeHfLossTable[(size_t) idx]) * (t - (float) idx);
            float& lp = tapeLowpassState[ch];
            lp += (g - lp) * coefficient;

            const float out = ((1.0f - loss) * g + loss * lp) * A;
            x[i] = xc + (out - xc) * e;
        }
    }

    tapeDetectorEnvelope = envelope;
    tapeReductionDb = reduction;
}

void TapeStage::crossFeed (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    if (ctx.numChannels != 2)
        return;

    const auto& held = ctx.ramps->tapeHeldRamp;
    if (! held.isRamping && held.constant == 0.0f)
        return; // L + 0 x R is L

    auto* left = block.getWritePointer (0);
    auto* right = block.getWritePointer (1);
    for (int i = 0; i < ctx.numSamples; ++i)
    {
        const float k2 = 0.001f * held[i];
        const float l = left[i];
        const float r = right[i];
        left[i] = l + k2 * r;
        right[i] = r + k2 * l;
    }
}
