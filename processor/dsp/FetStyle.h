#pragma once

#include "processor/dsp/ChainContext.h"

// FET saturation (fetMix): a detector and gain computer in front of a tanh shaper, with a
// CLEAN path and a VELT/VELTTER path chosen by the integer mode.
class FetStyle
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& params);

    // Activity hold and per-sub-block tables, after the ramps are expanded.
    void beginSubBlock (const ChainContext& ctx) noexcept;

    // Stage 2, after the input stage: per channel, per sample.
    void process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    std::vector<IirFilter> fetDcBlockers;
    std::vector<float> fetEnvelope;
    std::vector<float> fetGainFrom, fetGainTo;
    std::vector<int> fetGainCountdown;
    std::vector<float> fetSmoothedGain;
    int styleHold = 0; // used in CLEAN mode only
    bool active = false;
};
