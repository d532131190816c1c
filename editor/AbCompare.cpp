/*
 * Drives the A/B compare controls. Selecting or switching a slot tells AbStateSlots which slot is
 * live, then reads that back into the two buttons and fires onLiveSlotChanged. A right-click
 * builds a MorvStateMenu inside a call-out box launched through EditorLayers. Its four items call
 * back into copySlotToOther, copyStateToClipboard, pasteStateFromClipboard and resetStateSlot
 * through a weak reference, so a click after this object is gone does nothing. Clipboard access
 * holds the clipboard's lock, slot reads and writes that belong together run under an
 * AbStateSlots::ScopedOperation, and the two are never held at once.
 */
#include "editor/AbCompare.h"

#include "components/EmbeddedDialogStack.h"
#include "components/EmbeddedFonts.h"
#include "editor/EditorChildren.h"
#include "editor/EditorLayers.h"
#include "editor/StateClipboard.h"
#include "processor/state/AbStateSlots.h"
#include "processor/state/StateSlot.h"

namespace
{
// Fixed size of the state menu. 128 is four items of itemHeight 32, so at this size every item
// gets its full height.
constexpr int menuWidth = 160;
constexpr int menuHeight = 128;
constexpr int itemHeight = 32;

// Maps any index to 0 or 1: negatives become 0 and anything above 1 becomes 1, so -3 selects A and
// 7 selects B. The slot methods below pass their index through here before touching the slots.
int clampSlot (int slot) noexcept
{
    return slot < 0 ? 0 : (slot > 1 ? 1 : slot);
}

//==============================================================================
// The A/B state menu: four items stacked in a call-out box beside the A or B button. Each item
// runs its action, then closes the box.
class MorvStateMenu : public juce::Component
{
public:
    // Takes the label of the first item, which names the copy direction, and whether the clipboard
    // held a pasteable state when the menu was built. The paste item stays disabled otherwise and
    // is not rechecked while the menu is open.
    MorvStateMenu (const juce::String& copyToOtherText, bool canPaste, std::function<void()> copyToOther,
                   std::function<void()> copyState, std::function<void()> pasteState, std::function<void()> reset)
        : copyToOtherButton (copyToOtherText, makeMontserratMediumFont (18.0f)),
          copyStateButton ("Copy state", makeMontserratMediumFont (18.0f)),
          pasteStateButton ("Paste state", makeMontserratMediumFont (18.0f)),
          resetButton ("Reset to default", makeMontserratMediumFont (18.0f))
    {
        setOpaque (false);

        setUpItem (copyToOtherButton, std::move (copyToOther));
        // Only the outer corners are rounded: the top item's two top corners and the last item's
        // two bottom corners. The middle items stay square, so the stack reads as one card.
        copyToOtherButton.setRoundedCorners (true, true, false, false);
        setUpItem (copyStateButton, std::move (copyState));
        copyStateButton.setRoundedCorners (false, false, false, false);
        setUpItem (pasteStateButton, std::move (pasteState));
        pasteStateButton.setRoundedCorners (false, false, false, false);
        setUpItem (resetButton, std::move (reset));
        resetButton.setRoundedCorners (false, false, true, true);

        pasteStateButton.setEnabled (canPaste);
    }

    // Paints nothing itself; being non-opaque, it lets the call-out box's background show around
    // the items.
    void paint (juce::Graphics&) override {}

    // Stacks the items from the top at itemHeight each, and the later items share whatever height
    // is left. At 128 pixels each item gets 32; at 80 the heights are 32, 32, 16 and 0.
    void resized() override
    {
        int y = 0;
        int remaining = getHeight();
        for (auto* item : { &copyToOtherButton, &copyStateButton, &pasteStateButton, &resetButton })
        {
            const auto h = juce::jmin (itemHeight, remaining);
            item->setBounds (0, y, getWidth(), h);
            y += h;
            remaining -= h;
        }
    }

