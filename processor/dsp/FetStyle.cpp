/*
 * FET-style saturation with a detector, a gain computer and a tanh shaper. prepare sizes the
 * scratch buffers, the DC blockers and the per-channel detector state. Then, once the ramps of a
 * sub-block are expanded, beginSubBlock picks the CLEAN or the coloured path and decides whether
 * the stage runs; process then takes that path or returns at once. The envelope, the gain segment
 * and the smoothed gain live in per-channel vectors, so they carry over from one sub-block to the
 * next. prepare must come first, and beginSubBlock must run before process in every sub-block.
 */
#include "processor/dsp/FetStyle.h"

#include "processor/dsp/FastMath.h"

#include <cmath>
#include <cstddef>
#include <type_traits>

namespace
{
// 10^(3/20): a +3 dB gain applied to the shaped signal on both paths.
constexpr float plusThreeDb = 1.4125376f;
// Turns 10^y into e^(ln10 * y), so the coloured path can use fastExp.
constexpr float ln10 = 2.302585093f;

// Detector level in dB, limited to -100 dB below.
inline float detectorLevelDb (float envelope) noexcept
{
    // The tiny offset keeps a zero envelope away from the log: 0 gives 20 * log10 (1e-12) = -240
    // dB, which the limit below then raises to -100. A NaN envelope fails the comparison and also
    // gives -100.
    const float sum = envelope + 1.0e-12f;
    const float level = sum > 0.0f ? 20.0f * fastLog10 (sum) : -100.0f;
    return level < -100.0f ? -100.0f : level;
}
} // namespace

void FetStyle::prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot&)
{
    // The scratch buffer gets at least one channel and one sample, even when the spec gives zero.
    tables.prepare ((int) processSpec.maximumBlockSize);
    prepareBiquads (fetDcBlockers, processSpec);
    // Per channel a shaped and a DC-blocked buffer (all shaped buffers first): the channels
    // share the DC blocker's pass.
    scratch.setSize (2 * (int) juce::jmax ((juce::uint32) 1, processSpec.numChannels),
                     (int) juce::jmax ((juce::uint32) 1, processSpec.maximumBlockSize), false, false, true);
    // A second-order 15 Hz high-pass with Q 0.707, at a design frequency limited for the sample
    // rate.
    assignCoefficients (fetDcBlockers,
                        IirCoefficients::makeHighPass (processSpec.sampleRate,
                                                       limitDesignFrequency (15.0f, processSpec.sampleRate),
                                                       0.707f));

    const auto channels = (size_t) processSpec.numChannels;
    // Gains start at unity. A countdown of 0 makes the first sample of CLEAN mode compute a fresh
    // gain target.
    fetEnvelope.assign (channels, 0.0f);
    fetGainFrom.assign (channels, 1.0f);
    fetGainTo.assign (channels, 1.0f);
    fetGainCountdown.assign (channels, 0);
    fetSmoothedGain.assign (channels, 1.0f);
    styleHold = 0;
    active = false;

    const auto fs = (float) processSpec.sampleRate;
    cleanAttack = onePoleCoefficient (1.0f, fs);
    release = onePoleCoefficient (35.0f, fs);
    cleanRelease = std::pow (release, 0.71428573f);
    cleanGainSmoothing = onePoleIncrement (2.0f, fs);
    fastAttack = onePoleCoefficient (0.1f, fs);
}

void FetStyle::beginSubBlock (const ChainContext& ctx) noexcept
{
    const auto& amountRamp = ctx.ramps->fetAmountRamp;
    const float amount = ctx.params->amount (kFetMix);
    // The amount at the end of the ramp, so a ramp rising from zero switches the stage on in the
    // same sub-block.
    const float rampEnd = lastRampValue (amountRamp, ctx.numSamples);

    cleanPath = ctx.mode == kModeClean;

    if (cleanPath)
    {
        // Only CLEAN keeps a hold counter. Its tables, which include the compensation gains read
        // by processClean, are built only while the stage is active.
        active = updateActivityHold (styleHold, amount, rampEnd, ctx.numSamples, styleHoldLength (ctx.sampleRate));
        if (active)
            tables.build (amountRamp, ctx.numSamples, false, -5.0f, ctx.ramps->anyMoving);
    }
    else
    {
        // VELT and VELTTER have no hold: the style runs while its amount is above zero.
        active = amount > 1.0e-5f || rampEnd > 1.0e-5f;
    }
}

VELTRANE_STAGE_ENTRY void FetStyle::process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    // Runs processBody through runWithWidestVectors, which compiles it both plain and for wider
    // vectors.
    veltrane::runWithWidestVectors ([&] { processBody (ctx, block); });
}

VELTRANE_ALWAYS_INLINE void FetStyle::processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    if (! active)
        return;

    if (cleanPath)
        processClean (ctx, block);
    else
        processColoured (ctx, block);
}

