#include "components/FocusKeepingTextEditor.h"

namespace
{
bool windowHasFocus (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr && peer->isFocused();
}
} // namespace

FocusKeepingTextEditor::~FocusKeepingTextEditor()
{
    stopWatching();
}

void FocusKeepingTextEditor::focusGained (FocusChangeType cause)
{
    holdsFocus = true;
    if (! watching)
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
        watching = true;
    }

    juce::TextEditor::focusGained (cause);
}

void FocusKeepingTextEditor::focusLost (FocusChangeType cause)
{
    holdsFocus = false;
    stopWatching();

    juce::TextEditor::focusLost (cause);
}

void FocusKeepingTextEditor::stopWatching()
{
    if (watching)
    {
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        watching = false;
    }
}

// Every other way the focus leaves a component tells it (focusLost). Only the window handing the
// focus back to what it had before leaves this field thinking it still has it.
void FocusKeepingTextEditor::globalFocusChanged (juce::Component* focusedComponent)
{
    if (! holdsFocus || focusedComponent == this || isParentOf (focusedComponent))
        return;

    if (focusedComponent == nullptr || ! isShowing() || ! windowHasFocus (*this))
    {
        holdsFocus = false;
        stopWatching();
        return;
    }

    // Taking the focus back must not move the caret or the selection the click left.
    const auto selected = getHighlightedRegion();
    const auto caretAt = getCaretPosition();
    grabKeyboardFocus();

    if (selected.isEmpty())
    {
        if (getCaretPosition() != caretAt || ! getHighlightedRegion().isEmpty())
            setCaretPosition (caretAt);
    }
    else if (getHighlightedRegion() != selected)
    {
        setHighlightedRegion (selected);
    }
}

bool grabKeyboardFocusWithinActiveWindow (juce::Component& component)
{
    if (! component.isShowing() || ! windowHasFocus (component))
        return false;

    component.grabKeyboardFocus();
    return true;
}
