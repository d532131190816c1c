#include "processor/dsp/Clipper.h"

#include <cmath>

float clipperReleaseCoefficient (int clipMode, float sampleRate) noexcept
{
    const float tau = clipMode == kClipAggro ? 0.01f : 0.15f;
    return std::exp (-1.0f / (juce::jmax (sampleRate, 1.0f) * tau));
}

void Clipper::prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& params, EngineRamps& ramps)
{
    const auto fs = (float) spec.sampleRate;
    lastClipMode = params.clipMode();
    lastClipSampleRate = fs;
    ramps.clipReleaseRamp.setCurrentAndTargetValue (clipperReleaseCoefficient (lastClipMode, fs));
    clipGains.assign ((size_t) spec.numChannels, 1.0f);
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

void Clipper::process (const ChainContext& ctx, juce::AudioBuffer<float>&, EngineRamps& ramps) noexcept
{
    // PASS-THROUGH: the clipper itself is not built yet; its ramps still move with the audio.
    advanceRamp (ramps.clipOnRamp, ctx.numSamples);
    advanceRamp (ramps.clipReleaseRamp, ctx.numSamples);
}
