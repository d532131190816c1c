#pragma once

#include "processor/dsp/ChainContext.h"

#include <limits>

// Automatic gain matching of the wet level to the dry level (autoGainOn), with a gate, a peak
// limit and a faster adaptation right after a setting changed.
class AutoGain
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& params, int maxBlockSize);

    // Set-up: the settings fingerprint and the fast-adaptation holds.
    void beginSubBlock (const ChainContext& ctx) noexcept;

    // Stage 7 (between the output filters and the clipper).
    void process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    // Diagnostic text for the editor's V3 panel.
    juce::String getAutoGainDebugText() const;

    std::vector<float> agGainBuffer;
    float agCurrentGain = 1.0f;
    float agTargetGain = 1.0f;
    float agPeakLimit = 1.0f;
};