    BarButton copyToOtherButton, copyStateButton, pasteStateButton, resetButton;

private:
    // Turns one item into a borderless, left-aligned row with bright text, and wires its click to
    // run the action and then close the box.
    void setUpItem (BarButton& item, std::function<void()> action)
    {
        addAndMakeVisible (item);
        item.setOutlined (false);
        item.brightText = true;
        item.textJustification = juce::Justification::centredLeft;
        item.textInset = 16;
        item.hoverBlend = true;
        item.setCornerRadius (12.0f);

        // The menu is reached through a SafePointer. If running the action deleted the menu, the
        // box lookup is skipped instead of touching a destroyed component.
        juce::Component::SafePointer<MorvStateMenu> safeMenu (this);
        item.onClick = [safeMenu, action = std::move (action)]
        {
            // An empty action is allowed; the box still closes.
            if (action != nullptr)
                action();

            // Dismissal comes after the action, so the action runs while the menu is still open.
            // If the menu is not inside a CallOutBox, the click leaves it open.
            if (safeMenu != nullptr)
                if (auto* box = safeMenu->findParentComponentOfClass<juce::CallOutBox>())
                    box->dismiss();
        };
    }
};
} // namespace

//==============================================================================
AbCompare::AbCompare (EditorChildren& childrenToUse, EditorLayers& layersToUse, AbStateSlots& slotsToUse,
                      MorvDialog::EmbeddedDialogStack& dialogsToUse,
                      juce::Component& windowToOpenOver, const bool& closing)
    : children (childrenToUse),
      layers (layersToUse),
      slots (slotsToUse),
      dialogs (dialogsToUse),
      window (windowToOpenOver),
      windowClosing (closing)
{
}

// Any slot other than 0 maps to the B button, so callers need not clamp first.
BarButton& AbCompare::buttonFor (int slot)
{
    return slot == 0 ? children.stateAButton : children.stateBButton;
}

// The one place onLiveSlotChanged is fired; an unset callback is skipped.
void AbCompare::liveSlotChanged()
{
    if (onLiveSlotChanged != nullptr)
        onLiveSlotChanged();
}

// Switches the processor first, then updateSlotButtons reads the live slot back, so the buttons
// show what the slots report. The callback fires even when the chosen slot was already live.
void AbCompare::selectSlot (int slot)
{
    if (clampSlot (slot) == 0)
        slots.switchToStateA();
    else
        slots.switchToStateB();

    updateSlotButtons();
    liveSlotChanged();
}

void AbCompare::switchToOtherSlot()
{
    // Goes through selectSlot, so the buttons and the callback update exactly as they do for a
    // click.
    selectSlot (slots.isStateA() ? 1 : 0);
}

void AbCompare::updateSlotButtons()
{
    // Exactly one of the two buttons ends up selected, both taken from the same isStateA reading.
    const auto aLive = slots.isStateA();
    children.stateAButton.setSelected (aLive);
    children.stateBButton.setSelected (! aLive);
}

//==============================================================================
bool AbCompare::clipboardHoldsPasteableState() const
{
    // The clipboard blob is copied under its lock, and the copy is validated after the lock is
    // released. The lock is therefore held only for the copy.
    juce::MemoryBlock data;
    {
        auto& clipboard = getStateClipboard();
        const juce::ScopedLock lock (clipboard.lock);
        copyBlob (data, clipboard.stateData);
    }
    return slots.isValidStateBlob (data);
}

