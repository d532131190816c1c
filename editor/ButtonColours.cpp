/*
 * Builds fill, text and hover colour sets for buttons from ARGB hex strings, and applies a set to
 * a BarButton, storing the hover colour as a component property.
 */
#include "editor/ButtonColours.h"

#include "components/BarButton.h"

namespace
{
juce::Colour hex (const char* argb)
{
    return juce::Colour::fromString (argb);
}
} // namespace

ColourSet toggleButtonColours (bool on)
{
    if (on)
        return { hex ("FFD368AC"), juce::Colours::white, hex ("FFDC91C2") };
    return { hex ("FF2D2D2D"), juce::Colours::white, hex ("FF4C4C4C") };
}

ColourSet modeButtonColours (int index)
{
    switch (index)
    {
        case 1: return { hex ("FFD368AC"), juce::Colours::white, hex ("FFDC91C2") };
        case 2: return { juce::Colours::white, hex ("FFD368AC"), hex ("FFE0A2CB") };
        // Any index other than 1 or 2, negatives included, gets the same colours as index 0.
        default: return { hex ("FF2D2D2D"), juce::Colours::white, hex ("FF4C4C4C") };
    }
}

void setBarButtonColours (BarButton& button, const ColourSet& colours)
{
    button.setFillAndTextColours (colours.fill, colours.text);
    // The int cast keeps all 32 ARGB bits; an opaque colour, with alpha FF, comes out as a
    // negative number.
    button.getProperties().set ("hoverARGB", (int) colours.hover.getARGB());
    button.repaint();
}
