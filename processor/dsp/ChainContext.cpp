/*
 * Copies each atomic parameter into a plain array, with null pointers reading 0, and clamps the
 * two choice values to their valid ranges.
 */
#include "processor/dsp/ChainContext.h"

void ParameterSnapshot::read (const RawParameterArray& pointers) noexcept
{
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = pointers[i] != nullptr ? pointers[i]->load (std::memory_order_relaxed) : 0.0f;
}

int ParameterSnapshot::mode() const noexcept
{
    // The cast truncates, so 1.9 gives 1, and 7 is clamped to 2.
    return juce::jlimit ((int) kModeVelt, (int) kModeClean, (int) raw[(size_t) kCleanMode]);
}

int ParameterSnapshot::clipMode() const noexcept
{
    return juce::jlimit ((int) kClipOff, (int) kClipAggro, (int) raw[(size_t) kClipMode]);
}
