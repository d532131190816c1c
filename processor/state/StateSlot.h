#pragma once

#include "processor/state/TrackedValues.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// Copies a blob. (juce::MemoryBlock's own assignment passes null pointers to memcpy when the
// source is empty.)
inline void copyBlob (juce::MemoryBlock& dest, const juce::MemoryBlock& source)
{
    if (source.isEmpty())
        dest.reset();
    else
        dest = source;
}

// One A/B slot: the serialised parameters, the preset they came from, that preset's values
// (the baseline) and which parameters now differ from it.
//
// AbStateSlots owns the two slots and says which lock guards what: the blob is guarded by its
// blob lock and the preset id by its metadata lock. The parameter listener may run on the
// host's audio or automation thread while the message thread or the host's state thread works
// on the same slot, so every field the listener reads or writes (baseline, baselineValid,
// dirtyMask) is atomic.
struct StateSlot
{
    juce::MemoryBlock stateBlob;
    juce::String presetId { "Factory/Default" };
    std::array<std::atomic<float>, kNumTrackedParams> baseline {};
    std::atomic<int> dirtyMask { 0 };
    std::atomic<bool> baselineValid { false };

    // No mask, no valid baseline, all baseline values 0.
    void resetTracking() noexcept
    {
        dirtyMask.store (0);
        baselineValid.store (false);
        for (auto& v : baseline)
            v.store (0.0f);
    }
};
