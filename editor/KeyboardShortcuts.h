#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

namespace MorvDialog
{
class EmbeddedDialogStack;
}

// The editor's command ids: the key listener carries them out, and a command message with one
// of them reaches the same commands through the window's handleCommandMessage.
namespace EditorCommands
{
enum : int
{
    toggleExtraControls = 0xA5C1, // I
    switchSlot = 0xA5C2,          // A
    toggleBypass = 0xA5C3,        // B
    copyLiveSlot = 0xA5C4,        // C
    togglePresetMenu = 0xA5CA,    // P
    nextPreset = 0xA5CB,          // Shift+Right
    previousPreset = 0xA5CC,      // Shift+Left
    cycleCleanMode = 0xA5CD,      // M
    toggleV3Panel = 0xA5CE        // G
};
}

// True when the component with the keyboard focus, or one of its parents, is a text editor.
bool isTextEditorFocused();

// The editor's keyboard shortcuts: the letters I, A, B, C, P, M and G, and Shift with the left or
// right arrow. A key press that reaches the window becomes a command id, carried out through the
// command table, which the window fills. Silent while a text field has the focus, while a
// dialog is open and while the user has switched the shortcuts off. Message thread.
class KeyboardShortcuts
{
public:
    // `areShortcutsEnabled` reads the user's setting.
    KeyboardShortcuts (juce::Component& window, const MorvDialog::EmbeddedDialogStack& dialogs,
                       std::function<bool()> areShortcutsEnabled);
    ~KeyboardShortcuts();

    // What each command id does.
    std::map<int, std::function<void()>> commands;

    // Registers and removes the key listener on the window.
    void attach();
    void detach();

    // The command a key press stands for, or 0.
    static int commandForKey (const juce::KeyPress& key);

    // Carries out a command; false for an id that is not one of the editor's.
    bool handleCommand (int commandId);

private:
    class InfoKeyListener;

    juce::Component& window;
    const MorvDialog::EmbeddedDialogStack& dialogs;
    std::function<bool()> areShortcutsEnabled;
    std::unique_ptr<InfoKeyListener> keyListener;

    JUCE_DECLARE_NON_COPYABLE (KeyboardShortcuts)
};
