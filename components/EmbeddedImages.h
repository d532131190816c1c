#pragma once

#include <juce_graphics/juce_graphics.h>

// The plug-in's embedded images (editor backgrounds, knob caps), decoded on first use and shared
// by every window of the process until the plug-in's library shuts JUCE down.
//
// JUCE's ImageCache would share them too, but it keeps a timer running for several seconds after
// its last image is released; a host that unloads the plug-in within that time destroys the
// running timer on its own thread during JUCE's shutdown (a race with the timer's callback).
// This store has no timer: its images go with JUCE's other process-wide objects.
//
// Returns an invalid image when the data cannot be decoded. Safe from any thread.
juce::Image getEmbeddedImage (const void* data, int size);
