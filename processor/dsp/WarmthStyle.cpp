/*
 * Runs the warmth style as a pre-filter, a waveshaper and a post-filter on each channel, and
 * replaces a sample only where the CLEAN-reduced amount is above a small threshold. prepare sizes
 * the tables, both filter banks and a scratch buffer, and clears the activity hold;
 * installCoefficients gives both banks their sets from a bundle. beginSubBlock must run before
 * process in every sub-block: it sets the active flag and, when active, builds the compensation
 * table the shaper reads. While active, process filters into scratch, shapes into the post half
 * and copies the result back in place.
 */
#include "processor/dsp/WarmthStyle.h"

#include "processor/dsp/FastMath.h"

#include <cmath>

void WarmthStyle::prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot&)
{
    tables.prepare ((int) processSpec.maximumBlockSize);
    prepareBiquads (warmthPreFilters, processSpec);
    prepareBiquads (warmthPostFilters, processSpec);
    // Per channel a pre-filtered and a post buffer (all pre buffers first): the channels share
    // each filter pass.
    scratch.setSize (2 * (int) juce::jmax ((juce::uint32) 1, processSpec.numChannels),
                     (int) juce::jmax ((juce::uint32) 1, processSpec.maximumBlockSize), false, false, true);
    // The style starts inactive after every prepare until the next beginSubBlock decides again.
    styleHold = 0;
    active = false;
}

void WarmthStyle::installCoefficients (const CoeffBundle& bundle) noexcept
{
    assignCoefficients (warmthPreFilters, bundle.warmthPre);
    assignCoefficients (warmthPostFilters, bundle.warmthPost);
}

void WarmthStyle::beginSubBlock (const ChainContext& ctx) noexcept
{
    const auto& amount = ctx.ramps->warmthAmountRamp;
    active = updateActivityHold (styleHold, ctx.params->amount (kNeveMix), lastRampValue (amount, ctx.numSamples),
                                 ctx.numSamples, styleHoldLength (ctx.sampleRate));
    // The table is built only for active sub-blocks, and processBody returns early otherwise, so
    // an unbuilt table is never read.
    if (active)
        tables.build (amount, ctx.numSamples, false, -5.0f, ctx.ramps->anyMoving);
}

namespace
{
// Shaper input to the post-filter: the blend where the reduced amount w is above zero, the
// plain sample elsewhere (the post-filter keeps running; its output is then dropped).
template <typename Amount, typename CleanWeight, typename Compensation>
void shapeWarmth (const float* x, const float* pre, float* post, int from, int to, Amount a, CleanWeight wC,
                  Compensation comp) noexcept
{
    for (int i = from; i < to; ++i)
    {
        // A select, with the shaper evaluated for every sample, so the loop vectorises.
        const float p = pre[i];
        const float plain = x[i];
        // Example: amount 0.5 with clean weight 1 gives w = 0.7 * 0.5 = 0.35 and a drive (6w + 1)
        // of 3.1; with clean weight 0, w = 0.5 and the drive is 4.
        const float w = (1.0f - 0.3f * wC[i]) * a[i]; // 30 % less in CLEAN

        // Limited as in PUNCH: the shaper is saturated long before +-64.
        const float z = juce::jlimit (-64.0f, 64.0f, (6.0f * w + 1.0f) * p);
        const float t = fastTanh (z + 0.3f * z * z - 0.1f * z * z * z);
        const float shaped = comp[i] * t * w + (1.0f - w) * p;
        // Below the threshold the post-filter is fed the plain input, so its state keeps following
        // the signal; takeWarmth then drops that output.
        post[i] = w > 1.0e-5f ? shaped : plain;
    }
}

template <typename Amount, typename CleanWeight>
void takeWarmth (float* x, const float* post, int n, Amount a, CleanWeight wC) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float filtered = post[i];
        // Uses the same w and threshold as shapeWarmth, so exactly the samples shaped there are
        // taken from the post-filter.
        x[i] = (1.0f - 0.3f * wC[i]) * a[i] > 1.0e-5f ? filtered : x[i];
    }
}
} // namespace

VELTRANE_STAGE_ENTRY void WarmthStyle::process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    veltrane::runWithWidestVectors ([&] { processBody (ctx, block); });
}

VELTRANE_ALWAYS_INLINE void WarmthStyle::processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    if (! active)
        return;

    const auto& a = ctx.ramps->warmthAmountRamp;
    const auto& wC = ctx.ramps->cleanWeightRamp;
    const auto& comp = tables.compensation;
    // Caps n at the scratch length so a longer sub-block cannot overrun the buffers.
    const int n = juce::jmin (ctx.numSamples, scratch.getNumSamples());

    const int scratchChannels = scratch.getNumChannels() / 2;
    const int numChannels = juce::jmin (ctx.numChannels, scratchChannels);
    float* const* pre = scratch.getArrayOfWritePointers();
    // The post buffers follow all the pre buffers, matching the layout set in prepare.
    float* const* post = pre + scratchChannels;
    if (numChannels == 2 && warmthPreFilters.size() >= 2 && warmthPostFilters.size() >= 2 && n > 0)
    {
        // Both filters and the shaper between them in one pipelined pass (see biquadPairsAround).
        const float* x[2] = { block.getReadPointer (0), block.getReadPointer (1) };
        for (int ch = 0; ch < 2; ++ch)
            std::copy (x[ch], x[ch] + n, pre[ch]);
        BiquadPair preFilters (warmthPreFilters[0], warmthPreFilters[1]);
        BiquadPair postFilters (warmthPostFilters[0], warmthPostFilters[1]);
        float* const preIO[2] = { pre[0], pre[1] };
        float* const postIO[2] = { post[0], post[1] };
        withSampleReaders ([&] (auto amount, auto clean, auto g)
                           {
                               biquadPairsAround (
                                   preFilters, preIO,
                                   [&] (int from, int to)
                                   {
                                       for (int ch = 0; ch < 2; ++ch)
                                           shapeWarmth (x[ch], pre[ch], post[ch], from, to, amount, clean, g);
                                   },
                                   postFilters, postIO, n);
                           },
                           a, wC, comp);
    }
    else
    {
        // Mono, or fewer than two filters per bank: whole-block passes, with the pre-filter
        // reading the block and writing pre.
        biquadChannels (warmthPreFilters, block.getArrayOfReadPointers(), pre, numChannels, n);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* x = block.getWritePointer (ch);
            withSampleReaders ([&] (auto amount, auto clean, auto g) { shapeWarmth (x, pre[ch], post[ch], 0, n, amount, clean, g); },
                               a, wC, comp);
        }
        // The post-filter runs in place on the shaped buffers.
        biquadChannels (warmthPostFilters, post, post, numChannels, n);
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* x = block.getWritePointer (ch);
        withSampleReaders ([&] (auto amount, auto clean) { takeWarmth (x, post[ch], n, amount, clean); }, a, wC);
    }
}
