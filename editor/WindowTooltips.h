#pragma once

#include "components/MorvGlobalLNF.h"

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
// A tip also needs the real pointer over its component, in a window that can be seen: asked the
// X server, not what JUCE last heard. A host that hides its window under a showing tip (as many
// do when their plug-in window is closed) must not leave the tip standing until JUCE hears of
// the pointer again.
//
// The tips are drawn as JUCE's look draws them, in Montserrat Medium 13 with fallback fonts: the
// preset display's tip is the preset's id, whose names may be in any script.
class WindowTooltips : public juce::TooltipWindow
{
public:
    WindowTooltips (juce::Component& window, int delayMilliseconds);
    ~WindowTooltips() override;

    juce::String getTipFor (juce::Component& component) override;

private:
    struct Look : public MorvGlobalLNF
    {
        juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea) override;
        void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    };

    Look look;

    // Whether the display's pointer is over the component now, with the window on screen.
    bool isPointerReallyOver (juce::Component& component) const;

    JUCE_DECLARE_NON_COPYABLE (WindowTooltips)
};
