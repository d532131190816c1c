#pragma once

#include "processor/state/TrackedValues.h"

#include <juce_core/juce_core.h>

#include <array>

// The A/B part of the host state chunk: which slot is live (the root attribute "isStateA"),
// both slot blobs (the children "STATE_A" and "STATE_B", in juce::MemoryBlock's own base-64
// text) and the slots' metadata (the child "PRESET_META" with the preset ids, the dirty masks
// and the baselines "BASELINE_A" and "BASELINE_B").
//
// Only the format lives here: AbStateSlots decides what the slots take from a chunk.
namespace SlotChunk
{
// What a chunk holds of one slot when it is written.
struct SlotRecord
{
    juce::MemoryBlock blob;
    juce::String presetId;
    int dirtyMask = 0;
    std::array<float, kNumTrackedParams> baseline {};
};

// Sets "isStateA" on `root` and appends "STATE_A", "STATE_B" and "PRESET_META".
void write (juce::XmlElement& root, bool slotALive, const std::array<SlotRecord, 2>& slots);

// What a chunk gives one slot when it is read. Chunks come from outside: a part that is
// missing or damaged leaves the matching field as the rules below say, never anything else.
struct RestoredSlot
{
    enum class PresetIdSource
    {
        keep,          // an id that is no usable preset id: the slot keeps its own
        chunk,         // presetId holds the chunk's id (possibly empty)
        defaultPreset  // no id in the chunk: the default preset's id
    };

    bool hasBlob = false;        // the element is there and its text decodes
    juce::MemoryBlock blob;
    PresetIdSource presetIdSource = PresetIdSource::defaultPreset;
    juce::String presetId;
    int dirtyMask = 0;           // only tracked bits; 0 whenever the baseline is not valid
    bool baselineValid = false;  // false when the baseline is missing or unusable
    std::array<float, kNumTrackedParams> baseline {}; // meaningful only when baselineValid
};

struct Restored
{
    bool slotALive = true;
    std::array<RestoredSlot, 2> slots;
};

Restored read (const juce::XmlElement& root);

// The baseline text: the nineteen values, each with nine decimals, joined by ",".
juce::String formatBaselineText (const std::array<float, kNumTrackedParams>& values);

// Reads the first nineteen fields of a baseline text. False, and `values` unchanged, when there
// are fewer or one of them is not finite; a field that is no number reads as 0.
bool parseBaselineText (const juce::String& text, std::array<float, kNumTrackedParams>& values);
} // namespace SlotChunk
