#pragma once

#include "processor/dsp/DspHelpers.h"

// Runs one filter over `numSamples` samples in place. JUCE's block processing does exactly the
// arithmetic of that many processSample calls, with the state held in registers, so a stage
// whose filter input does not depend on that filter's own output can filter a whole sub-block
// in one pass and get the same result several times faster.
inline void filterInPlace (IirFilter& filter, float* samples, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    float* channels[1] = { samples };
    juce::dsp::AudioBlock<float> block (channels, 1, (size_t) numSamples);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));
}

// Copies `source` into `destination` and filters the copy.
inline void filterCopy (IirFilter& filter, const float* source, float* destination, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    std::copy (source, source + numSamples, destination);
    filterInPlace (filter, destination, numSamples);
}
