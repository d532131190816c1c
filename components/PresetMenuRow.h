#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace MorvDialog
{
// What a row of the preset browser is. Stored as an int in PresetMenuRow::kind.
enum PresetMenuRowKind : int
{
    category = 0,            // folder header: bold label and folder icon; a click folds it
    preset = 1,              // a preset: label, check mark on the current one; a click loads it
    separator = 2,           // a black line; clicks do nothing
    savePreset = 3,          // "Save Preset"
    deleteCurrentPreset = 4  // "Delete Current Preset", dimmed when deleting is not allowed
};

// One row of the preset browser, as the editor hands it in (display order).
// A category's presets are the preset rows that follow its header up to the next header.
struct PresetMenuRow
{
    int kind = PresetMenuRowKind::preset;
    juce::String id;         // preset: the preset id; category: the folding key (the label when empty)
    juce::String label;      // the text shown for preset and category rows
    bool isCurrent = false;  // preset: it is the active slot's preset
    bool isFactory = false;  // preset: a factory preset (for the editor; the browser does not read it)
};

// Category key -> expanded. A key that is missing counts as expanded. The editor keeps one map
// for its lifetime so that folding survives closing and reopening the browser.
using CategoryExpandedMap = std::map<juce::String, bool>;
} // namespace MorvDialog
