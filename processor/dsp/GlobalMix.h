#pragma once

#include "processor/dsp/ChainContext.h"

// Stage 9: out = dry + b x m x (wet - dry) with b the bypass ramp (limited to 0..1) and m the
// global mix ramp, written back into the block. Returns each channel's peak |out| in `peaks`
// (0 for an empty sub-block).
void applyGlobalMix (const ChainContext& ctx, juce::AudioBuffer<float>& block, float* peaks) noexcept;
