#include "processor/dsp/WarmthStyle.h"

#include "processor/dsp/FastTanh.h"

#include <cmath>

void WarmthStyle::prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot&)
{
    prepareIirFilters (warmthPreFilters, spec);
    prepareIirFilters (warmthPostFilters, spec);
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
    if (active)
        tables.build (amount, ctx.numSamples, false, -5.0f);
}

void WarmthStyle::process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    if (! active)
        return;

    const auto& a = ctx.ramps->warmthAmountRamp;
    const auto& wC = ctx.ramps->cleanWeightRamp;
    const auto& comp = tables.compensation;
    const int n = ctx.numSamples;

    for (int ch = 0; ch < ctx.numChannels; ++ch)
    {
        auto* x = block.getWritePointer (ch);
        auto& preFilter = warmthPreFilters[(size_t) ch];
        auto& postFilter = warmthPostFilters[(size_t) ch];

        for (int i = 0; i < n; ++i)
        {
            const float p = preFilter.processSample (x[i]);
            const float w = (1.0f - 0.3f * wC[i]) * a[i]; // 30 % less in CLEAN

            if (w > 1.0e-5f)
            {
                // Limited as in PUNCH: the shaper is saturated long before +-64.
                const float z = juce::jlimit (-64.0f, 64.0f, (6.0f * w + 1.0f) * p);
                const float t = fastTanh (z + 0.3f * z * z - 0.1f * z * z * z);
                x[i] = postFilter.processSample (comp[i] * t * w + (1.0f - w) * p);
            }
            else
            {
                postFilter.processSample (x[i]); // keeps the post-filter's state moving
            }
        }
    }
}
