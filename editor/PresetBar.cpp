#include "editor/PresetBar.h"

#include "components/EmbeddedDialogStack.h"
#include "editor/EditorChildren.h"
#include "editor/EditorLayers.h"
#include "editor/ModeButtons.h"
#include "editor/PresetCatalogue.h"
#include "processor/Parameters.h"
#include "processor/presets/PresetManager.h"
#include "processor/state/AbStateSlots.h"

namespace
{
const juce::String factoryDefaultId ("Factory/Default");
const juce::String bareDefaultId ("Default");

bool isUsableFile (const juce::File& file)
{
    return file.getFullPathName().isNotEmpty() && file.existsAsFile();
}

// The name an entry is known by in the display: its name part, or the whole id without a folder.
juce::String displayKey (const juce::String& id)
{
    juce::String folder, name;
    return splitPresetId (id, folder, name) ? name : id;
}
} // namespace

PresetBar::PresetBar (EditorChildren& childrenToUse, EditorLayers& layersToUse, PresetCatalogue& catalogueToUse,
                      ModeButtons& modeButtonsToUse, AbStateSlots& slotsToUse, juce::AudioProcessorValueTreeState& treeToUse,
                      MorvDialog::EmbeddedDialogStack& dialogsToUse)
    : children (childrenToUse),
      layers (layersToUse),
      catalogue (catalogueToUse),
      modeButtons (modeButtonsToUse),
      slots (slotsToUse),
      tree (treeToUse),
      dialogs (dialogsToUse)
{
}

void PresetBar::stepPreset (int direction)
{
    catalogue.refreshIfNeeded();
    if (catalogue.getStore() == nullptr || catalogue.getCache().empty())
        return;

    const auto list = catalogue.buildPresetStepList();
    const auto n = (int) list.size();
    if (n == 0)
        return;

    auto current = slots.getLiveSlotInfo().presetId.trim();
    if (current.isEmpty())
        current = catalogue.getDefaultPresetId();

    const auto index = juce::jmax (0, findPresetIdIndex (list, current)); // not in the list: from the first

    const auto step = direction < 0 ? -1 : 1;
    loadListedPreset (list[(size_t) (((index + step) % n + n) % n)]);
}

bool PresetBar::loadListedPreset (const juce::String& id)
{
    // The file the row was listed for, not whatever the id is read as by now: another instance
    // may have saved a namesake that answers to it first.
    if (const auto* entry = catalogue.findListedEntry (id); entry != nullptr && entry->file != juce::File())
        return loadPresetFile (entry->id, entry->file);

    return loadPresetById (id);
}

void PresetBar::reportLoadFailure (const juce::String& id)
{
    dialogs.showConfirmDialog ("Preset Not Loaded", "The preset \"" + displayKey (id) + "\" could not be read.", "OK",
                               {}, nullptr);
    updatePresetDisplay();
}

bool PresetBar::loadPresetById (const juce::String& id)
{
    auto* store = catalogue.getStore();
    if (store == nullptr)
        return false;

    auto target = id.trim();
    if (target.isEmpty())
        target = catalogue.getDefaultPresetId();
    auto file = catalogue.presetFileForId (target);

    // Only the default preset has a stand-in: without "Factory/Default" a bare "Default" does.
    // Any other preset loads as the very file it names or not at all; loading the default in
    // its place would throw away the user's settings under a name they did not pick.
    const auto isDefaultId = [] (const juce::String& s)
    { return s.equalsIgnoreCase (factoryDefaultId) || s.equalsIgnoreCase (bareDefaultId); };

    if (! isUsableFile (file) && isDefaultId (target))
        for (const auto& standIn : { factoryDefaultId, bareDefaultId })
            if (const auto fallback = catalogue.presetFileForId (standIn); isUsableFile (fallback))
            {
                target = standIn;
                file = fallback;
                break;
            }

    return loadPresetFile (target, file);
}

bool PresetBar::loadPresetFile (const juce::String& target, const juce::File& file)
{
    auto* store = catalogue.getStore();
    if (store == nullptr)
        return false;

    if (! isUsableFile (file))
    {
        // The preset is gone (or never was): nothing is loaded, so the slot keeps its preset,
        // values and dirty state rather than being labelled as a preset it does not hold.
        reportLoadFailure (target);
        return false;
    }

    if (onBeforeLoad != nullptr)
        onBeforeLoad();

    // The load and the slot's new name are one slot operation for a host saving or restoring
    // the state on another thread.
    const AbStateSlots::ScopedOperation operation (slots);

    if (! store->loadPresetFile (file))
    {
        // The file could not be read: the slot keeps its preset and its values, and the user
        // is told instead of seeing a load that did not happen.
        reportLoadFailure (target);
        return false;
    }

    // From now on the id names this very file, whatever appears beside it later.
    store->rememberLoadedPreset (target, file);

    // The bypass belongs to no preset, and the store leaves it as it is: nothing is put back,
    // which could only undo a change the host made meanwhile. The overlay shows it at once.
    layers.showBypassState (isParameterOn (tree, ParamIDs::bypassOn), false);

    slots.setActivePresetId (target);

    modeButtons.updateAll();
    modeButtons.updateBackgroundForCleanMode (false);
    children.presetDisplayButton.animateHoverTo (0.0f);

    updatePresetDisplay();

    auto& flash = children.presetFlashOverlay;
    const auto& display = children.presetDisplayButton;
    matchButtonShape (flash, display);
    flash.setBounds (display.getBounds());
    flash.toFront (false);
    flash.startFlash (0.4f, 50, 300, 1);

    layers.refreshPanelsAndOverlays();
    return true;
}

void PresetBar::updatePresetDisplay()
{
    catalogue.refreshIfNeeded();

    const auto live = slots.getLiveSlotInfo();

    auto id = live.presetId.trim();
    if (catalogue.getCache().empty() || id.isEmpty() || ! catalogue.presetFileExists (id))
        id = catalogue.getDefaultPresetId();

    const auto dirty = live.dirtyMask != 0;

    juce::String prefix, base;
    if (! splitPresetId (id, prefix, base))
    {
        base = id;
        prefix = "User";
    }

    // A name that more than one preset carries is shown with its folder.
    int count = 0;
    const auto lowerBase = base.toLowerCase();
    for (const auto& entry : catalogue.getCache())
        if (displayKey (entry.id).toLowerCase() == lowerBase)
            ++count;

    const auto text = count > 1 ? prefix + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\xa2 ")) + base : base;

    auto& button = children.presetDisplayButton;
    button.getProperties().set ("presetName", text);
    button.getProperties().set ("presetDirty", dirty);
    button.setTooltip (id);
    button.setButtonText (" " + text + " " + (dirty ? " *" : ""));
}
