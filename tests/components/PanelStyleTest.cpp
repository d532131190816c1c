/*
 * These tests cover the panel style values, drawPanel, the blurred panel shadow and the shadow
 * image cache. drawPanel is checked by rendering into blank ARGB images and reading alpha pixel by
 * pixel. Nothing may land outside the panel bounds, shadows take the Graphics context's colour and
 * keep only their own alpha, and the context's clip, colour and origin come back unchanged. The
 * cache is shared across the process, so tests compare its entry count with the count taken at
 * their own start. renderShadowImage is compared byte for byte with a shape blurred by
 * stackBlurARGB.
 */
#include <gtest/gtest.h>

#include "components/PanelShadowCache.h"
#include "components/PanelStyle.h"
#include "components/StackBlur.h"
#include "components/ThemeColours.h"

#include <cmath>
#include <cstring>

namespace
{
juce::Image blankImage (int w, int h)
{
    // The true argument clears the image to transparent, so any nonzero alpha read later came from
    // the drawing under test.
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

bool isBlank (const juce::Image& image)
{
    // Returns false at the first pixel with any alpha. An image with zero width or height counts
    // as blank.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

// A style that draws nothing but its first shadow.
PanelStyle shadowOnlyStyle (juce::Colour shadowColour)
{
    // The shadow fields are, in order, colour, blur radius, spread and vertical offset. A default
    // PanelStyle has transparent fills, outline, highlight and shade, so only this shadow can
    // leave pixels.
    PanelStyle style;
    style.shadow1 = { shadowColour, 20, 8.0f, 0.0f };
    style.shadow2.colour = juce::Colours::transparentBlack;
    return style;
}

// JUCE's brighter/darker, channel by channel with truncation, as the tinted style expects.
juce::uint8 brighterChannel (juce::uint8 c, float amount)
{
    // k = 1/(1 + amount), and each channel moves toward 255 with the float cast truncating. For
    // 0x4C (76) and 0.16, the result is 255 − 0.862 × 179 = 100.69, which becomes 100 (0x64),
    // matching fillTop for the theme grey.
    const float k = 1.0f / (1.0f + amount);
    return (juce::uint8) (255 - (k * (float) (255 - c)));
}

juce::uint8 darkerChannel (juce::uint8 c, float amount)
{
    // For 0x4C and 0.24, 76 / 1.24 = 61.29 truncates to 61 (0x3D), matching fillBottom for the
    // theme grey.
    const float k = 1.0f / (1.0f + amount);
    return (juce::uint8) (k * (float) c);
}

juce::uint32 expectedBrighter (juce::Colour tint, float amount, juce::uint8 alpha)
{
    // The alpha is passed in rather than taken from the tint, because each tinted colour carries
    // its own fixed alpha.
    return juce::Colour (brighterChannel (tint.getRed(), amount), brighterChannel (tint.getGreen(), amount),
                         brighterChannel (tint.getBlue(), amount), alpha).getARGB();
}

juce::uint32 expectedDarker (juce::Colour tint, float amount, juce::uint8 alpha)
{
    return juce::Colour (darkerChannel (tint.getRed(), amount), darkerChannel (tint.getGreen(), amount),
                         darkerChannel (tint.getBlue(), amount), alpha).getARGB();
}
} // namespace

TEST (ThemeColours, GreyAndRed)
{
    EXPECT_EQ (getThemeGrey().getARGB(), 0xFF4C4C4Cu);
    EXPECT_EQ (getThemeRed().getARGB(), 0xFFC01C2Cu);
    // The same address on both calls shows getThemeGrey returns a reference to one stored colour.
    EXPECT_EQ (&getThemeGrey(), &getThemeGrey());
}

TEST (PanelStyle, MemberDefaults)
{
    // Every colour in a default-built PanelStyle is transparent, so the factories or the caller
    // must supply colours before it draws anything.
    const PanelStyle style;
    EXPECT_EQ (style.shadow1.colour.getARGB(), 0u);
    EXPECT_EQ (style.shadow1.blurRadius, 52);
    EXPECT_FLOAT_EQ (style.shadow1.spread, 8.0f);
    EXPECT_FLOAT_EQ (style.shadow1.offsetY, 16.0f);
    EXPECT_EQ (style.shadow2.colour.getARGB(), 0u);
    EXPECT_EQ (style.shadow2.blurRadius, 28);
    EXPECT_FLOAT_EQ (style.shadow2.spread, 2.0f);
    EXPECT_FLOAT_EQ (style.shadow2.offsetY, 3.0f);

    for (auto c : { style.fillTop, style.fillBottom, style.outline, style.highlight, style.shade })
        EXPECT_EQ (c.getARGB(), 0u);

    EXPECT_FLOAT_EQ (style.cornerRadius, 18.0f);
    EXPECT_FLOAT_EQ (style.outlineWidth, 1.0f);
}

TEST (PanelStyle, DefaultStyleValues)
{
    // Compared with the member defaults, shadow1's geometry is unchanged, while shadow2 widens:
    // blur 28 → 32, spread 2 → 4, offset 3 → 5.
    const auto style = makeDefaultPanelStyle();

    EXPECT_EQ (style.shadow1.colour.getARGB(), 0x7A000000u);
    EXPECT_EQ (style.shadow1.blurRadius, 52);
    EXPECT_FLOAT_EQ (style.shadow1.spread, 8.0f);
    EXPECT_FLOAT_EQ (style.shadow1.offsetY, 16.0f);

    EXPECT_EQ (style.shadow2.colour.getARGB(), 0x3B000000u);
    EXPECT_EQ (style.shadow2.blurRadius, 32);
    EXPECT_FLOAT_EQ (style.shadow2.spread, 4.0f);
    EXPECT_FLOAT_EQ (style.shadow2.offsetY, 5.0f);

    EXPECT_EQ (style.fillTop.getARGB(), 0xDE0F0F12u);
    EXPECT_EQ (style.fillBottom.getARGB(), 0xD1030305u);
    EXPECT_EQ (style.outline.getARGB(), 0x33FFFFFFu);
    EXPECT_EQ (style.highlight.getARGB(), 0x1AFFFFFFu);
    EXPECT_EQ (style.shade.getARGB(), 0x3D000000u);
    EXPECT_FLOAT_EQ (style.cornerRadius, 18.0f);
    EXPECT_FLOAT_EQ (style.outlineWidth, 1.0f);
}

TEST (PanelStyle, TintedStyleWithThemeGrey)
{
    // shadow2, fillTop and fillBottom follow from the tint as worked in the helpers above. For
    // example, shadow2's channel is 255 − 179/1.24 = 110.65, truncated to 0x6E. The other values
    // are checked here only for this tint.
    const auto style = makeTintedPanelStyle (getThemeGrey());

    EXPECT_EQ (style.shadow1.colour.getARGB(), 0x4C000000u);
    EXPECT_EQ (style.shadow1.blurRadius, 36);
    EXPECT_FLOAT_EQ (style.shadow1.spread, 5.0f);
    EXPECT_FLOAT_EQ (style.shadow1.offsetY, 10.0f);

    EXPECT_EQ (style.shadow2.colour.getARGB(), 0x246E6E6Eu);
    EXPECT_EQ (style.shadow2.blurRadius, 24);
    EXPECT_FLOAT_EQ (style.shadow2.spread, 2.0f);
    EXPECT_FLOAT_EQ (style.shadow2.offsetY, 2.0f);

    EXPECT_EQ (style.fillTop.getARGB(), 0xE6646464u);
    EXPECT_EQ (style.fillBottom.getARGB(), 0xD63D3D3Du);
    EXPECT_EQ (style.outline.getARGB(), 0x2EFFFFFFu);
    EXPECT_EQ (style.highlight.getARGB(), 0x08FFFFFFu);
    EXPECT_EQ (style.shade.getARGB(), 0x2E000000u);
    EXPECT_FLOAT_EQ (style.cornerRadius, 18.0f);
    EXPECT_FLOAT_EQ (style.outlineWidth, 1.0f);
}

TEST (PanelStyle, TintedColoursTruncateAndIgnoreTintAlpha)
{
    // Tints whose channels land on fractional results, plus extremes; the tint's alpha never shows.
    const juce::uint32 tints[] = { 0xFF4C4C4C, 0x104C4C4C, 0xFFC01C2C, 0x00FFFFFF, 0xFF000000, 0x80FE0107, 0xFF7F8081 };

    // The list includes a zero-alpha and a low-alpha tint; they must produce the same fixed alphas
    // as opaque tints. Channels 0 and 255 test the ends of the truncation.
    for (auto argb : tints)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) argb).toStdString());
        const juce::Colour tint (argb);
        const auto style = makeTintedPanelStyle (tint);

        EXPECT_EQ (style.shadow2.colour.getARGB(), expectedBrighter (tint, 0.24f, 0x24));
        EXPECT_EQ (style.fillTop.getARGB(), expectedBrighter (tint, 0.16f, 0xE6));
        EXPECT_EQ (style.fillBottom.getARGB(), expectedDarker (tint, 0.24f, 0xD6));
    }
}