void AbCompare::showStateMenu (int index, juce::Component& button)
{
    // windowClosing refers to the window's own flag and is read fresh on every call.
    if (windowClosing)
        return;

    index = clampSlot (index);

    // Any earlier box goes, even one that is already hidden and only waiting to be deleted: it
    // must not keep the editor's look-and-feel or listener.
    if (stateMenuBox != nullptr)
        dismissStateMenu();
    // Called only after any earlier box is gone, so the owner can close its other menu before this
    // one appears.
    if (onBeforeOpen != nullptr)
        onBeforeOpen();

    // Paste availability is decided once, here, before the menu is built.
    const auto canPaste = clipboardHoldsPasteableState();
    // Each item action captures a weak reference instead of this, so an item clicked after this
    // AbCompare is destroyed does nothing.
    juce::WeakReference<AbCompare> safeThis (this);

    // No flash here: copySlotToOther flashes the target itself, and only when the copy succeeded.
    auto copyToOther = [safeThis, index]
    {
        if (safeThis != nullptr)
            safeThis->copySlotToOther (index);
    };
    auto copyState = [safeThis, index]
    {
        // The button flashes only when the action reports success; a failed copy, paste or reset
        // shows nothing.
        if (safeThis != nullptr && safeThis->copyStateToClipboard (index))
            safeThis->layers.flashButtonOverlay (safeThis->buttonFor (index), 0.3f);
    };
    auto pasteState = [safeThis, index]
    {
        if (safeThis != nullptr && safeThis->pasteStateFromClipboard (index))
            safeThis->layers.flashButtonOverlay (safeThis->buttonFor (index), 0.35f);
    };
    auto reset = [safeThis, index]
    {
        if (safeThis != nullptr && safeThis->resetStateSlot (index))
            safeThis->layers.flashButtonOverlay (safeThis->buttonFor (index), 0.3f);
    };

    // Index 1 means the menu came from B, so the first item reads "Copy B to A".
    auto menu = std::make_unique<MorvStateMenu> (index == 1 ? "Copy B to A" : "Copy A to B", canPaste,
                                                 std::move (copyToOther), std::move (copyState),
                                                 std::move (pasteState), std::move (reset));
    menu->setSize (menuWidth, menuHeight);

    // The box points at the button's area moved up 12 pixels and keeps the place it takes there:
    // the card hangs 4 pixels below the A/B pair, centred under the button.
    const auto pointingArea = window.getLocalArea (button.getParentComponent(), button.getBounds()).translated (0, -12);
    auto& box = layers.launchMenuBox (std::move (menu), pointingArea, EditorLayers::MenuPlacement::besideArea);
    layers.fadeInMenuBox (box);

    // Kept as a SafePointer, so the reference becomes null on its own if the box is deleted
    // elsewhere; boxBeingDeleted clears it as well.
    stateMenuBox = &box;
    layers.refreshPanelsAndOverlays();

    // An open embedded dialog is brought back to the front, so it stays above the new menu box.
    if (dialogs.getOpenDialogCount() > 0)
        if (auto* dialog = dialogs.getTopDialog())
            dialog->toFront (true);
}

// Releases the box through EditorLayers only when the calling thread holds the message lock.
// Otherwise, or when no MessageManager exists, the box is not touched and only the pointer is
// dropped.
void AbCompare::dismissStateMenu()
{
    // A host may close the window from its own thread while it holds JUCE's message lock (the
    // Linux VST3 wrapper does): that counts as the message thread here.
    if (auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        manager != nullptr && manager->currentThreadHasLockedMessageManager())
    {
        if (auto* box = stateMenuBox.getComponent())
            layers.releaseMenuBox (*box);
    }
    // Cleared on every path, so a later showStateMenu never tries to dismiss a stale box.
    stateMenuBox = nullptr;
}

void AbCompare::boxBeingDeleted (juce::Component& component)
{
    // Every deleted component is reported here, and only the state-menu box clears the pointer.
    if (stateMenuBox.getComponent() == &component)
        stateMenuBox = nullptr;
}