// CLEAN runs three steps. First, per channel, the detector, gain computer and shaper fill the
// first half of the scratch buffer. Next, the DC blockers filter those buffers into the second
// half. Last, a blend writes back into the block.
void FetStyle::processClean (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    const auto& r = *ctx.ramps;
    const auto& a = r.fetAmountRamp;
    const auto& wL = r.veltterWeightRamp;
    const auto& wC = r.cleanWeightRamp;
    const auto& comp = tables.compensation;
    const int n = juce::jmin (ctx.numSamples, scratch.getNumSamples());
    const float attack = cleanAttack;
    const float r35 = release;
    const float r25 = cleanRelease;
    const float smoothing = cleanGainSmoothing;

    const int scratchChannels = scratch.getNumChannels() / 2;
    const int numChannels = juce::jmin (ctx.numChannels, scratchChannels);
    float* const* shapedChannels = scratch.getArrayOfWritePointers();
    float* const* blockedChannels = shapedChannels + scratchChannels;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto ch = (size_t) c;
        auto* x = block.getWritePointer (c);
        float* shaped = shapedChannels[c];
        float envelope = fetEnvelope[ch];
        float gainFrom = fetGainFrom[ch];
        float gainTo = fetGainTo[ch];
        int countdown = fetGainCountdown[ch];
        float smoothed = fetSmoothedGain[ch];

        for (int i = 0; i < n; ++i)
        {
            const float u = x[i];
            const float v = 10.0f * u;
            const float V = std::abs (v);

            // The attack applies while the level rises. The release is cross-faded by the CLEAN
            // weight from the 35 ms coefficient (weight 0) to the slower one (weight 1).
            if (envelope < V)
                envelope = V + (envelope - V) * attack;
            else
            {
                const float w = wC[i];
                envelope = V + (envelope - V) * ((1.0f - w) * r35 + w * r25);
            }

            // Gain computer: a new target every 32 samples, linear segments in between.
            float g;
            // Each segment takes 32 samples. At countdown 0 a new target is set and g is the old
            // target. The next 31 samples, at countdowns 31 down to 1, step through 1/32 .. 31/32
            // of the way. Each new segment starts where the last one ended.
            if (countdown != 0)
            {
                g = gainFrom + (float) (32 - countdown) / 32.0f * (gainTo - gainFrom);
                --countdown;
            }
            else
            {
                const float level = detectorLevelDb (envelope);
                // Above a -20 dB threshold the gain has a 4:1 slope. A level of -4 dB gives 16 *
                // 0.25 - 20 + 4 = -12 dB. The jmin stops the target from ever going above unity.
                const float target = level <= -20.0f
                                         ? 1.0f
                                         : decibelsToGain (juce::jmin (0.0f, (level + 20.0f) * 0.25f - 20.0f - level));
                gainFrom = gainTo;
                gainTo = target;
                countdown = 31;
                g = gainFrom;
            }

            // A one-pole smoother with the 2 ms increment, applied on top of the linear segments.
            smoothed += (g - smoothed) * smoothing;

            // The shaper's argument; the shaper itself runs in the pass below.
            const float l = wL[i];
            const float d = (l + 1.0f) * 1.1f;
            // The drive grows from 1.1 to 2.2 as the VELTTER weight goes from 0 to 1, and the
            // weight adds a small offset. The pass below divides out the same drive after the
            // tanh.
            shaped[i] = (0.003f * l + v * smoothed) * d;
        }

        fetEnvelope[ch] = envelope;
        fetGainFrom[ch] = gainFrom;
        fetGainTo[ch] = gainTo;
        fetGainCountdown[ch] = countdown;
        fetSmoothedGain[ch] = smoothed;

        // No sample of this pass depends on another, so it runs in vector registers.
        if (wL.isRamping)
            for (int i = 0; i < n; ++i)
                shaped[i] = fastTanh (shaped[i]) / ((wL.values[i] + 1.0f) * 1.1f);
        else
        {
            const float d = (wL.constant + 1.0f) * 1.1f;
            for (int i = 0; i < n; ++i)
                shaped[i] = fastTanh (shaped[i]) / d;
        }
    }

    // The DC blocker runs on every shaped sample; it only shows while the VELTTER weight
    // is above 0.
    biquadChannels (fetDcBlockers, shapedChannels, blockedChannels, numChannels, n);

    // Per sample, the VELTTER weight cross-fades from the shaped signal to its DC-blocked copy.
    // The result takes the +3 dB and the compensation gain, then blends with the dry input by the
    // amount.
    for (int c = 0; c < numChannels; ++c)
    {
        auto* x = block.getWritePointer (c);
        const float* shaped = shapedChannels[c];
        const float* blocked = blockedChannels[c];
        withSampleReaders ([&] (auto veltterWeight, auto amounts, auto gains)
                           {
                               for (int i = 0; i < n; ++i)
                               {
                                   const float t = shaped[i];
                                   const float k = blocked[i];
                                   const float l = veltterWeight[i];
                                   const float amount = amounts[i];
                                   x[i] = ((k - t) * l + t) * plusThreeDb * gains[i] * amount + (1.0f - amount) * x[i];
                               }
                           },
                           wL, a, comp);
    }
}

