#pragma once

#include <juce_graphics/juce_graphics.h>

// The two colours that several widgets share: the interface grey (the preset browser card's
// tint, the plain bar button's fill) and the red of the level meter's top LED.
const juce::Colour& getThemeGrey();
const juce::Colour& getThemeRed();
