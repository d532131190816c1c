#pragma once

#include <juce_core/juce_core.h>

class MorvVeltraneAudioProcessorEditor;

// What the user is told when a save fails: the title and message for a PresetResult code.
struct SaveFailureText
{
    juce::String title;
    juce::String message;
};

SaveFailureText describeSaveFailure (int code);

// The preset menu's "Save Preset" and "Delete Current Preset" flows: the name dialog, the
// overwrite question, the save with every failure shown as its message, and the delete
// confirmation. Message thread.
class PresetSaveDelete
{
public:
    explicit PresetSaveDelete (MorvVeltraneAudioProcessorEditor& editorToUse);

    void showSavePresetDialog();
    void handleSavePresetResult (int result, const juce::String& text);
    void savePresetAndReport (const juce::String& cleanedName);

    void showDeletePresetDialog();
    // Deletes the preset the confirmation named (never the one that is live by the time it is
    // answered), only when it lies inside the preset folders and outside the factory folder.
    void deleteConfirmedPreset (int result, const juce::String& confirmedId);

private:
    MorvVeltraneAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (PresetSaveDelete)
};
