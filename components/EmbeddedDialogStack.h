#pragma once

#include "components/LaunchDialog.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace MorvDialog
{
// Connects a confirm card's buttons to the finish step (confirm 1, cancel 0) and installs its
// look-and-feel on the host. Return and Escape need no wiring: the host handles them. Null
// arguments leave the dialog unwired.
void wireConfirmContent (ConfirmContent* content, juce::Component* host, DialogResultCallback finish);

// As above for the preset name card, plus Return in its field (confirm 1); then gives the field
// the keyboard focus with the caret at the start and the whole text selected.
void wirePresetNameContent (PresetNameContent* content, juce::Component* host, DialogResultCallback finish);

// The dialogs of one window: owns the hosts that are shown over the parent (in the order they
// were shown), counts them and knows the one on top. The last one shown lies on top and has the
// keyboard focus (in its text field, when it has one); when it closes, the one below gets it back.
//
// The parent (the editor) owns the stack; destroying the stack closes every open dialog without
// calling any result handler. Message thread only.
class EmbeddedDialogStack : public DialogOwner
{
public:
    explicit EmbeddedDialogStack (juce::Component& parentToCover);
    ~EmbeddedDialogStack() override;

    // Runs before a host is shown (the editor closes its menus there).
    std::function<void()> onBeforeShow;

    // Runs after a host has been shown or closed (the editor re-applies its z-order there, ending
    // with bringTopDialogToFront).
    std::function<void()> onDialogsChanged;

    juce::Component* showEmbeddedDialog (std::unique_ptr<juce::Component> host) override;
    void closeEmbeddedDialog (juce::Component* host) override;

    // A question or message; onResult gets 1 (confirm) or 0 (cancel). An empty cancel text shows
    // the confirm button alone; an empty confirm text shows "OK".
    void showConfirmDialog (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                            const juce::String& cancelText, std::function<void (int)> onResult);

    // A preset name prompt with the initial text selected; onResult gets the result and the text
    // exactly as typed.
    void showPresetNameDialog (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                               std::function<void (int, const juce::String&)> onResult);

    // Closes every open dialog without calling its result handler (the window is closing).
    void closeAll();

    // Gives the top dialog the parent's whole area and puts it above the parent's other children.
    // Unless the focus is already inside it, its text field (or, without one, the host) takes the
    // keyboard focus, but only while the window has the X focus: a focus that went to another
    // window stays there.
    void bringTopDialogToFront();

    // The host shown last and still open, or null.
    juce::Component* getTopDialog() const noexcept { return topDialog.getComponent(); }

    int getOpenDialogCount() const noexcept { return openDialogCount.load(); }

private:
    void dialogsChanged();

    juce::Component::SafePointer<juce::Component> parent;
    std::atomic<int> openDialogCount { 0 };
    juce::Component::SafePointer<juce::Component> topDialog;
    std::vector<std::unique_ptr<juce::Component>> embeddedDialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedDialogStack)
};
} // namespace MorvDialog
