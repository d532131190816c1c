/*
 * Fills the whole component with the default panel style, using 12-unit corners.
 */
#include "components/InfoPanel.h"

#include "components/PanelStyle.h"

void InfoPanel::paint (juce::Graphics& g)
{
    auto style = makeDefaultPanelStyle();
    style.cornerRadius = 12.0f;
    drawPanel (g, getLocalBounds().toFloat(), style);
}
