/*
 * Turns key presses that reach the window into editor command ids and runs them through the
 * command table the window fills. attach registers a single listener; repeated calls do nothing
 * until detach. For each key the listener first checks for a focused text editor, an open dialog
 * or disabled shortcuts. Otherwise it asks commandForKey for an id and passes it to handleCommand.
 */
#include "editor/KeyboardShortcuts.h"

#include "components/EmbeddedDialogStack.h"

bool isTextEditorFocused()
{
    // Walks from the focused component up through its parents, so a focused child inside a text
    // editor counts too; with no focus the loop never runs and the result is false.
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return true;
    return false;
}

//==============================================================================
// Turns key presses that reach the window into its commands. Keys it does not use go on to
// JUCE and the host.
class KeyboardShortcuts::InfoKeyListener : public juce::KeyListener
{
public:
    InfoKeyListener (KeyboardShortcuts& ownerToUse, juce::Component& windowToUse)
        : owner (ownerToUse), window (&windowToUse)
    {
    }

    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        // The window pointer turns null once the window is deleted. Returning false lets the key
        // go on to JUCE and the host.
        if (window == nullptr || isTextEditorFocused() || ! owner.areShortcutsEnabled())
            return false;

        // A confirmation or name dialog is answered first; letters typed meanwhile must not
        // step presets, switch slots or delete the wrong preset behind it.
        if (owner.dialogs.getOpenDialogCount() > 0)
            return false;

        const auto command = commandForKey (key);
        if (command == 0)
            return false;

        // Carried out at once, before the key press returns.
        owner.handleCommand (command);
        // True for every mapped key, whatever handleCommand returns, so the key is consumed even
        // when the table has no entry for it.
        return true;
    }

private:
    KeyboardShortcuts& owner;
    juce::Component::SafePointer<juce::Component> window;
};

//==============================================================================
KeyboardShortcuts::KeyboardShortcuts (juce::Component& windowToUse, const MorvDialog::EmbeddedDialogStack& dialogsToCheck,
                                      std::function<bool()> shortcutsEnabled)
    : window (windowToUse), dialogs (dialogsToCheck), areShortcutsEnabled (std::move (shortcutsEnabled))
{
}

KeyboardShortcuts::~KeyboardShortcuts() = default;

void KeyboardShortcuts::attach()
{
    if (keyListener != nullptr)
        return;

    keyListener = std::make_unique<InfoKeyListener> (*this, window);
    window.addKeyListener (keyListener.get());
}

void KeyboardShortcuts::detach()
{
    if (keyListener == nullptr)
        return;

    window.removeKeyListener (keyListener.get());
    keyListener.reset();
}

int KeyboardShortcuts::commandForKey (const juce::KeyPress& key)
{
    // Letters are compared upper-cased, so 'a', 'A' and Shift+A all switch slots. A letter wins
    // before the Shift check, and an arrow key has no text character, so it falls through to it.
    switch (juce::CharacterFunctions::toUpperCase (key.getTextCharacter()))
    {
        case 'I': return EditorCommands::toggleExtraControls;
        case 'A': return EditorCommands::switchSlot;
        case 'B': return EditorCommands::toggleBypass;
        case 'C': return EditorCommands::copyLiveSlot;
        case 'G': return EditorCommands::toggleV3Panel;
        case 'P': return EditorCommands::togglePresetMenu;
        case 'M': return EditorCommands::cycleCleanMode;
        default: break;
    }

    if (key.getModifiers().isShiftDown())
    {
        if (key.getKeyCode() == juce::KeyPress::rightKey)
            return EditorCommands::nextPreset;
        if (key.getKeyCode() == juce::KeyPress::leftKey)
            return EditorCommands::previousPreset;
    }

    // 0 means no command; every EditorCommands id is non-zero.
    return 0;
}

bool KeyboardShortcuts::handleCommand (int commandId)
{
    // Also the path for command messages; an unknown id or an empty function gives false.
    const auto command = commands.find (commandId);
    if (command == commands.end() || command->second == nullptr)
        return false;

    command->second();
    return true;
}