//==============================================================================
TEST (DrawPanel, CornersAndEverythingOutsideThePanelStayTransparent)
{
    // The default style's shadows reach far beyond the panel; all of it must be clipped away.
    auto image = blankImage (300, 220);
    const juce::Rectangle<float> bounds (50.0f, 40.0f, 200.0f, 120.0f);

    {
        juce::Graphics g (image);
        drawPanel (g, bounds, makeDefaultPanelStyle());
    }

    // Each pixel is judged by its centre. With these whole-number bounds, that splits pixels
    // exactly at the panel edge.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! bounds.contains ((float) x + 0.5f, (float) y + 0.5f))
            {
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
            }

    // Corner pixels lie outside the 18 px rounding.
    EXPECT_EQ (image.getPixelAt (50, 40).getAlpha(), 0);
    // Pixel (52, 42) has its centre at (52.5, 42.5), 15.5 px along each axis from the corner
    // circle's centre at (68, 58). That is about 21.9 px away, beyond the 18 px radius; (247, 157)
    // mirrors it at the far corner.
    EXPECT_EQ (image.getPixelAt (52, 42).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (249, 40).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 159).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (247, 157).getAlpha(), 0);

    // The panel itself is drawn: dark and nearly opaque in the middle.
    const auto centre = image.getPixelAt (150, 100);
    // The default fills carry alphas of 0xDE and 0xD1 with dark channels, so the middle comes out
    // nearly opaque and dark.
    EXPECT_GT (centre.getAlpha(), 0xD0);
    EXPECT_LT (centre.getBrightness(), 0.15f);
}

