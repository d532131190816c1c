#pragma once

#include "components/BarButton.h"
#include "components/FocusKeepingTextEditor.h"
#include "components/MorvDialogLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The cards shown inside the in-window dialogs: a header line ("morvDSP  |" and the title), a
// message or a prompt with a text field, and one or two buttons. The cards know nothing of how
// they are shown; a dialog host (EmbeddedDialogHost.h) centres one over the dimmed editor, and
// the launcher connects its buttons to the dialog's result (LaunchDialog.h). Message thread only.
namespace MorvDialog
{
// Width of the text laid out on one line in the font: the bounding box of its glyphs, white space
// excluded, rounded up. 0 for an empty text.
int measureTextWidth (const juce::String& text, const juce::Font& font);

// The dialog's text field. Return runs onReturn when it is set, otherwise the text editor's
// listeners are told, as in a plain juce::TextEditor. A click into it keeps the focus in it
// whatever the window manager does around the click (FocusKeepingTextEditor.h).
class MorvDialogTextEditor : public FocusKeepingTextEditor
{
public:
    std::function<void()> onReturn;

    void returnPressed() override;
};

// Base of every dialog card: a non-opaque component painted as a rounded dark panel. It holds the
// look-and-feel of its dialog, which the wiring installs on the dialog's host; the card does not
// install it on itself.
class MorvModalContent : public juce::Component
{
public:
    MorvModalContent();

    void paint (juce::Graphics&) override;

    // Whether Return on the dialog's host may confirm the dialog.
    virtual bool canConfirmWithReturn() const { return true; }

    MorvDialogLookAndFeel dialogLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvModalContent)
};

// A question or a message with a confirm button and, unless the cancel text is empty, a cancel
// button. Empty texts fall back to "OK" and "CANCEL"; the buttons show their texts in capitals.
// 480 x 180.
class ConfirmContent : public MorvModalContent
{
public:
    ConfirmContent (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                    const juce::String& cancelText);

    void resized() override;

    juce::Label headerLabel;
    juce::Label titleLabel;
    juce::Label messageLabel;
    BarButton confirmButton;
    BarButton cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmContent)
};

// A prompt with a text field and the "CONFIRM" and "CANCEL" buttons. With returnConfirms the field
// is one line and Return in it runs onReturn; without, the field is multi-line, Return starts a
// new line and only Ctrl+Return (on the host) confirms. 640 x 384.
class TextInputContent : public MorvModalContent
{
public:
    TextInputContent (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                      bool returnConfirms);

    void resized() override;
    bool canConfirmWithReturn() const override { return returnConfirms; }

    std::function<void()> onReturn;

    juce::Label headerLabel;
    juce::Label titleLabel;
    juce::Label promptLabel;
    MorvDialogTextEditor textEditor;
    BarButton confirmButton;
    BarButton cancelButton;

    const bool returnConfirms;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInputContent)
};

// The preset name card: a text input laid out with a one-line field centred in the space above
// the buttons (made 640 x 224 by its launcher).
class PresetNameContent : public TextInputContent
{
public:
    using TextInputContent::TextInputContent;

    void resized() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNameContent)
};
} // namespace MorvDialog
