/*
 * Runs the save and delete dialogs for user presets. Saving asks for a name seeded from the live
 * preset, cleans it with the store's sanitiser and asks before overwriting an existing file. On
 * success it rebuilds the catalogue and loads "User/<name>"; a failing save code is reported
 * through describeSaveFailure. Deleting refuses an empty, factory or ambiguous id and captures the
 * resolved file when asking. It checks ambiguity again once the question is answered, then deletes
 * only a file inside the user or presets folder and outside the factory folder. Every dialog
 * callback holds a weak reference, so an answer that arrives after this object is gone does
 * nothing.
 */
#include "editor/PresetSaveDelete.h"

#include "components/EmbeddedDialogStack.h"
#include "editor/PresetBar.h"
#include "editor/PresetCatalogue.h"
#include "processor/presets/PresetManager.h"
#include "processor/state/AbStateSlots.h"

namespace
{
const juce::String invalidNameTitle ("Invalid Name");
const juce::String invalidNameMessage (
    "That preset name is not valid on macOS/Windows. Remove reserved characters or trailing dots/spaces.");

// A message with a single "OK" whose answer changes nothing.
void showMessage (MorvDialog::EmbeddedDialogStack& dialogs, const juce::String& title, const juce::String& message)
{
    dialogs.showConfirmDialog (title, message, "OK", {}, [] (int) {});
}

// How the delete question names the file that would go: by the id when the id spells the
// file's path, otherwise by that path with its extension.
juce::String nameOfFileToDelete (const PresetManager& store, const juce::String& id, const juce::File& file)
{
    const auto relative = store.getRelativePresetPath (file);
    // Example: id "User/Warm" with relative path "User/Warm.morv" is shown as "User/Warm", while a
    // file at "User/Old/Warm.morv" for that id is shown by its path. An empty relative path also
    // falls back to the id.
    return relative.isEmpty() || relative == id + ".morv" ? id : relative;
}

juce::String cannotTellApartMessage (const juce::String& id)
{
    return "Another preset file now answers to \"" + id
           + "\" too, so the file this preset was loaded from can no longer be told apart. Nothing was deleted.";
}
} // namespace

SaveFailureText describeSaveFailure (int code)
{
    switch (code)
    {
        // Codes come from saveUserPreset, where 0 is treated as success; an unknown code gets a
        // title with an empty message.
        case 1: return { invalidNameTitle, invalidNameMessage };
        case 2: return { "Preset Folder Error", "The preset folder could not be created." };
        case 3: return { "No Write Access", "This preset location is not writable. Check folder permissions." };
        case 4: return { "Temporary File Error", "A temporary preset file could not be created." };
        case 5: return { "Write Error", "The preset data could not be written to disk." };
        case 6: return { "Commit Error", "The preset file could not replace the target file." };
        case 7: return { "Save Failed", "The preset could not be saved." };
        default: return { "Save Failed", {} };
    }
}

PresetSaveDelete::PresetSaveDelete (PresetCatalogue& catalogueToUse, PresetBar& presetBarToUse, AbStateSlots& slotsToUse,
                                    MorvDialog::EmbeddedDialogStack& dialogsToUse, juce::Component& windowToRepaint)
    : catalogue (catalogueToUse), presetBar (presetBarToUse), slots (slotsToUse), dialogs (dialogsToUse), window (windowToRepaint)
{
}

//==============================================================================
void PresetSaveDelete::showSavePresetDialog()
{
    catalogue.refreshIfNeeded();

    juce::String initial ("My Preset");
    const auto id = slots.getLiveSlotInfo().presetId.trim();
    // An empty or factory id keeps "My Preset". "User/Warm" proposes "Warm", and an id without a
    // folder is used whole.
    if (id.isNotEmpty() && ! isFactoryPresetId (id))
    {
        juce::String folder, name;
        initial = splitPresetId (id, folder, name) ? name : id;
    }

    juce::WeakReference<PresetSaveDelete> safeThis (this);
    dialogs.showPresetNameDialog ("Save Preset", "Enter a name for the new preset", initial,
                                  [safeThis] (int result, const juce::String& text)
                                  {
                                      if (safeThis != nullptr)
                                          safeThis->handleSavePresetResult (result, text);
                                  });
}

