#pragma once

#include "components/PresetCalloutContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

class AbStateSlots;
class EditorChildren;
class EditorLayers;
class PresetCatalogue;
struct PresetEntry;

// The preset browser that drops down from the preset bar: every preset grouped by folder, then
// "Save Preset" and "Delete Current Preset", in a call-out box exactly as wide as "<", the
// display and ">". Remembers which groups are folded for as long as the editor lives, keeps the
// three preset buttons lit while open, and stops the press that closed it from reopening it at
// once. Message thread.
class PresetMenu
{
public:
    using Rows = std::vector<MorvDialog::PresetMenuRow>;

    static constexpr int rowHeight = 28;
    static constexpr int maxRowsHeight = 504; // 18 rows
    static constexpr int gapBelowDisplay = 6;
    static constexpr juce::uint32 reopenLockMs = 220;

    // `window` is the one the box opens over; nothing opens once `windowClosing` is true.
    PresetMenu (EditorChildren& children, EditorLayers& layers, PresetCatalogue& catalogue, AbStateSlots& slots,
                juce::Component& window, const bool& windowClosing);

    // Runs before the menu opens (the window closes its other menu there).
    std::function<void()> onBeforeOpen;
    // A preset row was chosen.
    std::function<void (const juce::String& presetId)> onPresetChosen;
    // "Save Preset" and "Delete Current Preset", after the menu has been dismissed.
    std::function<void()> onSavePreset;
    std::function<void()> onDeletePreset;

    // The display button's action (and the P shortcut's): closes an open menu and locks
    // reopening for a moment, otherwise opens it unless that lock is still running.
    void togglePresetMenu();
    void showPresetMenu();

    // The lock runs for reopenLockMs after the last close by the display or the P key, read as
    // the time elapsed since that close, so it holds across the millisecond counter's wrap
    // (every 2^32 ms, 49.7 days of uptime) as anywhere else. A new window has none.
    bool isPresetMenuReopenLocked() const;
    void lockPresetMenuReopen();

    // The clock the lock reads: JUCE's millisecond counter (a test may move it).
    std::function<juce::uint32()> readMillisecondCounter = [] { return juce::Time::getMillisecondCounter(); };

    // Posts the open box's dismissal (asynchronous); nothing when no box is open.
    void dismissPresetMenu();
    // The editor's destructor: detaches the look-and-feel and the listener, then dismisses.
    void dismissForShutdown();

    // The open box, or null once it has been deleted.
    juce::CallOutBox* getBox() const noexcept { return presetMenuBox.getComponent(); }
    bool isPresetMenuShowing() const;

    // Releases the hover lock of "<", the display and ">" once no menu is showing; buttons the
    // mouse is not over fade their highlight out.
    void clearMenuHoverLock();

    // Called by the editor's component listener when a call-out box is deleted.
    void boxBeingDeleted (juce::Component& component);

    // Row building, as the menu does it (exposed for tests). A preset row is current when its id
    // is `currentPresetId`, spelled exactly so.
    static void addCategoryRow (Rows& rows, const juce::String& key);
    static void addPresetRow (Rows& rows, const PresetEntry& entry, const juce::String& currentPresetId);
    int countVisiblePresetRows (const Rows& rows) const;
    Rows buildRows() const;

    const MorvDialog::CategoryExpandedMap& getCategoryExpanded() const noexcept { return categoryExpanded; }

private:
    EditorChildren& children;
    EditorLayers& layers;
    PresetCatalogue& catalogue;
    AbStateSlots& slots;
    juce::Component& window;
    const bool& windowClosing;

    juce::Component::SafePointer<juce::CallOutBox> presetMenuBox;
    std::optional<juce::uint32> presetMenuClosedAtMs; // the last close that locks reopening
    MorvDialog::CategoryExpandedMap categoryExpanded;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetMenu)
    JUCE_DECLARE_NON_COPYABLE (PresetMenu)
};
