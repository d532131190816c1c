#pragma once

#include "processor/dsp/Biquad.h"
#include "processor/dsp/ChainContext.h"

// The depth low shelf (90 Hz, depthGain dB, redesigned on the audio thread when the depth or
// the rate changes) followed by the mode make-up gain.
class DepthMakeupStage
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot& params);

    // Redesigns the shelf when the depth at the sub-block start or the sample rate moved.
    void updateDesign (float depthDb, float sampleRate);

    void process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    std::vector<Biquad> depthShelves;
    float lastDepthDb = 0.0f;
    float lastDepthSampleRate = 0.0f;
    bool designedSincePrepare = false;

private:
    // The body of process, compiled plain and for wider vectors (runWithWidestVectors).
    void processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;
};
