#pragma once

#include "processor/dsp/ChainContext.h"

// Release coefficient of the clipper's gain: 10 ms for AGGRO, 150 ms otherwise.
float clipperReleaseCoefficient (int clipMode, float sampleRate) noexcept;

// The output safety clipper (clipMode): instant gain reduction above -0.01 dB, a release
// towards unity and a hard ceiling at -0.003 dB, cross-faded in and out by clipOnRamp.
class Clipper
{
public:
    // Sets clipReleaseRamp to the current mode's coefficient and resets the gains.
    void prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot& params, EngineRamps& ramps);

    // Set-up: a new release target when the clip mode or the rate changed.
    void updateRelease (int clipMode, float sampleRate, EngineRamps& ramps) noexcept;

    // Stage 8. Expands or advances clipOnRamp and clipReleaseRamp by the sub-block length.
    void process (const ChainContext& ctx, juce::AudioBuffer<float>& block, EngineRamps& ramps) noexcept;

    std::vector<float> clipGains;
    int lastClipMode = -1;
    float lastClipSampleRate = 0.0f;
    std::vector<float> clipOnBuffer;      // reserved by prepare
    std::vector<float> clipReleaseBuffer; // reserved by prepare

    // Gain reduction starts above -0.01 dB; nothing passes beyond -0.003 dB.
    static constexpr float threshold = 0.9988487f;
    static constexpr float ceiling = 0.9996546f;

private:
    // The body of process, compiled plain and for wider vectors (runWithWidestVectors).
    void processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block, EngineRamps& ramps) noexcept;
};
