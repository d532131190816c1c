#include "editor/WindowTooltips.h"

WindowTooltips::WindowTooltips (juce::Component& window, int delayMilliseconds)
    : juce::TooltipWindow (&window, delayMilliseconds)
{
    // The tip comes to the front when it shows (TooltipWindow::displayTip); while hidden it keeps
    // its place, so a dialog raised over the window is still the window's top child.
    setAlwaysOnTop (false);
}

juce::String WindowTooltips::getTipFor (juce::Component& component)
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || component.isCurrentlyBlockedByAnotherModalComponent())
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        return client->getTooltip();

    return {};
}
