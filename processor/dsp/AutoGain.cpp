#include "processor/dsp/AutoGain.h"

#include "processor/dsp/CompilerHints.h"

#include <cmath>
#include <limits>

namespace
{
// A level (never negative) as the followers take it. A NaN or an infinity counts as silence: a
// sample that is not a number, from a failing plug-in before this one, carries no level to
// match. A finite level above maxLevel (+60 dBFS, a thousand times full scale, far above any real
// signal) counts as maxLevel, so one absurd sample such as 1e30 moves the followers no more than
// a +60 dBFS sample does and settles as quickly; taken at face value, its energy would keep the
// dry follower above the wet one, and the gain at its ceiling, for seconds. Both comparisons are
// false for a NaN, and both select, so the level pass stays vectorised.
inline float safeLevel (float v) noexcept
{
    return v <= AutoGain::maxLevel ? v : (v <= std::numeric_limits<float>::max() ? AutoGain::maxLevel : 0.0f);
}

inline float clampFloat (float v, float lo, float hi) noexcept
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The follower levels of n samples: the larger magnitude of the two dry channels, and of the
// two wet channels with the output gain divided out (a mono block passes its channel twice).
void measureLevels (const float* dryL, const float* dryR, const float* wetL, const float* wetR,
                    const RampBlock& outputGain, int n, float* dryLevel, float* wetLevel) noexcept
{
    for (int i = 0; i < n; ++i)
        dryLevel[i] = safeLevel (juce::jmax (std::abs (dryL[i]), std::abs (dryR[i])));

    if (! outputGain.isRamping)
    {
        const float o = juce::jmax (outputGain.constant, 1.0e-6f);
        for (int i = 0; i < n; ++i)
            wetLevel[i] = safeLevel (juce::jmax (std::abs (wetL[i]), std::abs (wetR[i])) / o);
        return;
    }
    const float* gain = outputGain.values;
    for (int i = 0; i < n; ++i)
        wetLevel[i] = safeLevel (juce::jmax (std::abs (wetL[i]), std::abs (wetR[i])) / juce::jmax (gain[i], 1.0e-6f));
}

// Energy shown in dB: 20 log10 (sqrt (max (E, 0)) + 1e-9), at least -100.
double energyToDb (float energy) noexcept
{
    const double sum = std::sqrt ((double) juce::jmax (energy, 0.0f)) + 1.0e-9;
    if (! (sum > 0.0))
        return -100.0;
    return juce::jmax (-100.0, 20.0 * std::log10 (sum));
}

inline double quantise (double v, double step) noexcept
{
    return std::round (v / step) * step;
}
} // namespace

void AutoGain::prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot& params, int maxBlockSize)
{
    sampleRate = (float) processSpec.sampleRate;
    const float fs = sampleRate;

    constants.energyRise = onePoleCoefficient (6.0f, fs);
    constants.energyFall = onePoleCoefficient (100.0f, fs);
    constants.peakRise = onePoleCoefficient (1.5f, fs);
    constants.peakFall = onePoleCoefficient (80.0f, fs);
    constants.gateSmoothing = onePoleIncrement (20.0f, fs);
    constants.gainFalling = onePoleIncrement (22.0f, fs);
    constants.gainRising = onePoleIncrement (34.0f, fs);
    constants.gainHeld = onePoleIncrement (4.0f, fs);
    constants.limitFalling = onePoleIncrement (12.0f, fs);
    constants.limitRising = onePoleIncrement (120.0f, fs);
    constants.gainMin = decibelsToGain (-24.0f);
    constants.gainMax = decibelsToGain (24.0f);
    constants.gateOpenLevel = decibelsToGain (-72.0f);
    constants.gateCloseLevel = decibelsToGain (-78.0f);
    constants.peakMargin = decibelsToGain (3.0f);

    agDryEnergy = 0.0f;
    agWetEnergy = 0.0f;
    agGateOpen = false;
    agGateSmooth = 0.0f;
    agTargetGain = 1.0f;
    agCurrentGain = 1.0;
    agDryPeak = 0.0f;
    agWetPeak = 0.0f;
    agPeakLimit = 1.0;
    agGainBuffer.assign ((size_t) juce::jmax (1, maxBlockSize), 1.0f);
    agLevelScratch.assign (8 * agGainBuffer.size(), 0.0f);
    agFastHold = 0;
    agFingerprintHold = 0;
    agLastFingerprint = std::numeric_limits<double>::quiet_NaN();
    agLastInputGainDb = params[kInputGain];
    agLastAutoGainOn = params.isOn (kAutoGainOn);

    publish();
}

