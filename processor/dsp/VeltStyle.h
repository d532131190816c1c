#pragma once

#include "processor/dsp/ChainContext.h"
#include "processor/dsp/StyleActivity.h"

// VELT saturation (ureiMix): a clamped polynomial tanh shaper.
class VeltStyle
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot& params);

    // Activity hold and per-sub-block tables, after the ramps are expanded.
    void beginSubBlock (const ChainContext& ctx) noexcept;

    void process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    int styleHold = 0;
    bool active = false;

private:
    // The body of process, compiled plain and for wider vectors (runWithWidestVectors).
    void processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    StyleTables tables;
};
