#include "processor/dsp/TubeStyle.h"

#include "processor/dsp/FastTanh.h"

#include <cmath>

void TubeStyle::prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot&)
{
    prepareIirFilters (tubePreFilters, spec);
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
    if (active)
        tables.build (amount, ctx.numSamples, true, -7.0f);
}

void TubeStyle::process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    if (! active)
        return;

    const auto& curve = tables.curve;
    const auto& comp = tables.compensation;
    const int n = ctx.numSamples;

    for (int ch = 0; ch < ctx.numChannels; ++ch)
    {
        auto* x = block.getWritePointer (ch);
        auto& preFilter = tubePreFilters[(size_t) ch];

        // The pre-filter colours only the saturated part; the dry part is the plain input.
        for (int i = 0; i < n; ++i)
        {
            const float u = x[i];
            const float c = curve[i];
            const float p = preFilter.processSample (u);
            x[i] = comp[i] * fastTanh (p * (10.0f * c + 1.0f)) * c + (1.0f - c) * u;
        }
    }
}
