#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text field that keeps the keyboard focus it was given inside its window.
//
// A click-to-focus window manager gives the X focus to the host's top-level window before it lets
// a click through to the plug-in's window inside it. JUCE remembers which component had the focus
// when its window lost the X focus, and when the window gets it back (right after the click has
// focused this field and JUCE has asked for the X focus again) it hands the focus back to that
// component, without telling this field. Keys would then go there. This field notices the focus
// moving on without a focus loss of its own, and takes it back while its window still has the X
// focus. A focus that has gone to another window is never pulled back.
//
// Message thread only.
class FocusKeepingTextEditor : public juce::TextEditor,
                               private juce::FocusChangeListener
{
public:
    using juce::TextEditor::TextEditor;
    ~FocusKeepingTextEditor() override;

    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void stopWatching();

    bool holdsFocus = false; // focus gained, and no loss of it heard since
    bool watching = false;
};

// Gives the component the keyboard focus only while its window has the X focus (the user is
// working in it); otherwise the focus stays where the user took it. Returns whether it was given.
bool grabKeyboardFocusWithinActiveWindow (juce::Component& component);
