#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The one A/B state clipboard of the process, shared by every instance of the plug-in: "Copy
// state" in one editor fills it, "Paste state" in any editor reads it. Memory only. Every field
// is read and written under `lock`, which is held only while fields are copied in or out.
struct StateClipboard
{
    juce::CriticalSection lock;
    juce::MemoryBlock stateData;
    juce::String presetId;
    bool dirty = false;
    bool baselineValid = false;
    std::vector<float> baseline;
};

StateClipboard& getStateClipboard();
