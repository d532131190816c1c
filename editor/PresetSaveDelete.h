#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AbStateSlots;
class PresetBar;
class PresetCatalogue;

namespace MorvDialog
{
class EmbeddedDialogStack;
}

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
    // `window` is repainted once a flow ends.
    PresetSaveDelete (PresetCatalogue& catalogue, PresetBar& presetBar, AbStateSlots& slots,
                      MorvDialog::EmbeddedDialogStack& dialogs, juce::Component& window);

    void showSavePresetDialog();
    void handleSavePresetResult (int result, const juce::String& text);
    void savePresetAndReport (const juce::String& cleanedName);

    // Asks before deleting the live preset; the question names the file that would go.
    void showDeletePresetDialog();
    // Deletes the preset the confirmation named (never the one that is live by the time it is
    // answered): `file`, the file the question named (without one, the file `confirmedId`
    // names now: the one it was loaded from, or the one it is read as), only when it lies inside
    // the preset folders and outside the factory folder. A preset whose file can no longer be
    // told apart from a namesake's (PresetManager::isAmbiguousPresetId) is refused with a
    // message, and nothing is deleted; the delete question is refused the same way before it is
    // asked.
    void deleteConfirmedPreset (int result, const juce::String& confirmedId, const juce::File& file = {});

private:
    PresetCatalogue& catalogue;
    PresetBar& presetBar;
    AbStateSlots& slots;
    MorvDialog::EmbeddedDialogStack& dialogs;
    juce::Component& window;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetSaveDelete)
    JUCE_DECLARE_NON_COPYABLE (PresetSaveDelete)
};