double AutoGain::settingsFingerprint (const ParameterSnapshot& p) noexcept
{
    double f = 0.0;
    f += 1.7 * quantise (p[kToneTilt], 0.1);
    f += 1.0 * quantise (p[kInputGain], 0.1);
    f += 1.9 * quantise (p[kDepthGain], 0.1);
    f += 0.01 * quantise (sanitiseLowCutValue (p[kLowCutFreq]), 10.0);
    f += 0.02 * quantise (sanitiseHighCutValue (p[kHighCutFreq]), 10.0);
    f += 0.03 * quantise (sanitiseLowCutValue (p[kOutputHpf]), 10.0);
    f += 0.04 * quantise (sanitiseHighCutValue (p[kOutputLpf]), 10.0);
    f += 0.05 * quantise (p[kTubeMix], 0.5);
    f += 0.06 * quantise (p[kTapeMix], 0.5);
    f += 0.07 * quantise (p[kFetMix], 0.5);
    f += 0.08 * quantise (p[kSslMix], 0.5);
    f += 0.09 * quantise (p[kUreiMix], 0.5);
    f += 0.1 * quantise (p[kNeveMix], 0.5);
    f += p.isOn (kClarityOn) ? 13.0 : 0.0;
    f += 11.0 * p.clipMode();
    return f;
}

void AutoGain::beginSubBlock (const ChainContext& ctx) noexcept
{
    const auto& p = *ctx.params;
    const float fs = ctx.sampleRate;

    // A move of the input gain speeds the gain up for 90 ms.
    const float inputGain = p[kInputGain];
    const bool moved = std::abs (inputGain - agLastInputGainDb) >= 0.05f;
    agLastInputGainDb = inputGain;
    if (moved)
        agFastHold = juce::jmax (agFastHold, (int) (0.09f * fs));

    // Any other setting that changes the level speeds it up for 45 ms; while that hold runs,
    // further changes neither restart nor extend it (unless the input gain moved).
    const double fingerprint = settingsFingerprint (p);
    const bool changed = ! std::isfinite (agLastFingerprint) || std::abs (fingerprint - agLastFingerprint) > 1.0e-6;
    const bool on = p.isOn (kAutoGainOn);
    const bool toggled = on != agLastAutoGainOn;
    agLastAutoGainOn = on;

    if ((changed || toggled) && (moved || agFingerprintHold <= 0))
    {
        agLastFingerprint = fingerprint;
        const int hold = (int) (0.045f * fs);
        agFastHold = juce::jmax (agFastHold, hold);
        agFingerprintHold = juce::jmax (agFingerprintHold, hold);
    }
}

AutoGain::StepState AutoGain::loadState() const noexcept
{
    return { agDryEnergy, agWetEnergy, agGateOpen, agGateSmooth, agTargetGain,
             agCurrentGain, agDryPeak, agWetPeak, agPeakLimit };
}

void AutoGain::storeState (const StepState& s) noexcept
{
    agDryEnergy = s.dryEnergy;
    agWetEnergy = s.wetEnergy;
    agGateOpen = s.gateOpen;
    agGateSmooth = s.gateSmooth;
    agTargetGain = s.targetGain;
    agCurrentGain = s.currentGain;
    agDryPeak = s.dryPeak;
    agWetPeak = s.wetPeak;
    agPeakLimit = s.peakLimit;
}

// The update itself, in two halves that process() runs as two passes over the sub-block: the
// first (steps 1 to 6) follows the levels and does not depend on the applied gain, the second
// (steps 7 to 10) moves the applied gain and the peak limit. Each pass then carries only short
// dependency chains from one sample to the next, so the processor can overlap more samples.
// Both work on a local copy of the state: the loops store through float pointers, which could
// alias the members, so with the members the compiler would reload and store every state value
// on every sample.

