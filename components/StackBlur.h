#pragma once

#include <juce_graphics/juce_graphics.h>

// Stack Blur (Mario Klingemann's algorithm): a horizontal pass over every row, then a vertical
// pass over every column, each channel of each pixel blurred separately, in place. The radius is
// clamped to 1..254; a radius below 1 or an invalid image leaves the image as it is.
void stackBlurSingleChannel (juce::Image& image, int radius);
void stackBlurRGB (juce::Image& image, int radius);
void stackBlurARGB (juce::Image& image, int radius);
