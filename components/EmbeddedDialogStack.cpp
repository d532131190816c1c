#include "components/EmbeddedDialogStack.h"

#include "components/EmbeddedFonts.h"

#include <algorithm>

namespace MorvDialog
{
namespace
{
// Confirm gives 1, cancel 0; the host (and with it the card) draws with the card's look.
void wireButtonsAndLook (MorvModalContent& content, BarButton& confirmButton, BarButton& cancelButton,
                         juce::Component& host, const DialogResultCallback& finish)
{
    confirmButton.onClick = [finish] { finish (dialogConfirmed); };
    cancelButton.onClick = [finish] { finish (dialogCancelled); };

    if (&host.getLookAndFeel() != &content.dialogLookAndFeel)
        host.setLookAndFeel (&content.dialogLookAndFeel);
}

// What takes the keyboard focus in a dialog: its text field when it has one, otherwise the host
// (for Return and Escape).
juce::Component& focusTargetOf (juce::Component& host)
{
    if (auto* dialogHost = dynamic_cast<EmbeddedDialogHost*> (&host))
        if (auto* textInput = dynamic_cast<TextInputContent*> (dialogHost->getContent()))
            return textInput->textEditor;

    return host;
}
} // namespace

void wireConfirmContent (ConfirmContent* content, juce::Component* host, DialogResultCallback finish)
{
    if (content == nullptr || host == nullptr)
        return;

    wireButtonsAndLook (*content, content->confirmButton, content->cancelButton, *host, finish);
}

void wirePresetNameContent (PresetNameContent* content, juce::Component* host, DialogResultCallback finish)
{
    if (content == nullptr || host == nullptr)
        return;

    wireButtonsAndLook (*content, content->confirmButton, content->cancelButton, *host, finish);

    // Typing replaces the suggested name. The selection is made from the end back to the start,
    // so that the caret ends at the start (JUCE leaves it at whichever end was reached last).
    auto& field = content->textEditor;
    grabKeyboardFocusWithinActiveWindow (field);
    const auto length = juce::jmax (0, field.getText().length());
    field.setCaretPosition (length);
    field.setHighlightedRegion ({ 0, length });

    content->onReturn = [finish] { finish (dialogConfirmed); };
}

//==============================================================================
EmbeddedDialogStack::EmbeddedDialogStack (juce::Component& parentToCover)
    : parent (&parentToCover)
{
}

EmbeddedDialogStack::~EmbeddedDialogStack()
{
    closeAll();
}

// Each host's result callback is emptied first, so no key reaches a handler; the finish steps
// held by the cards' buttons do nothing once the stack itself has gone.
void EmbeddedDialogStack::closeAll()
{
    auto hosts = std::move (embeddedDialogs);
    embeddedDialogs.clear();
    topDialog = nullptr;
    openDialogCount.store (0);

    for (auto& host : hosts)
    {
        if (auto* dialogHost = dynamic_cast<EmbeddedDialogHost*> (host.get()))
            dialogHost->setResultCallback ({});

        // The parent is being torn down too: do not hand it the focus on the way out.
        if (host->hasKeyboardFocus (true))
            host->giveAwayKeyboardFocus();

        if (auto* owner = host->getParentComponent())
            owner->removeChildComponent (host.get());

        releaseDialogHost (std::move (host));
    }
}

juce::Component* EmbeddedDialogStack::showEmbeddedDialog (std::unique_ptr<juce::Component> host)
{
    if (host == nullptr)
        return nullptr;

    if (parent == nullptr)
    {
        releaseDialogHost (std::move (host));
        return nullptr;
    }

    if (onBeforeShow != nullptr)
        onBeforeShow();

    const juce::Component::SafePointer<juce::Component> shown (host.get());
    embeddedDialogs.push_back (std::move (host));

    shown->setVisible (true);
    parent->addChildComponent (shown.getComponent(), -1);
    shown->setBounds (parent->getLocalBounds());

    topDialog = shown;
    ++openDialogCount;
    dialogsChanged();

    if (shown != nullptr)
        grabKeyboardFocusWithinActiveWindow (focusTargetOf (*shown));

    return shown.getComponent();
}

void EmbeddedDialogStack::closeEmbeddedDialog (juce::Component* host)
{
    if (host == nullptr)
        return;

    const auto found = std::find_if (embeddedDialogs.begin(), embeddedDialogs.end(),
                                     [host] (const auto& owned) { return owned.get() == host; });
    if (found == embeddedDialogs.end())
        return;

    // The look-and-feel lives in the content; no later key press may report a result.
    host->setLookAndFeel (nullptr);
    if (auto* dialogHost = dynamic_cast<EmbeddedDialogHost*> (host))
        dialogHost->setResultCallback ({});

    if (auto* owner = host->getParentComponent())
        owner->removeChildComponent (host);

    auto closed = std::move (*found);
    embeddedDialogs.erase (found);
    releaseDialogHost (std::move (closed));

    if (openDialogCount.fetch_sub (1) <= 1)
        openDialogCount.store (0);

    topDialog = embeddedDialogs.empty() ? nullptr : embeddedDialogs.back().get();

    bringTopDialogToFront();
    dialogsChanged();
}

void EmbeddedDialogStack::bringTopDialogToFront()
{
    if (topDialog == nullptr || parent == nullptr)
        return;

    topDialog->setBounds (parent->getLocalBounds());
    topDialog->toFront (false);

    if (! topDialog->hasKeyboardFocus (true))
        grabKeyboardFocusWithinActiveWindow (focusTargetOf (*topDialog));
}

void EmbeddedDialogStack::dialogsChanged()
{
    if (onDialogsChanged != nullptr)
        onDialogsChanged();
}

//==============================================================================
void EmbeddedDialogStack::showConfirmDialog (const juce::String& title, const juce::String& message,
                                             const juce::String& confirmText, const juce::String& cancelText,
                                             std::function<void (int)> onResult)
{
    launchDialog<ConfirmContent> (
        this,
        [title, message, confirmText, cancelText] { return new ConfirmContent (title, message, confirmText, cancelText); },
        wireConfirmContent,
        [onResult = std::move (onResult)] (ConfirmContent*, int result)
        {
            if (onResult != nullptr)
                onResult (result);
        });
}

void EmbeddedDialogStack::showPresetNameDialog (const juce::String& title, const juce::String& prompt,
                                                const juce::String& initialText,
                                                std::function<void (int, const juce::String&)> onResult)
{
    launchDialog<PresetNameContent> (
        this,
        [title, prompt, initialText]
        {
            auto* content = new PresetNameContent (title, prompt, initialText, true);
            content->setSize (640, 224);
            content->promptLabel.setFont (makeMontserratMediumFont (15.0f));
            return content;
        },
        wirePresetNameContent,
        [onResult = std::move (onResult)] (PresetNameContent* content, int result)
        {
            if (onResult != nullptr)
                onResult (result, content != nullptr ? content->textEditor.getText() : juce::String());
        });
}
} // namespace MorvDialog
