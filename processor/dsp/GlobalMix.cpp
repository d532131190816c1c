#include "processor/dsp/GlobalMix.h"

#include "processor/dsp/CompilerHints.h"

#include <cmath>

namespace
{
// The body of applyGlobalMix, compiled plain and for wider vectors (runWithWidestVectors).
VELTRANE_ALWAYS_INLINE void globalMixBody (const ChainContext& ctx, juce::AudioBuffer<float>& block, float* peaks) noexcept
{
    const int n = ctx.numSamples;
    const auto& bypass = ctx.ramps->bypassRamp;
    const auto& mix = ctx.ramps->globalMixRamp;
    const bool constantBlend = ! bypass.isRamping && ! mix.isRamping;
    const float constantFactor = juce::jlimit (0.0f, 1.0f, bypass.constant) * mix.constant;

    for (int c = 0; c < ctx.numChannels; ++c)
    {
        float* out = block.getWritePointer (c);
        const float* dry = ctx.dryBuffer->getReadPointer (c);

        if (constantBlend)
        {
            if (constantFactor == 0.0f)
            {
                // Fully bypassed or fully dry: exactly the input.
                juce::FloatVectorOperations::copy (out, dry, n);
            }
            else if (constantFactor == 1.0f)
            {
                // Fully wet: exactly the processed signal, so the clipper's ceiling holds to
                // the last bit (dry + (wet - dry) can round above it for a large dry sample).
            }
            else
            {
                const float k = constantFactor;
                for (int i = 0; i < n; ++i)
                    out[i] = dry[i] + k * (out[i] - dry[i]);
            }
        }
        else
        {
            withSampleReaders ([&] (auto bypassValues, auto mixValues)
                               {
                                   for (int i = 0; i < n; ++i)
                                   {
                                       const float b = juce::jlimit (0.0f, 1.0f, bypassValues[i]);
                                       out[i] = dry[i] + b * mixValues[i] * (out[i] - dry[i]);
                                   }
                               },
                               bypass, mix);
        }

        float peak = 0.0f;
        if (n > 0)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (out, n);
            peak = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
        }
        peaks[c] = peak;
    }
}
} // namespace

VELTRANE_STAGE_ENTRY void applyGlobalMix (const ChainContext& ctx, juce::AudioBuffer<float>& block, float* peaks) noexcept
{
    veltrane::runWithWidestVectors ([&] { globalMixBody (ctx, block, peaks); });
}
