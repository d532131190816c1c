#include "processor/dsp/PunchStyle.h"

#include "processor/dsp/FastMath.h"

#include <cmath>

void PunchStyle::prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot&)
{
    tables.prepare ((int) processSpec.maximumBlockSize);
    prepareBiquads (punchPreFilters, processSpec);
    // One pre-filtered buffer per channel: the channels share each filter pass.
    scratch.setSize ((int) juce::jmax ((juce::uint32) 1, processSpec.numChannels), (int) juce::jmax ((juce::uint32) 1, processSpec.maximumBlockSize),
                     false, false, true);
    styleHold = 0;
    active = false;
}

void PunchStyle::installCoefficients (const CoeffBundle& bundle) noexcept
{
    assignCoefficients (punchPreFilters, bundle.punchPre);
}

void PunchStyle::beginSubBlock (const ChainContext& ctx) noexcept
{
    const auto& amount = ctx.ramps->punchAmountRamp;
    active = updateActivityHold (styleHold, ctx.params->amount (kSslMix), lastRampValue (amount, ctx.numSamples),
                                 ctx.numSamples, styleHoldLength (ctx.sampleRate));
    if (active)
        tables.build (amount, ctx.numSamples, true, -2.5f, ctx.ramps->anyMoving);
}

namespace
{
template <typename Amount, typename Curve, typename Compensation>
void shapePunch (float* x, const float* pre, int n, Amount a, Curve curve, Compensation comp) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // The pre-filter runs on every sample while the style is active; at amount 0 its
        // output is dropped and the sample passes unchanged.
        // Written as a select, with the shaper evaluated for every sample, so the loop
        // runs in vector registers.
        const float p = pre[i];
        const float c = curve[i];
        // Beyond +-64 the polynomial is far past tanh's saturation either way; the limit
        // only keeps z^3 from overflowing for absurd levels.
        const float z = juce::jlimit (-64.0f, 64.0f, (3.0f * c + 1.0f) * p);
        const float t = fastTanh (z - 0.333f * z * z * z + 0.01f * z * z);
        const float shaped = t * comp[i] * c + (1.0f - c) * p; // the dry part is the pre-filtered signal
        x[i] = a[i] > 1.0e-5f ? shaped : x[i];
    }
}
} // namespace

VELTRANE_STAGE_ENTRY void PunchStyle::process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    veltrane::runWithWidestVectors ([&] { processBody (ctx, block); });
}

VELTRANE_ALWAYS_INLINE void PunchStyle::processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    if (! active)
        return;

    const auto& a = ctx.ramps->punchAmountRamp;
    const auto& curve = tables.curve;
    const auto& comp = tables.compensation;
    const int n = juce::jmin (ctx.numSamples, scratch.getNumSamples());

    const int numChannels = juce::jmin (ctx.numChannels, scratch.getNumChannels());
    biquadChannels (punchPreFilters, block.getArrayOfReadPointers(), scratch.getArrayOfWritePointers(), numChannels, n);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* x = block.getWritePointer (ch);
        const float* pre = scratch.getReadPointer (ch);

        withSampleReaders ([&] (auto amount, auto c, auto g) { shapePunch (x, pre, n, amount, c, g); }, a, curve, comp);
    }
}
