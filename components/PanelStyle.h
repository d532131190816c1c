#pragma once

#include <juce_graphics/juce_graphics.h>

// One soft shadow under a panel. Only the colour's alpha shows: the blurred shape is drawn as a
// mask filled with the Graphics context's current fill. Alpha 0 means no shadow.
struct PanelShadow
{
    juce::Colour colour;      // transparent by default
    int blurRadius = 52;      // stack-blur radius in pixels
    float spread = 8.0f;      // pixels by which the shadow's rectangle exceeds the panel on every side
    float offsetY = 16.0f;    // vertical displacement, positive downwards
};

// The look of a raised panel: two shadows, a vertical fill gradient, a light band at the top, a
// dark band at the bottom and a thin outline, all on a rounded rectangle.
struct PanelStyle
{
    PanelShadow shadow1 { juce::Colour(), 52, 8.0f, 16.0f };
    PanelShadow shadow2 { juce::Colour(), 28, 2.0f, 3.0f };
    juce::Colour fillTop;       // fill gradient colour at the top edge
    juce::Colour fillBottom;    // fill gradient colour at the bottom edge
    juce::Colour outline;       // outline stroke
    juce::Colour highlight;     // top band, at its top edge
    juce::Colour shade;         // bottom band, at its bottom edge
    float cornerRadius = 18.0f;
    float outlineWidth = 1.0f;
};

// The dark translucent panel of the info panels and dialog cards.
PanelStyle makeDefaultPanelStyle();

// A panel coloured by `tint` (its alpha is ignored), as used by the preset browser card.
PanelStyle makeTintedPanelStyle (juce::Colour tint);

// Draws one panel into `bounds`. Shadows and bands are clipped to the panel's own rounded shape;
// the Graphics state (clip, fill, transform) is as it was when this returns.
void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style);

// Draws one shadow of a panel with these bounds and corner radius, from the shadow image cache,
// filled with the context's current fill. Draws nothing when the shadow's alpha is 0.
void drawPanelShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius,
                      const PanelShadow& shadow);
