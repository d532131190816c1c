#pragma once

#include "processor/dsp/ChainContext.h"

#include <cstdint>

// Output trim and gain, the V3 drift and the output high-pass and low-pass filters.
class OutputStage
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& params);

    // Stage 6: per channel, per sample.
    void process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    std::vector<SvfFilter> outputHpfFilters;
    std::vector<SvfFilter> outputLpfFilters;

    // Drift phases for channel 0 and 1: set at construction, never reset.
    std::uint32_t driftPhase[2] = { 0x13579BDFu, 0x2468ACE0u };
};