TEST (DrawPanel, ShadowTakesTheContextColourNotItsOwn)
{
    // A green shadow drawn while the context's colour is red comes out red: only its alpha counts.
    struct Case { bool setColour; juce::Colour contextColour; };
    // A Graphics context starts out black, so the third case expects black without setting any
    // colour.
    const Case cases[] = { { true, juce::Colours::red }, { true, juce::Colours::blue }, { false, juce::Colours::black } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.contextColour.toDisplayString (true).toStdString());
        auto image = blankImage (200, 200);
        const juce::Rectangle<float> bounds (40.0f, 40.0f, 120.0f, 120.0f);

        {
            juce::Graphics g (image);

            if (c.setColour)
                g.setColour (c.contextColour);

            drawPanel (g, bounds, shadowOnlyStyle (juce::Colour (0xFF00FF00)));
        }

        const auto centre = image.getPixelAt (100, 100);
        EXPECT_GT (centre.getAlpha(), 0xC0);
        // A tolerance of 2 allows for rounding where partly covered blurred alpha meets
        // premultiplied storage.
        EXPECT_NEAR (centre.getRed(), c.contextColour.getRed(), 2);
        EXPECT_NEAR (centre.getGreen(), c.contextColour.getGreen(), 2);
        EXPECT_NEAR (centre.getBlue(), c.contextColour.getBlue(), 2);

        // Clipped to the panel: nothing just outside it, though the blurred shadow reaches there.
        EXPECT_EQ (image.getPixelAt (100, 36).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (100, 163).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (36, 100).getAlpha(), 0);
    }
}

TEST (DrawPanel, ShadowOpacityIsTheShadowAlphaTimesCoverage)
{
    auto image = blankImage (200, 200);

    {
        juce::Graphics g (image);
        // A 120 px panel with spread 8 and blur 20 leaves the centre well inside the shadow, away
        // from the blurred falloff.
        drawPanel (g, { 40.0f, 40.0f, 120.0f, 120.0f }, shadowOnlyStyle (juce::Colours::black.withAlpha ((juce::uint8) 0x80)));
    }

    // The middle of a shadow much larger than its blur is fully covered.
    EXPECT_NEAR (image.getPixelAt (100, 100).getAlpha(), 0x80, 2);
}

TEST (DrawPanel, ZeroAlphaShadowsDrawNothingAndCacheNothing)
{
    // Other tests add entries to the shared cache, so this test compares the count with its own
    // starting value.
    const auto entriesBefore = getShadowCacheSize();
    auto image = blankImage (120, 120);

    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::red);
        drawPanel (g, { 10.0f, 10.0f, 100.0f, 100.0f }, PanelStyle {}); // every colour transparent
    }

    // A red context colour shows nothing here, because the shadow's alpha is zero and the fills,
    // outline, highlight and shade are all transparent.
    EXPECT_TRUE (isBlank (image));
    // An unchanged count shows that zero-alpha shadows are skipped before any cache lookup.
    EXPECT_EQ (getShadowCacheSize(), entriesBefore);
}