void PresetSaveDelete::handleSavePresetResult (int result, const juce::String& text)
{
    // Any answer other than 1 counts as a cancel; every path out repaints the window.
    if (result != 1)
    {
        window.repaint();
        return;
    }

    // The store's own cleaner, so the file written and the preset loaded afterwards are the same.
    // The store's own cleaning: saving under it writes exactly User/<name>.morv, so "User/<name>"
    // loads that file.
    const auto name = PresetManager::sanitisePresetName (text);
    // A name that cleans down to nothing is rejected before the disk is touched.
    if (name.isEmpty())
    {
        showMessage (dialogs, invalidNameTitle, invalidNameMessage);
        window.repaint();
        return;
    }

    auto* store = catalogue.getStore();
    const auto file = store != nullptr ? store->getUserPresetFile (name) : juce::File();
    // Only an existing file raises the overwrite question. The cleaned name is captured by value,
    // so a confirmed overwrite saves under the same name.
    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
    {
        juce::WeakReference<PresetSaveDelete> safeThis (this);
        dialogs.showConfirmDialog ("Overwrite Preset", "\"" + name + "\" already exists. Overwrite it?", "Overwrite",
                                   "Cancel",
                                   [safeThis, name] (int answer)
                                   {
                                       if (safeThis == nullptr)
                                           return;
                                       if (answer == 1)
                                           safeThis->savePresetAndReport (name);
                                       safeThis->window.repaint();
                                   });
        return;
    }

    savePresetAndReport (name);
    window.repaint();
}

void PresetSaveDelete::savePresetAndReport (const juce::String& cleanedName)
{
    auto* store = catalogue.getStore();
    if (store == nullptr)
        return;

    const auto result = store->saveUserPreset (cleanedName);
    if (result.code == 0)
    {
        // The cache is rebuilt first, so the catalogue lists the new file before the preset bar
        // loads "User/<name>".
        catalogue.refreshPresetCache();
        presetBar.loadPresetById ("User/" + cleanedName);
        return;
    }

    const auto failure = describeSaveFailure (result.code);
    showMessage (dialogs, failure.title, failure.message);
}

//==============================================================================
void PresetSaveDelete::showDeletePresetDialog()
{
    catalogue.refreshIfNeeded();

    const auto id = slots.getLiveSlotInfo().presetId;

    // Checks run in this order: nothing selected, a factory id, then an id that more than one file
    // answers to.
    if (id.isEmpty())
    {
        showMessage (dialogs, "Delete Preset", "No preset selected. Select a preset to delete.");
        return;
    }

    if (isFactoryPresetId (id))
    {
        showMessage (dialogs, "Delete Preset", "Factory presets cannot be deleted.");
        return;
    }

    auto* store = catalogue.getStore();
    if (store != nullptr && store->isAmbiguousPresetId (id))
    {
        showMessage (dialogs, "Delete Preset", cannotTellApartMessage (id));
        return;
    }

    // The file the preset was loaded from (the store keeps it for the id), or the one file the
    // id can be read as. The question names it, and the handler deletes exactly that file,
    // whatever the live slot holds, or the id is read as, by the time it is answered.
    const auto file = store != nullptr ? store->resolvePresetFile (id) : juce::File();
    // Without a store, the question names the bare id.
    const auto name = store != nullptr ? nameOfFileToDelete (*store, id, file) : id;

    juce::WeakReference<PresetSaveDelete> safeThis (this);
    dialogs.showConfirmDialog ("Delete Preset", "Are you sure you want to permanently delete\n\"" + name + "\"?",
                               "Delete", "Cancel",
                               [safeThis, id, file] (int result)
                               {
                                   if (safeThis != nullptr)
                                       safeThis->deleteConfirmedPreset (result, id, file);
                               });
}

void PresetSaveDelete::deleteConfirmedPreset (int result, const juce::String& id, const juce::File& confirmedFile)
{
    // A cancel, or an empty id, deletes nothing.
    if (result != 1 || id.isEmpty())
    {
        window.repaint();
        return;
    }

    if (auto* store = catalogue.getStore())
    {
        // A namesake that arrived while the question was open must not be taken for the preset.
        if (store->isAmbiguousPresetId (id))
        {
            showMessage (dialogs, "Delete Preset", cannotTellApartMessage (id));
            window.repaint();
            return;
        }

        // A default-constructed confirmed file falls back to resolving the id again at answer
        // time.
        const auto file = confirmedFile != juce::File() ? confirmedFile : store->resolvePresetFile (id);
        const auto insideUserOrPresets = file.isAChildOf (store->userFolder) || file.isAChildOf (store->presetsRoot);

        // forgetLoadedPreset runs only after deleteFile succeeds. A file that is missing, inside
        // the factory folder or outside both the user and presets folders is left alone, and no
        // message is shown.
        if (file.getFullPathName().isNotEmpty() && file.existsAsFile() && ! file.isAChildOf (store->factoryFolder)
            && insideUserOrPresets && file.deleteFile())
            store->forgetLoadedPreset (id);
    }

    // Whether or not a file was deleted, the cache is rebuilt and "Factory/Default" is loaded.
    catalogue.refreshPresetCache();
    presetBar.loadPresetById ("Factory/Default");
    window.repaint();
}
