#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <vector>

// The plug-in's embedded images (editor backgrounds, knob caps), decoded on first use and shared
// by every window of the process until the plug-in's library shuts JUCE down.
//
// JUCE's ImageCache would share them too, but it keeps a timer running for several seconds after
// its last image is released; a host that unloads the plug-in within that time destroys the
// running timer on its own thread during JUCE's shutdown (a race with the timer's callback).
// This store has no timer: its images go with JUCE's other process-wide objects.
//
// Each image is decoded once: a caller that asks for an image another thread is decoding waits
// for that copy. Returns an invalid image when the data cannot be decoded. Safe from any thread.
juce::Image getEmbeddedImage (const void* data, int size);

struct EmbeddedImageData
{
    const void* data;
    int size;
};

// Several images at once, in the order asked. Those not decoded yet are decoded side by side,
// one thread each (the calling thread takes one of them), so the first window of the process
// waits for the largest image rather than for all of them in turn.
std::vector<juce::Image> getEmbeddedImages (std::initializer_list<EmbeddedImageData> wanted);
