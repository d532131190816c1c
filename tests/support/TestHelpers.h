#pragma once

#include "support/MessagePump.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane::test
{
// Creates an empty temporary folder, points HOME at it and clears XDG_CONFIG_HOME.
// Returns the folder's path, or an empty string on failure.
juce::String makeFreshHome();

// The folder HOME points at in this process.
juce::File currentHome();

// Paints a component and its children into a transparent ARGB image of its size.
juce::Image renderComponent (juce::Component& component);

// Sets a parameter to a real (not normalised) value, as the host would.
void setParameterValue (juce::AudioProcessor& processor, const juce::String& id, float realValue);
} // namespace veltrane::test