namespace
{
// The VELT / VELTTER path runs in two passes. The detector envelope is a recurrence and runs
// sample by sample, with the channels side by side so that their dependency chains overlap;
// the level, gain computer and shaper depend on nothing but that sample's values and run as a
// branch-free pass per channel.
template <std::size_t C, typename VeltterWeight>
VELTRANE_ALWAYS_INLINE void followColouredEnvelopes (float* const (&x)[C], float* const (&envelopes)[C], float (&envelope)[C], int n,
                              float attack, float r35, VeltterWeight wL) noexcept
{
    // The VELTTER weight raises the detector input by up to 15 %, a factor of 1.15 at weight 1.
    // The same factor also scales the gain reduction and the shaper drive in shapeColoured.
    for (int i = 0; i < n; ++i)
    {
        const float f = 1.0f + 0.15f * wL[i];
        for (std::size_t c = 0; c < C; ++c)
        {
            const float v = 10.0f * x[c][i];
            const float V = std::abs (v * f);
            envelope[c] = V + (envelope[c] - V) * (V > envelope[c] ? attack : r35);
            envelopes[c][i] = envelope[c];
        }
    }
}

template <typename Amount, typename VeltterWeight>
VELTRANE_ALWAYS_INLINE void shapeColoured (float* x, const float* envelopes, int n, Amount a, VeltterWeight wL) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float u = x[i];
        const float v = 10.0f * u;
        const float f = 1.0f + 0.15f * wL[i];

        const float level = detectorLevelDb (envelopes[i]);
        const float gainDb = ((level + 20.0f) * 0.25f - 20.0f - level) * f;
        // 10^(gdB / 20) as one exponential; unity at or below the -20 dB threshold.
        const float reduced = gainDb <= -100.0f ? 0.0f : fastExp (ln10 * (0.05f * gainDb));
        const float gain = level > -20.0f ? reduced : 1.0f;

        // The drive of 1.1 is divided out after the tanh, so small signals keep the gain of the
        // compressed input.
        const float t = fastTanh (v * f * gain * 1.1f) / 1.1f;
        const float amount = a[i];
        x[i] = t * plusThreeDb * amount + (1.0f - amount) * u;
    }
}

template <std::size_t C, typename Amount, typename VeltterWeight>
VELTRANE_ALWAYS_INLINE void processColouredChannels (float* const (&x)[C], float* const (&envelopes)[C], float (&envelope)[C], int n,
                              float attack, float r35, Amount a, VeltterWeight wL) noexcept
{
    followColouredEnvelopes (x, envelopes, envelope, n, attack, r35, wL);
    for (std::size_t c = 0; c < C; ++c)
        shapeColoured (x[c], envelopes[c], n, a, wL);
}
} // namespace

void FetStyle::processColoured (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    const auto& r = *ctx.ramps;
    const auto& a = r.fetAmountRamp;
    const auto& wL = r.veltterWeightRamp;
    const int n = juce::jmin (ctx.numSamples, scratch.getNumSamples());
    // Limited by the block, the scratch buffer's shaped half and the state vector. In this path
    // the scratch channels hold the per-sample envelopes.
    const int numChannels = juce::jmin (ctx.numChannels, scratch.getNumChannels() / 2, (int) fetEnvelope.size());

    // C is fixed at compile time, so the inner channel loops have a known length. The envelopes of
    // the C channels are loaded before the run and stored back after it.
    auto run = [&] (auto channelCount, int first)
    {
        constexpr std::size_t C = decltype (channelCount)::value;
        float* x[C];
        float* envelopes[C];
        float envelope[C];
        for (std::size_t c = 0; c < C; ++c)
        {
            x[c] = block.getWritePointer (first + (int) c);
            envelopes[c] = scratch.getWritePointer (first + (int) c);
            envelope[c] = fetEnvelope[(size_t) first + c];
        }
        withSampleReaders ([&] (auto amount, auto veltterWeight)
                           { processColouredChannels (x, envelopes, envelope, n, fastAttack, release, amount, veltterWeight); },
                           a, wL);
        for (std::size_t c = 0; c < C; ++c)
            fetEnvelope[(size_t) first + c] = envelope[c];
    };

    // Channels go in pairs, then any odd one alone. For example, three channels run as the pair
    // (0, 1) and then as channel 2 on its own.
    int c = 0;
    for (; c + 1 < numChannels; c += 2)
        run (std::integral_constant<std::size_t, 2> {}, c);
    if (c < numChannels)
        run (std::integral_constant<std::size_t, 1> {}, c);
}
