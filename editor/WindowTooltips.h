#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The window's tooltips: a TooltipWindow that lives inside the window (its child) and shows a
// child's tip once the pointer has rested on it.
//
// JUCE shows a tip only while its process counts as the foreground one, and on Linux that means
// while one of the process's own windows has the keyboard focus. A plug-in's window sits inside
// the host's, which usually keeps the focus, so tips would never show there (nor in the
// Standalone before its first click). The pointer resting on our window is what counts here:
// a tip shows whenever no mouse button is down and no modal dialog blocks the component.
//
// JUCE learns that the pointer left a component from the window system's crossing events. A host
// that hides its window and shows it again later (as many do when their plug-in window is closed
// and reopened) sends none, so JUCE would go on believing the pointer rests where it last was:
// the tip and the component's hover look would come back with the window and stay. So a tip
// shows only while the real pointer is over its component and the window can be seen; when JUCE
// believes otherwise, the window is told that the pointer has left.
class WindowTooltips : public juce::TooltipWindow,
                       private juce::AsyncUpdater
{
public:
    WindowTooltips (juce::Component& window, int delayMilliseconds);
    ~WindowTooltips() override;

    juce::String getTipFor (juce::Component& component) override;

private:
    // Whether the display's pointer is over the component now, with the window on screen.
    bool isPointerReallyOver (juce::Component& component) const;

    // Tells the window's peer that the pointer has left it, as the window system would have.
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE (WindowTooltips)
};