//==============================================================================
bool AbCompare::copyStateToClipboard (int slot)
{
    slot = clampSlot (slot);

    // The settings and the name they go by are read as one: a host restore meanwhile waits.
    juce::MemoryBlock block;
    std::vector<float> baseline;
    juce::String presetId;
    bool dirty = false, valid = false;
    {
        const AbStateSlots::ScopedOperation operation (slots);
        // A slot that yields no blob returns false and leaves the clipboard as it was, so the menu
        // shows no flash.
        if (! slots.getSlotStateBlob (slot, block))
            return false;

        slots.getSlotBaseline (slot, baseline);
        // The id is stored trimmed. On paste, an id that ends up empty is replaced by a default
        // name.
        presetId = slots.getSlotPresetId (slot).trim();
        dirty = slots.isSlotDirty (slot);
        valid = slots.isSlotBaselineValid (slot);
    }

    // The slot scope has already closed, so the slot operation and the clipboard lock are never
    // held together.
    auto& clipboard = getStateClipboard();
    const juce::ScopedLock lock (clipboard.lock);
    // The swaps hand the freshly read buffers to the clipboard without copying. The locals then
    // hold the clipboard's old contents, which are dropped on return.
    clipboard.stateData.swapWith (block);
    clipboard.presetId = presetId;
    clipboard.dirty = dirty;
    clipboard.baselineValid = valid;
    clipboard.baseline.swap (baseline);
    return true;
}

bool AbCompare::pasteStateFromClipboard (int slot)
{
    slot = clampSlot (slot);

    juce::MemoryBlock data;
    juce::String presetId;
    bool dirty = false, valid = false;
    std::vector<float> baseline;
    {
        auto& clipboard = getStateClipboard();
        const juce::ScopedLock lock (clipboard.lock);
        copyBlob (data, clipboard.stateData);
        presetId = clipboard.presetId;
        dirty = clipboard.dirty;
        valid = clipboard.baselineValid;
        baseline = clipboard.baseline;
    }

    // The blob is checked before any slot is touched, so an unusable clipboard returns false with
    // the slot unchanged.
    if (! slots.isValidStateBlob (data))
        return false;

    // The settings and their name arrive together for a host saving meanwhile.
    {
        const AbStateSlots::ScopedOperation operation (slots);
        // If loading fails, the slot's name and metadata are left as they were.
        if (! slots.loadSlotState (slot, data))
            return false;

        // An empty preset id is stored as "Factory/Default", so a pasted slot always carries a
        // name.
        slots.setSlotMeta (slot, presetId.isNotEmpty() ? presetId : juce::String ("Factory/Default"), dirty, valid, baseline);
    }
    // Runs after the scoped operation has ended, so the callbacks and repaint do not hold it.
    refreshAfterStateChange (slot);
    return true;
}

bool AbCompare::resetStateSlot (int slot)
{
    slot = clampSlot (slot);
    // A failed reset returns false and refreshes nothing.
    if (! slots.resetSlotToDefault (slot))
        return false;

    refreshAfterStateChange (slot);
    return true;
}

bool AbCompare::copySlotToOther (int from)
{
    from = clampSlot (from);
    // The target is the other slot: 0 gives 1 and 1 gives 0.
    const auto to = 1 - from;

    // A copy that fails shows nothing: a flash would tell the user it had worked.
    if (! slots.copySlot (from, to))
        return false;

    // Refreshes the target, which fires onLiveSlotChanged only when the target is the live slot.
    refreshAfterStateChange (to);
    flashStateButton (to);
    return true;
}

bool AbCompare::copyLiveSlotToOther()
{
    // With A live, A is copied over B; with B live, B over A.
    return copySlotToOther (slots.isStateA() ? 0 : 1);
}

void AbCompare::refreshAfterStateChange (int slot)
{
    slot = clampSlot (slot);
    // Replacing the slot that is not live only refreshes the panels; the live-slot callback fires
    // only when the changed slot is the live one.
    const auto live = slots.isStateA() ? 0 : 1;
    if (slot == live)
        liveSlotChanged();

    layers.refreshPanelsAndOverlays();
    window.repaint();
}

// Indices outside 0 and 1 are not clamped here. They mean the slot that is not live, so with A
// live, -1 or 5 flash B. The unsigned cast turns negatives into large values, so one comparison
// catches both ends.
void AbCompare::flashStateButton (int index)
{
    auto target = index;
    if ((unsigned) index > 1u)
        target = slots.isStateA() ? 1 : 0;

    // Unlike the menu's copy, paste and reset flashes, this one passes its own colour and a count
    // of 2.
    layers.flashButtonOverlay (buttonFor (target), 0.4f, juce::Colour::fromString ("FFb84444"), 2);
}
