#pragma once

#include "support/FreshHome.h"
#include "support/MessagePump.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane::test
{
// The folder HOME points at in this process.
juce::File currentHome();

// Paints a component and its children into a transparent ARGB image of its size.
juce::Image renderComponent (juce::Component& component);

// Whether two images have the same size and the same colour at every pixel.
bool samePixels (const juce::Image& a, const juce::Image& b);

// Sets a parameter to a real (not normalised) value, as the host would.
void setParameterValue (juce::AudioProcessor& processor, const juce::String& id, float realValue);
} // namespace veltrane::test
