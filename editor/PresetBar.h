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

    void stepPreset (int direction);

    // Loads the file that `id` names into the live slot; an empty id loads the default preset.
    // A preset that cannot be loaded (gone, unreadable, refused) is reported as "Preset Not
    // Loaded" and changes nothing; only the default preset falls back, to a bare "Default".
    // True when a preset file was loaded.
    bool loadPresetById (const juce::String& id);

    void updatePresetDisplay();

private:
    // Tells the user that a preset could not be loaded; the live slot is left as it was.
    void reportLoadFailure (const juce::String& id);

    EditorChildren& children;
    EditorLayers& layers;
    PresetCatalogue& catalogue;
    ModeButtons& modeButtons;
    AbStateSlots& slots;
    juce::AudioProcessorValueTreeState& tree;
    MorvDialog::EmbeddedDialogStack& dialogs;

    JUCE_DECLARE_NON_COPYABLE (PresetBar)
};
