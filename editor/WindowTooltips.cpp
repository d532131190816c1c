#include "editor/WindowTooltips.h"

#include "editor/NativePointer.h"

WindowTooltips::WindowTooltips (juce::Component& window, int delayMilliseconds)
    : juce::TooltipWindow (&window, delayMilliseconds)
{
    // The tip comes to the front when it shows (TooltipWindow::displayTip); while hidden it keeps
    // its place, so a dialog raised over the window is still the window's top child.
    setAlwaysOnTop (false);
}

// Asked by the tooltip's timer, only while JUCE believes the pointer is over one of the window's
// components.
juce::String WindowTooltips::getTipFor (juce::Component& component)
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || component.isCurrentlyBlockedByAnotherModalComponent())
        return {};

    if (! isPointerReallyOver (component))
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        return client->getTooltip();

    return {};
}

bool WindowTooltips::isPointerReallyOver (juce::Component& component) const
{
    auto* peer = getPeer(); // the window's: the tip is its child
    if (peer == nullptr || ! component.isShowing())
        return false;

    const auto pointer = pointerInVisiblePeer (*peer);
    return pointer.has_value() && component.getLocalBounds().toFloat().contains (component.getLocalPoint (&peer->getComponent(), *pointer));
}
