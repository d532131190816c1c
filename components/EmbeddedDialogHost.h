#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace MorvDialog
{
// A dialog's result: 1 confirm (confirm button, Return where allowed), 0 cancel (cancel button,
// Escape).
using DialogResult = int;
constexpr DialogResult dialogConfirmed = 1;
constexpr DialogResult dialogCancelled = 0;

// The finish step of one dialog: reports the result and closes the dialog.
using DialogResultCallback = std::function<void (int result)>;

// The layer that covers the whole editor while a dialog is shown: it dims everything below at
// black 0x80, takes every mouse click (so nothing below can be clicked) without taking the
// keyboard focus from a click, and centres its content card at the card's own size (640 x 384
// for a card with no size yet).
//
// Keys that reach it: Escape cancels and is always consumed; Return confirms when the content
// allows it (MorvModalContent::canConfirmWithReturn) or Ctrl is held; anything else goes on.
//
// The host owns its content. A content that has been deleted by someone else is treated as
// absent. Before the content (and the look-and-feel it holds) is destroyed, the host drops any
// look-and-feel set on itself.
class EmbeddedDialogHost : public juce::Component
{
public:
    explicit EmbeddedDialogHost (std::unique_ptr<juce::Component> content);
    ~EmbeddedDialogHost() override;

    // Replaces the result callback. An empty function detaches the host from its dialog: keys
    // then report nothing.
    void setResultCallback (DialogResultCallback callback);

    // The content, or null once it has gone.
    juce::Component* getContent() const noexcept { return content.getComponent(); }

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    juce::Component::SafePointer<juce::Component> content;
    DialogResultCallback resultCallback;
    std::unique_ptr<juce::Component> ownedContent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedDialogHost)
};

// A host showing the content (which may be null), with no result callback yet.
std::unique_ptr<EmbeddedDialogHost> makeEmbeddedDialogHost (std::unique_ptr<juce::Component> content);

// Marks a dialog callback (a finish step with its result handler) as running for the scope of
// the object. While one runs, hosts that are closed are destroyed from the message loop instead
// of at once: the button click, Return or key press that led to the callback is still inside the
// content's own code. Message thread only.
class ScopedDialogCallback
{
public:
    ScopedDialogCallback();
    ~ScopedDialogCallback();

    JUCE_DECLARE_NON_COPYABLE (ScopedDialogCallback)
};

bool isDialogCallbackRunning();

// Destroys a host that is no longer shown: at once when no dialog callback is running, else once
// the message loop runs again (when the message loop is gone, at once).
void releaseDialogHost (std::unique_ptr<juce::Component> host);
} // namespace MorvDialog
