#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// Soft panel shadows are blurred images, costly to make, so each distinct one is rendered once
// and kept for the life of the process. Message thread only: the cache has no lock.

// Identifies one shadow image. Keys compare field by field in declaration order.
struct ShadowCacheKey
{
    int width = 1;             // at least 1
    int height = 1;            // at least 1
    int cornerHundredths = 0;  // corner radius * 100, rounded
    int blurRadius = 2;        // at least 2
    int argb = 0;              // the shadow colour's ARGB value, compared as a signed integer

    bool operator< (const ShadowCacheKey& other) const noexcept;
};

// Margin around the shadow rectangle inside a shadow image, enough for the blur to fade out.
int shadowImagePadding (int blurRadius) noexcept;

// Returns the cached shadow image for these values, rendering and inserting it on a miss. The
// reference stays valid for the life of the process. Width, height and blur radius are raised
// to 1, 1 and 2; the corner radius is keyed to hundredths, so two radii that round to the same
// hundredth share the image rendered with whichever came first.
const juce::Image& getCachedShadowImage (int width, int height, float cornerRadius,
                                         juce::Colour colour, int blurRadius);

// Renders a new shadow image: the rounded rectangle (pad, pad, width, height) filled with the
// colour on a cleared ARGB image (width + 2 pad) x (height + 2 pad), then stack-blurred with the
// radius clamped to 2..254.
juce::Image renderShadowImage (int width, int height, float cornerRadius,
                               juce::Colour colour, int blurRadius);

// Number of images in the process-wide cache.
std::size_t getShadowCacheSize();
