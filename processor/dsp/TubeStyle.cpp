/*
 * Runs the TUBE saturation stage. prepare sizes the tables and the per-channel scratch buffers,
 * and installCoefficients swaps in new pre-filter sets. beginSubBlock decides, from the mix amount
 * and an activity hold, whether the stage runs and builds its tables. process then filters each
 * channel into scratch and blends a tanh of that filtered copy with the unfiltered input, so
 * beginSubBlock must come first in every sub-block.
 */
#include "processor/dsp/TubeStyle.h"

#include "processor/dsp/FastMath.h"

#include <cmath>

void TubeStyle::prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot&)
{
    tables.prepare ((int) processSpec.maximumBlockSize);
    prepareBiquads (tubePreFilters, processSpec);
    // One pre-filtered buffer per channel: the channels share each filter pass.
    scratch.setSize ((int) juce::jmax ((juce::uint32) 1, processSpec.numChannels), (int) juce::jmax ((juce::uint32) 1, processSpec.maximumBlockSize),
                     false, false, true);
    // Clearing the hold and the activity means process leaves the audio untouched until
    // beginSubBlock runs again.
    styleHold = 0;
    active = false;
}

void TubeStyle::installCoefficients (const CoeffBundle& bundle) noexcept
{
    assignCoefficients (tubePreFilters, bundle.tubePre);
}

void TubeStyle::beginSubBlock (const ChainContext& ctx) noexcept
{
    const auto& amount = ctx.ramps->tubeAmountRamp;
    active = updateActivityHold (styleHold, ctx.params->amount (kTubeMix), lastRampValue (amount, ctx.numSamples),
                                 ctx.numSamples, styleHoldLength (ctx.sampleRate));
    // Tables are built only while active; processBody returns at once otherwise, so they are never
    // read while inactive.
    if (active)
        tables.build (amount, ctx.numSamples, true, -7.0f, ctx.ramps->anyMoving);
}

namespace
{
template <typename Curve, typename Compensation>
void shapeTube (float* x, const float* pre, int n, Curve curve, Compensation comp) noexcept
{
    // The pre-filter colours only the saturated part; the dry part is the plain input.
    for (int i = 0; i < n; ++i)
    {
        const float c = curve[i];
        // For example, c = 0 leaves x unchanged, and c = 1 gives comp * tanh (11 * pre): the
        // filtered signal driven elevenfold with no dry part.
        x[i] = comp[i] * fastTanh (pre[i] * (10.0f * c + 1.0f)) * c + (1.0f - c) * x[i];
    }
}
} // namespace

VELTRANE_STAGE_ENTRY void TubeStyle::process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    veltrane::runWithWidestVectors ([&] { processBody (ctx, block); });
}

VELTRANE_ALWAYS_INLINE void TubeStyle::processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    if (! active)
        return;

    const auto& curve = tables.curve;
    const auto& comp = tables.compensation;
    // Limited to the scratch size so the filter pass never writes past what prepare allocated.
    const int n = juce::jmin (ctx.numSamples, scratch.getNumSamples());

    const int numChannels = juce::jmin (ctx.numChannels, scratch.getNumChannels());
    // Every channel is filtered from the block's unshaped samples before any is shaped, since
    // shaping overwrites x in place.
    biquadChannels (tubePreFilters, block.getArrayOfReadPointers(), scratch.getArrayOfWritePointers(), numChannels, n);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* x = block.getWritePointer (ch);
        const float* pre = scratch.getReadPointer (ch);

        withSampleReaders ([&] (auto c, auto g) { shapeTube (x, pre, n, c, g); }, curve, comp);
    }
}
