#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class AbStateSlots;
class BarButton;
class EditorChildren;
class EditorLayers;

namespace MorvDialog
{
class EmbeddedDialogStack;
}

// A/B compare in the top bar: the "A" and "B" buttons show and switch the live slot, and a
// right-click on either opens the state menu (copy to the other slot, copy and paste through the
// process-wide state clipboard, reset to the defaults). Each successful action flashes the
// slot's button. Message thread.
class AbCompare
{
public:
    // The state menu opens over `window`; nothing opens once `windowClosing` is true.
    AbCompare (EditorChildren& children, EditorLayers& layers, AbStateSlots& slots,
               MorvDialog::EmbeddedDialogStack& dialogs,
               juce::Component& window, const bool& windowClosing);

    // Runs before the state menu opens (the window closes its other menu there).
    std::function<void()> onBeforeOpen;
    // Runs when another slot became live or the live slot's state was replaced (the window
    // shows the live preset again).
    std::function<void()> onLiveSlotChanged;

    // A click on "A" (0) or "B" (1): that slot becomes live.
    void selectSlot (int slot);
    // The switch shortcut: the slot that is not live becomes live, without a click flash.
    void switchToOtherSlot();
    // Makes the A and B buttons show the processor's live slot.
    void updateSlotButtons();

    void showStateMenu (int index, juce::Component& button);
    void dismissStateMenu();

    bool copyStateToClipboard (int slot);
    bool pasteStateFromClipboard (int slot);
    bool resetStateSlot (int slot);
    // Copies a slot to the other one; on success refreshes and flashes the target twice in red
    // ("Copy A to B" / "Copy B to A"). A failed copy changes nothing in the editor.
    bool copySlotToOther (int from);
    // The same from the live slot (the copy shortcut).
    bool copyLiveSlotToOther();

    void refreshAfterStateChange (int slot);
    void flashStateButton (int index);

    // True when the clipboard holds a parameter state of this plug-in.
    bool clipboardHoldsPasteableState() const;

    juce::CallOutBox* getBox() const noexcept { return stateMenuBox.getComponent(); }
    void boxBeingDeleted (juce::Component& component);

private:
    void liveSlotChanged();
    BarButton& buttonFor (int slot);

    EditorChildren& children;
    EditorLayers& layers;
    AbStateSlots& slots;
    MorvDialog::EmbeddedDialogStack& dialogs;
    juce::Component& window;
    const bool& windowClosing;

    juce::Component::SafePointer<juce::CallOutBox> stateMenuBox;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AbCompare)
    JUCE_DECLARE_NON_COPYABLE (AbCompare)
};
