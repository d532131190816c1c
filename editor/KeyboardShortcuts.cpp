#include "editor/KeyboardShortcuts.h"

#include "editor/PluginEditor.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

bool isTextEditorFocused()
{
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return true;
    return false;
}

//==============================================================================
// Turns key presses that reach the editor into its commands. Keys it does not use go on to
// JUCE and the host.
class KeyboardShortcuts::InfoKeyListener : public juce::KeyListener
{
public:
    explicit InfoKeyListener (MorvVeltraneAudioProcessorEditor& editorToUse) : editor (&editorToUse) {}

    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        if (editor == nullptr || isTextEditorFocused() || ! editor->areShortcutsEnabled())
            return false;

        // A confirmation or name dialog is answered first; letters typed meanwhile must not
        // step presets, switch slots or delete the wrong preset behind it.
        if (editor->getDialogs().getOpenDialogCount() > 0)
            return false;

        const auto command = commandForKey (key);
        if (command == 0)
            return false;

        editor->handleCommandMessage (command);
        return true;
    }

private:
    juce::Component::SafePointer<MorvVeltraneAudioProcessorEditor> editor;
};

//==============================================================================
KeyboardShortcuts::KeyboardShortcuts (MorvVeltraneAudioProcessorEditor& editorToUse)
    : editor (editorToUse)
{
}

KeyboardShortcuts::~KeyboardShortcuts() = default;

void KeyboardShortcuts::attach()
{
    if (keyListener != nullptr)
        return;

    keyListener = std::make_unique<InfoKeyListener> (editor);
    editor.addKeyListener (keyListener.get());
}

void KeyboardShortcuts::detach()
{
    if (keyListener == nullptr)
        return;

    editor.removeKeyListener (keyListener.get());
    keyListener.reset();
}

int KeyboardShortcuts::commandForKey (const juce::KeyPress& key)
{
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

    return 0;
}

bool KeyboardShortcuts::handleCommand (int commandId)
{
    switch (commandId)
    {
        case EditorCommands::toggleExtraControls:
            editor.getSidePanels().toggleExtraControlsFromShortcut();
            return true;

        case EditorCommands::switchSlot:
            editor.getAbCompare().switchToOtherSlot();
            return true;

        case EditorCommands::toggleBypass:
            if (auto* bypass = editor.getValueTreeState().getParameter (ParamIDs::bypassOn))
            {
                bypass->beginChangeGesture();
                bypass->setValueNotifyingHost (bypass->getValue() < 0.5f ? 1.0f : 0.0f);
                bypass->endChangeGesture();
            }
            return true;

        case EditorCommands::copyLiveSlot:
            editor.getAbCompare().copyLiveSlotToOther();
            return true;

        case EditorCommands::togglePresetMenu:
            editor.getPresetMenu().togglePresetMenu();
            return true;

        case EditorCommands::nextPreset:
            editor.buttonClicked (&editor.nextPresetButton);
            return true;

        case EditorCommands::previousPreset:
            editor.buttonClicked (&editor.prevPresetButton);
            return true;

        case EditorCommands::cycleCleanMode:
            cycleChoiceParameter (editor.getValueTreeState(), ParamIDs::cleanMode);
            editor.getModeButtons().updateCleanModeButton();
            return true;

        case EditorCommands::toggleV3Panel:
            editor.getSidePanels().toggleV3Panel();
            return true;

        default:
            return false;
    }
}
