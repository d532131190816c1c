/*
 * Each colour is parsed from its hex string once, on the first call, and returned by reference for
 * the rest of the process.
 */
#include "components/ThemeColours.h"

const juce::Colour& getThemeGrey()
{
    static const juce::Colour colour = juce::Colour::fromString ("FF4C4C4C");
    return colour;
}

const juce::Colour& getThemeRed()
{
    static const juce::Colour colour = juce::Colour::fromString ("FFC01C2C");
    return colour;
}
