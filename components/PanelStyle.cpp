/*
 * Builds the two panel looks and paints a panel as stacked layers: two cached blurred shadows, a
 * vertical gradient fill, a highlight band fading down from the top, a shade band darkening
 * towards the bottom and a thin outline. The factories only fill in a PanelStyle. drawPanel reads
 * one and calls drawPanelShadow once per shadow, which works out the shadow's pixel size, takes
 * its image from the shadow cache and places it around the bounds.
 */
#include "components/PanelStyle.h"

#include "components/PanelShadowCache.h"

// PanelShadow counts as four fields (colour, blur, spread, offset), so the two shadows, five
// colours and two floats make fifteen; a field added to PanelStyle changes the size and stops the
// build.
static_assert (sizeof (PanelStyle) == 15 * 4, "PanelStyle is fifteen 4-byte fields");

PanelStyle makeDefaultPanelStyle()
{
    PanelStyle style;
    // Shadow initialisers run colour, blur radius, spread, offsetY, as declared in PanelShadow.
    style.shadow1 = { juce::Colours::black.withAlpha ((juce::uint8) 0x7A), 52, 8.0f, 16.0f };
    style.shadow2 = { juce::Colours::black.withAlpha ((juce::uint8) 0x3B), 32, 4.0f, 5.0f };
    style.fillTop = juce::Colour::fromFloatRGBA (0.06f, 0.06f, 0.07f, 0.87f);
    style.fillBottom = juce::Colour::fromFloatRGBA (0.01f, 0.01f, 0.02f, 0.82f);
    style.outline = juce::Colours::white.withAlpha (0.2f);
    style.highlight = juce::Colours::white.withAlpha (0.1f);
    style.shade = juce::Colours::black.withAlpha ((juce::uint8) 0x3D);
    style.cornerRadius = 18.0f;
    style.outlineWidth = 1.0f;
    return style;
}

PanelStyle makeTintedPanelStyle (juce::Colour tint)
{
    PanelStyle style;
    style.shadow1 = { juce::Colours::black.withAlpha ((juce::uint8) 0x4C), 36, 5.0f, 10.0f };
    // Each derived colour gets its own alpha through withAlpha, which is why the tint's alpha has
    // no effect.
    style.shadow2 = { tint.brighter (0.24f).withAlpha ((juce::uint8) 0x24), 24, 2.0f, 2.0f };
    style.fillTop = tint.brighter (0.16f).withAlpha ((juce::uint8) 0xE6);
    style.fillBottom = tint.darker (0.24f).withAlpha ((juce::uint8) 0xD6);
    style.outline = juce::Colours::white.withAlpha ((juce::uint8) 0x2E);
    style.highlight = juce::Colours::white.withAlpha ((juce::uint8) 0x08);
    style.shade = juce::Colours::black.withAlpha ((juce::uint8) 0x2E);
    style.cornerRadius = 18.0f;
    style.outlineWidth = 1.0f;
    return style;
}

void drawPanelShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius,
                      const PanelShadow& shadow)
{
    // Returning before the cache lookup keeps invisible shadows from rendering or storing any
    // image.
    if (shadow.colour.getAlpha() == 0)
        return;

    // Raised to 2 here as the cache does, so the padding computed below matches the image that
    // comes back.
    const int blur = juce::jmax (shadow.blurRadius, 2);
    const int pad = shadowImagePadding (blur);

    // The shadow rectangle is the bounds grown by spread on each side: a 300 px wide panel with
    // spread 8 gives 316. Sizes that would be zero or negative become 1.
    const int width = juce::jmax (1, juce::roundToInt (juce::jmax (bounds.getWidth() + 2.0f * shadow.spread, 0.0f)));
    const int height = juce::jmax (1, juce::roundToInt (juce::jmax (bounds.getHeight() + 2.0f * shadow.spread, 0.0f)));

    const auto& image = getCachedShadowImage (width, height, cornerRadius, shadow.colour, blur);

    // The image holds the rectangle at (pad, pad), so subtracting pad puts the rectangle spread
    // outside the bounds: bounds x 10, spread 8 gives 2 - pad.
    const int x = juce::roundToInt (bounds.getX() - shadow.spread) - pad;
    const int y = juce::roundToInt (bounds.getY() - shadow.spread + shadow.offsetY) - pad;

    // The image's alpha is a mask for the current fill: the caller's colour, not the shadow's.
    g.drawImageAt (image, x, y, true);
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style)
{
    const float x = bounds.getX(), y = bounds.getY();
    const float w = bounds.getWidth(), h = bounds.getHeight();

    juce::Path shape;
    shape.addRoundedRectangle (bounds, style.cornerRadius);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (shape, juce::AffineTransform());

    drawPanelShadow (g, bounds, style.cornerRadius, style.shadow1);
    drawPanelShadow (g, bounds, style.cornerRadius, style.shadow2);

    // Both gradient points share x, so the colour changes only from the top edge (fillTop) to the
    // bottom edge (fillBottom).
    g.setGradientFill (juce::ColourGradient (style.fillTop, x, y, style.fillBottom, x, y + h, false));
    g.fillRoundedRectangle (bounds, style.cornerRadius);

    // The bands sit 1.5 px inside each edge, within the outline.
    const float bx = x + 1.5f;
    const float by = y + 1.5f;
    const float bw = juce::jmax (w - 3.0f, 0.0f);
    const float innerH = juce::jmax (h - 3.0f, 0.0f);
    const float midX = bx + bw * 0.5f;

    // Below 3 px the bands are empty; skipping them avoids a zero-length gradient.
    const float hh = juce::jmin (innerH, 0.46f * h);

    // For h = 100: innerH = 97 and hh = min(97, 46) = 46, so the highlight covers y + 1.5 to y +
    // 47.5.
    if (bw > 0.0f && hh > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (style.highlight, midX, by,
                                                 style.highlight.withAlpha ((juce::uint8) 0), midX, by + hh, false));
        g.fillRect (juce::Rectangle<float> (bx, by, bw, hh));
    }

    // For h = 100: sh = 52 and st = y + 46.5, so the shade ends at y + 98.5 and overlaps the
    // highlight by 1 px.
    const float sh = juce::jmin (innerH, 0.52f * h);
    const float st = by + innerH - sh;

    if (bw > 0.0f && sh > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (style.shade.withAlpha ((juce::uint8) 0), midX, st,
                                                 style.shade, midX, st + sh, false));
        g.fillRect (juce::Rectangle<float> (bx, st, bw, sh));
    }

    g.setColour (style.outline);
    // Inset by half a pixel so that a 1 px stroke falls on whole pixels inside the bounds.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f),
                            style.cornerRadius, style.outlineWidth);
}
