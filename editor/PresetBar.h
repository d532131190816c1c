#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class AbStateSlots;
class EditorChildren;
class EditorLayers;
class ModeButtons;
class PresetCatalogue;

namespace MorvDialog
{
class EmbeddedDialogStack;
}

// The preset bar's loading side: loads a preset into the live A/B slot by id, steps through
// the presets with "<" and ">", and keeps the preset display (name, folder prefix for ambiguous
// names, dirty mark, tooltip) up to date. Message thread.
class PresetBar
{
public:
    PresetBar (EditorChildren& children, EditorLayers& layers, PresetCatalogue& catalogue, ModeButtons& modeButtons,
               AbStateSlots& slots, juce::AudioProcessorValueTreeState& tree, MorvDialog::EmbeddedDialogStack& dialogs);

    // Runs before a preset file is loaded (the window closes the preset menu there).
    std::function<void()> onBeforeLoad;

    // Steps to the previous or next entry of the catalogue's step list (loadListedPreset).
    void stepPreset (int direction);

    // A preset menu row or a step: loads the very file the catalogue listed under `id` and ties
    // the id to it, even where a namesake that arrived since then answers to the id first. A
    // listed file that is gone (or unreadable) is reported as "Preset Not Loaded" and changes
    // nothing; an id the catalogue does not list is loaded by loadPresetById.
    bool loadListedPreset (const juce::String& id);

    // Loads the file that `id` names into the live slot; an empty id loads the default preset.
    // A preset that cannot be loaded (gone, unreadable, refused) is reported as "Preset Not
    // Loaded" and changes nothing; only the default preset falls back, to a bare "Default".
    // True when a preset file was loaded.
    bool loadPresetById (const juce::String& id);

    void updatePresetDisplay();

private:
    // Tells the user that a preset could not be loaded; the live slot is left as it was.
    void reportLoadFailure (const juce::String& id);

    // Loads `file` into the live slot under `id` and ties the id to it; an unusable file is
    // reported and changes nothing.
    bool loadPresetFile (const juce::String& id, const juce::File& file);

    EditorChildren& children;
    EditorLayers& layers;
    PresetCatalogue& catalogue;
    ModeButtons& modeButtons;
    AbStateSlots& slots;
    juce::AudioProcessorValueTreeState& tree;
    MorvDialog::EmbeddedDialogStack& dialogs;

    JUCE_DECLARE_NON_COPYABLE (PresetBar)
};
