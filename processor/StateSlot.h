#pragma once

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

// Number of parameters whose changes mark an A/B slot dirty: every parameter except "bypassOn".
inline constexpr int kNumTrackedParams = 19;

// One A/B slot: the serialised parameters, the preset they came from, that preset's values
// (the baseline) and which parameters now differ from it.
//
// The parameter listener may run on the host's audio or automation thread while the message
// thread or the host's state thread works on the same slot, so every field the listener reads
// or writes (baseline, baselineValid, dirtyMask) is atomic. The blob is guarded by the
// processor's stateLock. The preset id, which the listener never touches, has its own small
// lock because a host may save or load state on its own thread while the editor sets it.
struct StateSlot
{
    juce::String getPresetId() const
    {
        const juce::SpinLock::ScopedLockType lock (presetIdLock);
        return presetId;
    }

    void setPresetId (const juce::String& id)
    {
        juce::String copy (id);
        const juce::SpinLock::ScopedLockType lock (presetIdLock);
        presetId.swapWith (copy);
    }

    juce::MemoryBlock stateBlob;
    juce::String presetId { "Factory/Default" }; // use getPresetId and setPresetId
    mutable juce::SpinLock presetIdLock;
    std::array<std::atomic<float>, kNumTrackedParams> baseline {};
    std::atomic<int> dirtyMask { 0 };
    std::atomic<bool> baselineValid { false };

    void resetTracking() noexcept
    {
        dirtyMask.store (0);
        baselineValid.store (false);
        for (auto& v : baseline)
            v.store (0.0f);
    }
};
