#include "processor/dsp/Clipper.h"

#include "processor/dsp/CompilerHints.h"

#include <algorithm>
#include <cmath>

float clipperReleaseCoefficient (int clipMode, float sampleRate) noexcept
{
    const float tau = clipMode == kClipAggro ? 0.01f : 0.15f;
    return std::exp (-1.0f / (juce::jmax (sampleRate, 1.0f) * tau));
}

void Clipper::prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot& params, EngineRamps& ramps)
{
    const auto fs = (float) processSpec.sampleRate;
    lastClipMode = params.clipMode();
    lastClipSampleRate = fs;
    ramps.clipReleaseRamp.setCurrentAndTargetValue (clipperReleaseCoefficient (lastClipMode, fs));
    clipGains.assign ((size_t) processSpec.numChannels, 1.0f);

    // Reserved here so that the first sub-block the clipper runs in does not allocate.
    clipOnBuffer.reserve ((size_t) processSpec.maximumBlockSize);
    clipReleaseBuffer.reserve ((size_t) processSpec.maximumBlockSize);
}

void Clipper::updateRelease (int clipMode, float sampleRate, EngineRamps& ramps) noexcept
{
    if (clipMode != lastClipMode || std::abs (sampleRate - lastClipSampleRate) > 0.5f)
    {
        ramps.clipReleaseRamp.setTargetValue (clipperReleaseCoefficient (clipMode, sampleRate));
        lastClipMode = clipMode;
        lastClipSampleRate = sampleRate;
    }
}

VELTRANE_STAGE_ENTRY void Clipper::process (const ChainContext& ctx, juce::AudioBuffer<float>& block, EngineRamps& ramps) noexcept
{
    veltrane::runWithWidestVectors ([&] { processBody (ctx, block, ramps); });
}

VELTRANE_ALWAYS_INLINE void Clipper::processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block, EngineRamps& ramps) noexcept
{
    const int n = ctx.numSamples;

    // Off and fully faded out: nothing to do, and the next engagement starts from unity gain.
    if (ramps.clipOnRamp.getCurrentValue() <= 1.0e-6f && ramps.clipOnRamp.getTargetValue() <= 1.0e-6f)
    {
        advanceRamp (ramps.clipOnRamp, n);
        advanceRamp (ramps.clipReleaseRamp, n);
        std::fill (clipGains.begin(), clipGains.end(), 1.0f);
        return;
    }

    const auto weight = fillLinearRamp (n, ramps.clipOnRamp, clipOnBuffer);
    const auto release = fillLinearRamp (n, ramps.clipReleaseRamp, clipReleaseBuffer);
    const int channels = juce::jmin (ctx.numChannels, (int) clipGains.size());

    for (int c = 0; c < channels; ++c)
    {
        float* x = block.getWritePointer (c);
        float g = clipGains[(size_t) c];

        for (int i = 0; i < n; ++i)
        {
            const float in = x[i];
            const float level = std::abs (in);
            const float target = level > threshold ? threshold / level : 1.0f;
            const float coeff = release[i];
            g = g <= target ? (1.0f - coeff) * target + coeff * g // release towards the target
                            : target;                            // attack at once
            // |in| x g limited to the ceiling, with the sign of the input: the same as
            // limiting in x g, but an infinite input gives the ceiling instead of inf x 0.
            const float scaled = level * g;
            const float y = std::copysign (scaled <= ceiling ? scaled : ceiling, in);
            const float m = juce::jlimit (0.0f, 1.0f, weight[i]);
            // Fully engaged, the clipped sample is used as it is: the cross-fade form would
            // round a large input's residue back above the ceiling.
            x[i] = m >= 1.0f ? y : in + (y - in) * m;
        }

        clipGains[(size_t) c] = g;
    }
}