TEST (DrawPanel, RestoresClipFillAndTransform)
{
    auto image = blankImage (100, 100);
    // The context stays alive across drawPanel so that its clip, colour and origin can be
    // inspected afterwards.
    juce::Graphics g (image);

    // Origin (10, 10) with a 50×50 clip covers image pixels 10..59, and the 30 px panel at (5, 5)
    // lands on image pixels 15..44.
    g.setOrigin (10, 10);
    g.reduceClipRegion (0, 0, 50, 50);
    g.setColour (juce::Colours::blue);
    const auto clipBefore = g.getClipBounds();

    drawPanel (g, { 5.0f, 5.0f, 30.0f, 30.0f }, makeDefaultPanelStyle());

    EXPECT_EQ (g.getClipBounds(), clipBefore);

    // Fill and clip: the whole original clip area turns opaque blue, including outside the panel.
    g.fillAll();
    EXPECT_EQ (image.getPixelAt (11, 11).getARGB(), 0xFF0000FFu);  // inside the clip, outside the panel
    EXPECT_EQ (image.getPixelAt (30, 30).getARGB(), 0xFF0000FFu);  // over the panel
    // (59, 59) is the last pixel inside the clip, (61, 61) lies past it, and (5, 5) lies before
    // the origin.
    EXPECT_EQ (image.getPixelAt (59, 59).getARGB(), 0xFF0000FFu);
    EXPECT_EQ (image.getPixelAt (61, 61).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);

    // Transform: the origin is still (10, 10).
    image.clear (image.getBounds());
    g.setColour (juce::Colours::white);
    g.fillRect (0, 0, 1, 1);
    EXPECT_EQ (image.getPixelAt (10, 10).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (DrawPanel, SurvivesPanelsUnderThreePixels)
{
    // Opaque white fills make any drawn pixel visible. Panels down to 1×1 must leave a mark, and
    // those with zero width or height must leave none.
    PanelStyle opaque = makeDefaultPanelStyle();
    opaque.fillTop = opaque.fillBottom = juce::Colours::white;

    struct Case { float w, h; bool expectsPixels; };
    const Case cases[] = { { 2.0f, 50.0f, true }, { 50.0f, 2.0f, true }, { 2.0f, 2.0f, true },
                           { 1.0f, 1.0f, true }, { 0.0f, 0.0f, false }, { 0.0f, 40.0f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.w) + "x" + std::to_string (c.h));
        auto image = blankImage (80, 80);

        {
            juce::Graphics g (image);
            drawPanel (g, { 10.0f, 10.0f, c.w, c.h }, opaque);
        }

        EXPECT_EQ (! isBlank (image), c.expectsPixels);

        // Nothing escapes the panel's bounds.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                if (x < 10 || y < 10 || x >= 10 + (int) std::ceil (c.w) || y >= 10 + (int) std::ceil (c.h))
                {
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
                }
    }
}

//==============================================================================
namespace
{
// Alpha-weighted centre of an image's pixels.
juce::Point<double> alphaCentroid (const juce::Image& image)
{
    double total = 0, sx = 0, sy = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Each pixel's centre is weighted by its alpha, so a shadow spread evenly about a
            // point has its centroid at that point.
            const double a = image.getPixelAt (x, y).getAlpha();
            total += a;
            sx += a * (x + 0.5);
            sy += a * (y + 0.5);
        }

    // An all-clear image returns (0, 0) instead of dividing by zero.
    return total > 0 ? juce::Point<double> (sx / total, sy / total) : juce::Point<double>();
}
} // namespace

