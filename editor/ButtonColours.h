#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class BarButton;

// The colours of one button state: its fill, its text and the colour it blends toward while
// hovered (stored in the button's "hoverARGB" property).
struct ColourSet
{
    juce::Colour fill;
    juce::Colour text;
    juce::Colour hover;
};

// On/off buttons: dark grey when off, pink when on.
ColourSet toggleButtonColours (bool on);

// Three-way mode buttons: dark grey at index 0, pink at 1, white with pink text at 2.
ColourSet modeButtonColours (int index);

// Gives a filled BarButton the set's fill and text colours and its hover colour.
void setBarButtonColours (BarButton& button, const ColourSet& colours);
