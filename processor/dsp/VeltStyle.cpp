/*
 * Runs the VELT saturation stage. beginSubBlock decides, from the mix amount and an activity hold,
 * whether the stage runs in this sub-block, and builds its curve and compensation tables. process
 * then shapes every channel in place, with no filters or scratch buffers.
 */
#include "processor/dsp/VeltStyle.h"

#include "processor/dsp/FastMath.h"

#include <cmath>

void VeltStyle::prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot&)
{
    tables.prepare ((int) processSpec.maximumBlockSize);
    styleHold = 0;
    active = false;
}

void VeltStyle::beginSubBlock (const ChainContext& ctx) noexcept
{
    const auto& amount = ctx.ramps->veltAmountRamp;
    active = updateActivityHold (styleHold, ctx.params->amount (kUreiMix), lastRampValue (amount, ctx.numSamples),
                                 ctx.numSamples, styleHoldLength (ctx.sampleRate));
    if (active)
        tables.build (amount, ctx.numSamples, true, -6.0f, ctx.ramps->anyMoving);
}

namespace
{
// Linear gain of +1 dB, applied on top of the compensation.
constexpr float plusOneDb = 1.1220185f;

// The drive follows the curve, the blend the plain amount.
template <typename Amount, typename Curve, typename Compensation>
void shapeVelt (float* x, int n, Amount a, Curve curve, Compensation comp) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // The input is clamped to -1..1 before the drive, which keeps the fifth-power term below
        // bounded.
        const float z = (6.0f * curve[i] + 1.0f) * juce::jlimit (-1.0f, 1.0f, x[i]);
        const float z2 = z * z;
        const float z3 = z2 * z;
        const float t = fastTanh (z + 0.2f * z2 - 0.6f * z3 + 0.4f * (z3 * z2));
        const float amount = a[i];
        // For example, x = 0.5 with curve 0 gives z = 0.5, a polynomial of 0.4875 and a tanh of
        // about 0.452; an amount of 0 leaves the sample as it was.
        x[i] = comp[i] * plusOneDb * t * amount + (1.0f - amount) * x[i];
    }
}
} // namespace

VELTRANE_STAGE_ENTRY void VeltStyle::process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    veltrane::runWithWidestVectors ([&] { processBody (ctx, block); });
}

VELTRANE_ALWAYS_INLINE void VeltStyle::processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    if (! active)
        return;

    const auto& a = ctx.ramps->veltAmountRamp;
    const auto& curve = tables.curve;
    const auto& comp = tables.compensation;
    const int n = ctx.numSamples;

    for (int ch = 0; ch < ctx.numChannels; ++ch)
    {
        auto* x = block.getWritePointer (ch);
        withSampleReaders ([&] (auto amount, auto c, auto g) { shapeVelt (x, n, amount, c, g); }, a, curve, comp);
    }
}