TEST (PanelShadow, CentredOnTheGrownRectangleAndOffsetOnlyDownwards)
{
    // Unclipped shadows; blur radii below 2 count as 2 for the margin as well, so the shadow
    // never shifts.
    struct Case { int blur; float offsetY; };
    // The panel's centre is (110, 90). Growing the rectangle on every side keeps the centroid
    // there, and only offsetY moves it: 16 puts y at 106.
    const Case cases[] = { { 10, 0.0f }, { 10, 16.0f }, { 0, 0.0f }, { 1, 5.0f }, { 2, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("blur " + std::to_string (c.blur) + " offset " + std::to_string (c.offsetY));
        auto image = blankImage (240, 240);
        const juce::Rectangle<float> bounds (80.0f, 70.0f, 60.0f, 40.0f);

        {
            juce::Graphics g (image);
            drawPanelShadow (g, bounds, 6.0f, { juce::Colours::black, c.blur, 4.0f, c.offsetY });
        }

        const auto centre = alphaCentroid (image);
        // A tolerance of 0.6 allows for the half-pixel rounding of pixel centres and blur.
        EXPECT_NEAR (centre.x, 110.0, 0.6);
        EXPECT_NEAR (centre.y, 90.0 + c.offsetY, 0.6);

        // The shadow covers the grown rectangle's middle fully.
        EXPECT_EQ (image.getPixelAt (110, juce::roundToInt (90.0f + c.offsetY)).getAlpha(), 255);
    }
}

TEST (PanelShadowCache, KeyQuantisesCornerAndClampsSizes)
{
    const auto colour = juce::Colours::black.withAlpha (0.5f);
    const auto entriesBefore = getShadowCacheSize();

    // The corner radius is keyed to hundredths by rounding. 12.001 and 12.004 both give 12.00,
    // while 12.006 gives 12.01, so a and c differ.
    const auto& a = getCachedShadowImage (100, 50, 12.001f, colour, 20);
    const auto& b = getCachedShadowImage (100, 50, 12.004f, colour, 20);   // same hundredth
    const auto& c = getCachedShadowImage (100, 50, 12.006f, colour, 20);   // next hundredth
    EXPECT_EQ (&a, &b);
    EXPECT_NE (&a, &c);

    // Blur radius below 2 and sizes below 1 share the clamped key.
    EXPECT_EQ (&getCachedShadowImage (0, -5, 3.0f, colour, 0), &getCachedShadowImage (1, 1, 3.0f, colour, 2));
    EXPECT_EQ (&getCachedShadowImage (10, 10, 3.0f, colour, 1), &getCachedShadowImage (10, 10, 3.0f, colour, 2));

    // The colour is part of the key.
    EXPECT_NE (&getCachedShadowImage (10, 10, 3.0f, colour, 2), &getCachedShadowImage (10, 10, 3.0f, colour.withAlpha (0.6f), 2));

    // Five new keys: a, c, the clamped (1, 1, 2), (10, 10, 2) and the 0.6-alpha colour. b and the
    // repeated lookups reuse existing entries.
    EXPECT_EQ (getShadowCacheSize(), entriesBefore + 5);

    // The image carries the blur margin on every side.
    EXPECT_EQ (a.getWidth(), 100 + 2 * (2 * 20 + 6));
    EXPECT_EQ (a.getHeight(), 50 + 2 * (2 * 20 + 6));
    EXPECT_EQ (a.getFormat(), juce::Image::ARGB);
}

TEST (PanelShadowCache, RadiusAbove254BlursWith254ButKeepsTheWiderMargin)
{
    const auto colour = juce::Colours::black;
    // Radius 300 sets a margin of 2 × 300 + 6 = 606 px per side, while the blur itself runs at
    // 254, as the hand-made image below repeats.
    const auto rendered = renderShadowImage (200, 200, 2.0f, colour, 300);
    const int pad = 2 * 300 + 6;
    ASSERT_EQ (rendered.getWidth(), 200 + 2 * pad);
    ASSERT_EQ (rendered.getHeight(), 200 + 2 * pad);

    // The same shape blurred with 254 by hand.
    juce::Image expected (juce::Image::ARGB, 200 + 2 * pad, 200 + 2 * pad, true, juce::NativeImageType());
    {
        juce::Graphics g (expected);
        g.setColour (colour);
        // The shape is drawn at the margin offset with the same 2 px corner, so only the blur can
        // make the two images differ.
        g.fillRoundedRectangle ((float) pad, (float) pad, 200.0f, 200.0f, 2.0f);
    }
    stackBlurARGB (expected, 254);

    juce::Image::BitmapData got (rendered, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData want (expected, juce::Image::BitmapData::readOnly);

    // Each row is compared as width × pixelStride bytes through its own line pointer, because the
    // line stride may include padding that is not pixel data.
    for (int y = 0; y < got.height; ++y)
        ASSERT_EQ (std::memcmp (got.getLinePointer (y), want.getLinePointer (y), (size_t) (got.width * got.pixelStride)), 0)
            << "row " << y;

    // And it is really blurred: the shape has spread well beyond its edge.
    EXPECT_GT (rendered.getPixelAt (pad - 100, pad + 100).getAlpha(), 0);
}
