#pragma once

#include <juce_core/juce_core.h>

class MorvVeltraneAudioProcessorEditor;

// The preset bar's loading side: loads a preset into the live A/B slot by id (with fallbacks
// for a missing file), steps through the presets with "<" and ">", and keeps the preset display
// (name, folder prefix for ambiguous names, dirty mark, tooltip) up to date. Message thread.
class PresetBar
{
public:
    explicit PresetBar (MorvVeltraneAudioProcessorEditor& editorToUse);

    void stepPreset (int direction);

    // True when a preset file was loaded into the live slot.
    bool loadPresetById (const juce::String& id);

    void updatePresetDisplay();

private:
    // Tells the user that a preset could not be loaded; the live slot is left as it was.
    void reportLoadFailure (const juce::String& id);

    MorvVeltraneAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (PresetBar)
};