// Steps 1 to 6, from the levels d and w (already passed through safeLevel) and their squares.
// Returns whether the gain is active (auto gain on and the gate open).
forcedinline bool AutoGain::followLevels (StepState& s, const Constants& k, const AutoGainStepContext& ctx,
                                          float d, float w, float dSquared, float wSquared) noexcept
{
    // 1. Mean-square followers, fast up and slow down.
    auto follow = [] (float& state, float v, float rise, float fall)
    {
        state = (state - v) * (v > state ? rise : fall) + v;
    };
    follow (s.dryEnergy, dSquared, k.energyRise, k.energyFall);
    follow (s.wetEnergy, wSquared, k.energyRise, k.energyFall);

    // 2. Gate with hysteresis: closes below -78 dB, opens above -72 dB.
    if (s.gateOpen)
    {
        if (s.dryEnergy < ctx.closeLevelSquared || s.wetEnergy < ctx.closeLevelSquared)
            s.gateOpen = false;
    }
    else if (s.dryEnergy > ctx.openLevelSquared && s.wetEnergy > ctx.openLevelSquared)
    {
        s.gateOpen = true;
    }

    // 3. Gate weight.
    const bool active = ctx.autoGainOn && s.gateOpen;
    s.gateSmooth += ((active ? 1.0f : 0.0f) - s.gateSmooth) * k.gateSmoothing;

    // 4. and 5. The gain that brings the wet energy to the dry energy, weighted by the gate.
    float ratio = 1.0f;
    if (s.dryEnergy > ctx.epsilon && s.wetEnergy > ctx.epsilon)
        ratio = std::sqrt ((ctx.epsilon + s.dryEnergy) / (ctx.epsilon + s.wetEnergy));
    s.targetGain = clampFloat (1.0f + (clampFloat (ratio, k.gainMin, k.gainMax) - 1.0f) * s.gateSmooth,
                               k.gainMin, k.gainMax);

    // 6. Peak followers.
    follow (s.dryPeak, d, k.peakRise, k.peakFall);
    follow (s.wetPeak, w, k.peakRise, k.peakFall);
    return active;
}

// Steps 7 to 10, from what the first half gave for the same sample. `fastHold` is whether a
// fast-adaptation hold runs (it stays the same over a sub-block). Returns the sample's gain.
forcedinline float AutoGain::followGain (StepState& s, const Constants& k, const AutoGainStepContext& ctx,
                                         bool fastHold, bool active, float targetGain, float dryPeak,
                                         float wetPeak) noexcept
{
    // 7. The applied gain follows the target; faster while a hold runs.
    const float rate = fastHold ? k.gainHeld : (s.currentGain > (double) targetGain ? k.gainFalling : k.gainRising);
    s.currentGain += ((double) targetGain - s.currentGain) * (double) rate;
    const auto gain = (float) s.currentGain;

    // 8. A boost may not lift the wet peaks more than 3 dB above the dry peaks, and the limit
    //    never takes the total below the range.
    float limit = 1.0f;
    const float boostedWetPeak = gain * wetPeak + ctx.epsilon;
    const float allowedPeak = k.peakMargin * dryPeak + ctx.epsilon;
    if (active && gain > 1.0f && boostedWetPeak > allowedPeak)
    {
        const float r = allowedPeak / boostedWetPeak;
        const float q = clampFloat (k.gainMin / gain, 0.0f, 1.0f);
        limit = q > r ? q : juce::jmin (1.0f, r);
    }

    // 9. The limit moves quickly down and slowly back up.
    s.peakLimit += ((double) limit - s.peakLimit) * (double) (s.peakLimit > (double) limit ? k.limitFalling : k.limitRising);

    // 10. The gain of this sample, with the +0.5 dB bonus while auto gain is on.
    return clampFloat ((float) s.peakLimit * gain * (ctx.autoGainOn ? ctx.bonus : 1.0f), k.gainMin, k.gainMax);
}

void AutoGain::autoGainSampleStep (const AutoGainStepContext& ctx, float d, float w, int index) noexcept
{
    d = safeLevel (d);
    w = safeLevel (w);
    auto s = loadState();
    const bool active = followLevels (s, constants, ctx, d, w, d * d, w * w);
    agGainBuffer[(size_t) index] = followGain (s, constants, ctx, agFastHold > 0, active, s.targetGain, s.dryPeak, s.wetPeak);
    storeState (s);
}

bool AutoGain::needsToRun (bool autoGainOn) const noexcept
{
    return autoGainOn || std::abs (agCurrentGain - 1.0) > 1.0e-5 || std::abs (agPeakLimit - 1.0) > 1.0e-5;
}

VELTRANE_STAGE_ENTRY void AutoGain::process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    veltrane::runWithWidestVectors ([&] { processBody (ctx, block); });
}

