#pragma once

#include "processor/dsp/Biquad.h"
#include "processor/dsp/ChainContext.h"
#include "processor/dsp/StyleActivity.h"
#include "processor/dsp/CoeffBundle.h"

// TUBE saturation (tubeMix): a pre-filtered tanh shaper blended by its curve.
class TubeStyle
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot& params);

    // Takes this style's sets from a newly installed bundle (filter states are kept).
    void installCoefficients (const CoeffBundle& bundle) noexcept;

    // Activity hold and per-sub-block tables, after the ramps are expanded.
    void beginSubBlock (const ChainContext& ctx) noexcept;

    void process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    std::vector<Biquad> tubePreFilters;
    int styleHold = 0;
    bool active = false;

private:
    // The body of process, compiled plain and for wider vectors (runWithWidestVectors).
    void processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    StyleTables tables;
    juce::AudioBuffer<float> scratch; // per-sub-block work buffers, sized by prepare
};