VELTRANE_ALWAYS_INLINE void AutoGain::processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    const int n = juce::jmin (ctx.numSamples, (int) agGainBuffer.size());
    const bool on = ctx.params->isOn (kAutoGainOn);

    if (needsToRun (on) && n > 0)
    {
        const AutoGainStepContext step { *this, on, 1.0e-12f, 1.0592537f,
                                         constants.gateCloseLevel * constants.gateCloseLevel,
                                         constants.gateOpenLevel * constants.gateOpenLevel };
        const auto& outputGain = ctx.ramps->outputGainRamp;
        const auto& dry = *ctx.dryBuffer;
        const int numChannels = juce::jmin (ctx.numChannels, 2);

        // First the levels of every sample (no sample depends on another here, so this runs in
        // vector registers), then the serial update, then the gains onto the samples.
        const size_t stride = agGainBuffer.size();
        float* const dryLevel = agLevelScratch.data();
        float* const wetLevel = dryLevel + stride;
        float* const drySquared = wetLevel + stride;
        float* const wetSquared = drySquared + stride;
        float* const targets = wetSquared + stride;
        float* const dryPeaks = targets + stride;
        float* const wetPeaks = dryPeaks + stride;
        float* const activeFlags = wetPeaks + stride;
        if (numChannels == 2)
            measureLevels (dry.getReadPointer (0), dry.getReadPointer (1), block.getReadPointer (0),
                           block.getReadPointer (1), outputGain, n, dryLevel, wetLevel);
        else if (numChannels == 1)
            measureLevels (dry.getReadPointer (0), dry.getReadPointer (0), block.getReadPointer (0),
                           block.getReadPointer (0), outputGain, n, dryLevel, wetLevel);
        for (int i = 0; i < n; ++i)
        {
            drySquared[i] = dryLevel[i] * dryLevel[i];
            wetSquared[i] = wetLevel[i] * wetLevel[i];
        }

        const Constants k = constants;
        const bool fastHold = agFastHold > 0;
        float* const gains = agGainBuffer.data();
        auto s = loadState();
        if (numChannels > 0)
        {
            for (int i = 0; i < n; ++i)
            {
                const bool active = followLevels (s, k, step, dryLevel[i], wetLevel[i], drySquared[i], wetSquared[i]);
                targets[i] = s.targetGain;
                dryPeaks[i] = s.dryPeak;
                wetPeaks[i] = s.wetPeak;
                activeFlags[i] = active ? 1.0f : 0.0f;
            }
            for (int i = 0; i < n; ++i)
                gains[i] = followGain (s, k, step, fastHold, activeFlags[i] != 0.0f, targets[i], dryPeaks[i], wetPeaks[i]);
        }

        for (int c = 0; c < numChannels; ++c)
        {
            float* wet = block.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                wet[i] *= gains[i];
        }

        storeState (s);
        publish();
    }

    agFastHold = juce::jmax (0, agFastHold - ctx.numSamples);
    agFingerprintHold = juce::jmax (0, agFingerprintHold - ctx.numSamples);
}

void AutoGain::publish() noexcept
{
    published.currentGain.store ((float) agCurrentGain, std::memory_order_relaxed);
    published.targetGain.store (agTargetGain, std::memory_order_relaxed);
    published.gateSmooth.store (agGateSmooth, std::memory_order_relaxed);
    published.gateOpen.store (agGateOpen, std::memory_order_relaxed);
    published.peakLimit.store ((float) agPeakLimit, std::memory_order_relaxed);
    published.dryEnergy.store (agDryEnergy, std::memory_order_relaxed);
    published.wetEnergy.store (agWetEnergy, std::memory_order_relaxed);
}

juce::String AutoGain::getAutoGainDebugText() const
{
    auto load = [] (const std::atomic<float>& v) { return (double) v.load (std::memory_order_relaxed); };

    juce::String text;
    text << "AG dbg\n";
    text << "rms cur/tgt " << juce::String (load (published.currentGain), 3) << " / "
         << juce::String (load (published.targetGain), 3) << "\n";
    text << "gate " << juce::String (load (published.gateSmooth), 3)
         << (published.gateOpen.load (std::memory_order_relaxed) ? " open\n" : " closed\n");
    text << "peak factor " << juce::String (load (published.peakLimit), 3) << "\n";
    text << "dry/wet env " << juce::String (energyToDb (published.dryEnergy.load (std::memory_order_relaxed)), 1)
         << " / " << juce::String (energyToDb (published.wetEnergy.load (std::memory_order_relaxed)), 1) << " dB";
    return text;
}
