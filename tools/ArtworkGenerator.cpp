// Draws the plug-in's artwork: the three editor backgrounds (one per mode) and the eight
// knob caps, and writes them as 8-bit RGBA PNG files.
//
//   veltrane_artwork <repository root> [--preview <folder>]
//
// The fonts are read from <root>/resources/fonts, the images are written to
// <root>/resources/images. With --preview, the knob caps are also written scaled down to the
// sizes the editor draws them at (64 and 128 px), rotated to a few positions, for a visual check.

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>
#include <map>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// JUCE's default rotary range, which the knobs use: 7 o'clock to 5 o'clock, clockwise.
constexpr float rotaryStart = pi * 1.2f;
constexpr float rotaryEnd = pi * 2.8f;

// Editor size in logical pixels; the backgrounds are drawn at twice this size.
constexpr int editorWidth = 752;
constexpr int editorHeight = 608;

juce::Colour hex (const char* argb) { return juce::Colour::fromString (argb); }

//==============================================================================
struct Fonts
{
    juce::Typeface::Ptr jostBlack, montserratBold, montserratMedium, montserratLight;

    bool load (const juce::File& folder)
    {
        auto loadOne = [&folder] (const char* name) -> juce::Typeface::Ptr
        {
            juce::MemoryBlock data;
            if (! folder.getChildFile (name).loadFileAsData (data))
                return nullptr;
            return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        };
        jostBlack = loadOne ("JostBlack.ttf");
        montserratBold = loadOne ("MontserratBold.ttf");
        montserratMedium = loadOne ("MontserratMedium.ttf");
        montserratLight = loadOne ("MontserratLight.ttf");
        return jostBlack != nullptr && montserratBold != nullptr && montserratMedium != nullptr
               && montserratLight != nullptr;
    }

    static juce::Font make (juce::Typeface::Ptr face, float height, float kerning = 0.0f)
    {
        juce::Font f (face);
        f.setHeight (height);
        f.setExtraKerningFactor (kerning);
        return f;
    }
};

//==============================================================================
// Knob caps. Everything but the pointer is rotationally symmetric, so the cap looks the
// same at every angle and only the pointer turns (the knob rotates the whole image).
struct KnobStyle
{
    const char* fileName;
    int size;
    juce::Colour body;
    juce::Colour pointer;
    juce::Colour pointerEdge;
};

void fillRadial (juce::Graphics& g, juce::Point<float> centre, float radius,
                 std::initializer_list<std::pair<double, juce::Colour>> stops)
{
    const auto first = *stops.begin();
    const auto last = *(stops.end() - 1);
    juce::ColourGradient grad (first.second, centre, last.second, centre.translated (radius, 0.0f), true);
    for (const auto& s : stops)
        if (s.first > 0.0 && s.first < 1.0)
            grad.addColour (s.first, s.second);
    g.setGradientFill (grad);
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
}

juce::Image drawKnobCap (const KnobStyle& style)
{
    const int size = style.size;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const float s = (float) size;
    const juce::Point<float> c (s * 0.5f, s * 0.5f);
    const float shadowR = s * 0.5f;
    const float skirtR = s * 0.455f;
    const float faceR = s * 0.375f;

    const auto body = style.body;
    const bool lightBody = body.getPerceivedBrightness() > 0.8f;

    // Soft contact shadow, fading to nothing at the image edge.
    fillRadial (g, c, shadowR,
                { { 0.0, juce::Colours::black.withAlpha (0.55f) },
                  { 0.86, juce::Colours::black.withAlpha (0.5f) },
                  { 0.93, juce::Colours::black.withAlpha (0.18f) },
                  { 1.0, juce::Colours::transparentBlack } });

    // Skirt: a darker ring, lighter toward the face as if lit from above.
    fillRadial (g, c, skirtR,
                { { 0.0, body.darker (0.2f) },
                  { faceR / skirtR, body.darker (lightBody ? 0.12f : 0.25f) },
                  { 0.93, body.darker (lightBody ? 0.45f : 0.75f) },
                  { 1.0, body.darker (lightBody ? 0.7f : 1.1f) } });

    // Thin bright rim around the outer edge of the skirt.
    g.setColour (juce::Colours::white.withAlpha (lightBody ? 0.5f : 0.2f));
    g.drawEllipse (juce::Rectangle<float> (skirtR * 2.0f, skirtR * 2.0f).withCentre (c).reduced (s * 0.006f),
                   juce::jmax (1.0f, s * 0.008f));

    // Step between skirt and face: a dark line with a faint highlight inside it.
    g.setColour (juce::Colours::black.withAlpha (lightBody ? 0.28f : 0.45f));
    g.drawEllipse (juce::Rectangle<float> (faceR * 2.0f, faceR * 2.0f).withCentre (c), juce::jmax (1.0f, s * 0.012f));

    // Face: a gentle dome.
    const float innerR = faceR - s * 0.006f;
    fillRadial (g, c, innerR,
                { { 0.0, body.brighter (lightBody ? 0.0f : 0.22f) },
                  { 0.55, body.brighter (lightBody ? 0.0f : 0.08f) },
                  { 0.9, body.darker (lightBody ? 0.04f : 0.06f) },
                  { 1.0, body.darker (lightBody ? 0.12f : 0.2f) } });

    // Faint machined rings on the face.
    for (float r = innerR * 0.25f; r < innerR * 0.95f; r += s * 0.018f)
    {
        g.setColour ((lightBody ? juce::Colours::black : juce::Colours::white).withAlpha (0.025f));
        g.drawEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c), s * 0.004f);
    }

    g.setColour (juce::Colours::white.withAlpha (lightBody ? 0.6f : 0.14f));
    g.drawEllipse (juce::Rectangle<float> (innerR * 2.0f, innerR * 2.0f).withCentre (c).reduced (s * 0.008f),
                   juce::jmax (1.0f, s * 0.006f));

    // The pointer at 12 o'clock, from inside the face out across the skirt.
    const juce::Line<float> pointerLine (c.x, c.y - s * 0.16f, c.x, c.y - skirtR + s * 0.04f);
    const float width = s * 0.068f;
    juce::Path pointer;
    pointer.startNewSubPath (pointerLine.getStart());
    pointer.lineTo (pointerLine.getEnd());

    g.setColour (style.pointerEdge);
    g.strokePath (pointer, juce::PathStrokeType (width + s * 0.03f, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    g.setColour (style.pointer);
    g.strokePath (pointer, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    return image;
}

const std::vector<KnobStyle>& knobStyles()
{
    const auto ink = hex ("FF1C1C1C");
    const auto paper = hex ("FFF2F0E9");
    static const std::vector<KnobStyle> styles {
        { "VELT_Knob_Pink.png", 256, hex ("FFD368AC"), paper, ink.withAlpha (0.55f) },
        { "VELT_Knob_Red.png", 256, hex ("FFC01C2C"), paper, ink.withAlpha (0.55f) },
        { "VELT_Knob_Orange.png", 256, hex ("FFE3772B"), paper, ink.withAlpha (0.55f) },
        { "VELT_Knob_Green.png", 256, hex ("FF3BA56A"), paper, ink.withAlpha (0.55f) },
        { "VELT_Knob_Yellow.png", 256, hex ("FFE6BC35"), ink, paper.withAlpha (0.35f) },
        { "VELT_Knob_Blue.png", 256, hex ("FF3A7ED0"), paper, ink.withAlpha (0.55f) },
        { "VELT_Knob_Black.png", 128, hex ("FF383838"), paper, ink.withAlpha (0.6f) },
        { "VELT_Knob_White.png", 128, paper, ink, paper.withAlpha (0.0f) },
    };
    return styles;
}

//==============================================================================
// Backgrounds. The layout follows the editor's fixed positions (logical pixels).
struct Knob
{
    juce::Rectangle<float> bounds;
    const char* label;
};

const Knob bigKnobs[] = {
    { { 48, 112, 128, 128 }, "FET" },   { { 208, 112, 128, 128 }, "TUBE" },  { { 368, 112, 128, 128 }, "TAPE" },
    { { 48, 304, 128, 128 }, "PUNCH" }, { { 208, 304, 128, 128 }, "VELT" },  { { 368, 304, 128, 128 }, "WARMTH" },
};

const Knob smallKnobs[] = {
    { { 48, 480, 64, 64 }, "INPUT" },  { { 144, 480, 64, 64 }, "LOW CUT" },  { { 240, 480, 64, 64 }, "DEPTH" },
    { { 336, 480, 64, 64 }, "TONE" },  { { 432, 480, 64, 64 }, "HIGH CUT" }, { { 552, 480, 64, 64 }, "OUTPUT" },
};

const juce::Rectangle<float> meterBounds { 560, 128, 48, 272 };

struct ModeLook
{
    const char* fileName;
    juce::Colour accent;
    juce::Colour baseTop, baseBottom;
    float glow;
};

juce::Point<float> onCircle (juce::Point<float> c, float r, float angle)
{
    return { c.x + r * std::sin (angle), c.y - r * std::cos (angle) };
}

void drawWell (juce::Graphics& g, juce::Point<float> c, float capRadius, const ModeLook& look, bool big)
{
    // A shallow recess the cap sits in.
    const float wellR = capRadius + (big ? 6.0f : 4.0f);
    fillRadial (g, c, wellR,
                { { 0.0, juce::Colours::black.withAlpha (0.5f) },
                  { 0.8, juce::Colours::black.withAlpha (0.42f) },
                  { 1.0, juce::Colours::black.withAlpha (0.12f) } });
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.drawEllipse (juce::Rectangle<float> (wellR * 2.0f, wellR * 2.0f).withCentre (c), 1.0f);

    // Scale ticks over the rotary range; the two ends and the centre in the accent.
    const int ticks = 11;
    const float r0 = wellR + (big ? 4.0f : 3.0f);
    const float r1 = r0 + (big ? 6.0f : 4.0f);
    for (int i = 0; i < ticks; ++i)
    {
        const float angle = rotaryStart + (rotaryEnd - rotaryStart) * (float) i / (float) (ticks - 1);
        const bool major = (i == 0 || i == ticks - 1 || i == ticks / 2);
        g.setColour (major ? look.accent.withAlpha (0.9f) : juce::Colours::white.withAlpha (0.22f));
        g.drawLine ({ onCircle (c, r0, angle), onCircle (c, major ? r1 + 1.5f : r1, angle) }, big ? 2.0f : 1.5f);
    }

    // A faint arc joining the ticks.
    juce::Path arc;
    arc.addCentredArc (c.x, c.y, r0 - 1.5f, r0 - 1.5f, 0.0f, rotaryStart, rotaryEnd, true);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.strokePath (arc, juce::PathStrokeType (1.0f));
}

void drawSection (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.fillRoundedRectangle (area, 16.0f);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.drawRoundedRectangle (area.reduced (0.5f), 16.0f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.drawRoundedRectangle (area.expanded (0.5f), 16.5f, 1.0f);
}

juce::Image drawBackground (const ModeLook& look, const Fonts& fonts)
{
    juce::Image image (juce::Image::ARGB, editorWidth * 2, editorHeight * 2, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));

    const juce::Rectangle<float> all (0.0f, 0.0f, (float) editorWidth, (float) editorHeight);
    const auto paper = hex ("FFF2F0E9");

    // Base: a vertical gradient.
    g.setGradientFill (juce::ColourGradient (look.baseTop, 0.0f, 60.0f, look.baseBottom, 0.0f, (float) editorHeight, false));
    g.fillRect (all);

    // The mode's accent as a soft glow behind the style knobs.
    fillRadial (g, { 272.0f, 272.0f }, 420.0f,
                { { 0.0, look.accent.withAlpha (look.glow) },
                  { 0.5, look.accent.withAlpha (look.glow * 0.4f) },
                  { 1.0, look.accent.withAlpha (0.0f) } });

    // Brushed texture: one faint random shade per physical row; cheap to compress.
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::scale (0.5f));
        juce::Random random (0x5EED);
        for (int y = 0; y < editorHeight * 2; ++y)
        {
            const float v = random.nextFloat();
            g.setColour ((v > 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (std::abs (v - 0.5f) * 0.035f));
            g.fillRect (0, y, editorWidth * 2, 1);
        }
    }

    // Vignette.
    {
        juce::ColourGradient vignette (juce::Colours::transparentBlack, 376.0f, 320.0f,
                                       juce::Colours::black.withAlpha (0.35f), 0.0f, 0.0f, true);
        vignette.addColour (0.6, juce::Colours::transparentBlack);
        g.setGradientFill (vignette);
        g.fillRect (all);
    }

    // Top bar, with the logo at the left.
    g.setGradientFill (juce::ColourGradient (hex ("FF1C1C1C"), 0.0f, 0.0f, hex ("FF232323"), 0.0f, 60.0f, false));
    g.fillRect (0.0f, 0.0f, (float) editorWidth, 60.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (0.0f, 60.0f, (float) editorWidth, 1.0f);
    g.setColour (look.accent.withAlpha (0.55f));
    g.fillRect (0.0f, 61.0f, (float) editorWidth, 1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.35f), 0.0f, 62.0f,
                                             juce::Colours::transparentBlack, 0.0f, 72.0f, false));
    g.fillRect (0.0f, 62.0f, (float) editorWidth, 10.0f);

    g.setColour (paper);
    g.setFont (Fonts::make (fonts.jostBlack, 24.0f, 0.04f));
    g.drawText ("VELTRANE", juce::Rectangle<float> (32.0f, 9.0f, 128.0f, 28.0f), juce::Justification::centred, false);
    g.setColour (look.accent.interpolatedWith (paper, 0.3f));
    g.setFont (Fonts::make (fonts.montserratMedium, 10.0f, 0.25f));
    g.drawText ("morvDSP", juce::Rectangle<float> (32.0f, 37.0f, 128.0f, 13.0f), juce::Justification::centred, false);

    // Sections: the six style knobs, the meter and the bottom row.
    drawSection (g, { 24.0f, 84.0f, 496.0f, 380.0f });
    drawSection (g, { 24.0f, 470.0f, 612.0f, 118.0f });
    drawSection (g, { 536.0f, 84.0f, 100.0f, 380.0f });

    // Meter well.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (meterBounds.expanded (6.0f), 8.0f);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.drawRoundedRectangle (meterBounds.expanded (6.5f), 8.5f, 1.0f);
    g.setColour (paper.withAlpha (0.55f));
    g.setFont (Fonts::make (fonts.montserratMedium, 10.0f, 0.2f));
    g.drawText ("L", juce::Rectangle<float> (meterBounds.getX(), 410.0f, meterBounds.getWidth() * 0.5f, 14.0f),
                juce::Justification::centred, false);
    g.drawText ("R", juce::Rectangle<float> (meterBounds.getCentreX(), 410.0f, meterBounds.getWidth() * 0.5f, 14.0f),
                juce::Justification::centred, false);
    g.drawText ("LEVEL", juce::Rectangle<float> (536.0f, 438.0f, 100.0f, 14.0f), juce::Justification::centred, false);

    // Knob wells and labels.
    for (const auto& k : bigKnobs)
    {
        const auto c = k.bounds.getCentre();
        drawWell (g, c, k.bounds.getWidth() * 0.46f, look, true);
        g.setColour (paper.withAlpha (0.9f));
        g.setFont (Fonts::make (fonts.montserratBold, 14.0f, 0.12f));
        g.drawText (k.label, juce::Rectangle<float> (c.x - 60.0f, k.bounds.getBottom() + 4.0f, 120.0f, 18.0f),
                    juce::Justification::centred, false);
    }

    for (const auto& k : smallKnobs)
    {
        const auto c = k.bounds.getCentre();
        drawWell (g, c, k.bounds.getWidth() * 0.46f, look, false);
        g.setColour (paper.withAlpha (0.75f));
        g.setFont (Fonts::make (fonts.montserratMedium, 10.5f, 0.12f));
        g.drawText (k.label, juce::Rectangle<float> (c.x - 44.0f, k.bounds.getBottom() + 7.0f, 88.0f, 14.0f),
                    juce::Justification::centred, false);
    }

    // The product name, large and faint, down the free strip at the right.
    {
        juce::Graphics::ScopedSaveState state (g);
        const juce::Rectangle<float> strip (648.0f, 84.0f, 92.0f, 504.0f);
        g.addTransform (juce::AffineTransform::rotation (-pi * 0.5f, strip.getCentreX(), strip.getCentreY()));
        g.setColour (paper.withAlpha (0.035f));
        g.setFont (Fonts::make (fonts.jostBlack, 64.0f, 0.08f));
        g.drawText ("VELTRANE", juce::Rectangle<float> (strip.getHeight(), strip.getWidth()).withCentre (strip.getCentre()),
                    juce::Justification::centred, false);
    }

    return image;
}

const std::vector<ModeLook>& modeLooks()
{
    static const std::vector<ModeLook> looks {
        { "VELT_BG.png", hex ("FFC01C2C"), hex ("FF2D2D2D"), hex ("FF1C1C1C"), 0.14f },
        { "VELT_BG_VELTTER.png", hex ("FFD368AC"), hex ("FF2D2D2D"), hex ("FF1C1C1C"), 0.16f },
        { "VELT_BG_CLEAN.png", hex ("FFF2F0E9"), hex ("FF383838"), hex ("FF2D2D2D"), 0.09f },
    };
    return looks;
}

//==============================================================================
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}

// The cap as the knob draws it: scaled to `size` and rotated to a few positions.
juce::Image previewSheet (const juce::Image& cap, int size, juce::Colour background)
{
    const int positions = 5;
    juce::Image sheet (juce::Image::ARGB, size * positions + 8 * (positions + 1), size + 16, true);
    juce::Graphics g (sheet);
    g.fillAll (background);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    for (int i = 0; i < positions; ++i)
    {
        const float p = (float) i / (float) (positions - 1);
        const float angle = rotaryStart + p * (rotaryEnd - rotaryStart);
        const float s = (float) size / (float) cap.getWidth();
        const auto t = juce::AffineTransform::rotation (angle, cap.getWidth() * 0.5f, cap.getHeight() * 0.5f)
                           .scaled (s)
                           .translated ((float) (8 + i * (size + 8)), 8.0f);
        g.drawImageTransformed (cap, t);
    }
    return sheet;
}

// The editor as it will look: a background at window size with the caps in their places.
juce::Image previewEditor (const juce::Image& background, const std::map<juce::String, juce::Image>& caps)
{
    juce::Image sheet (juce::Image::ARGB, editorWidth, editorHeight, true);
    juce::Graphics g (sheet);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (background, sheet.getBounds().toFloat(), juce::RectanglePlacement::fillDestination);

    const char* bigCaps[] = { "Pink", "Red", "Orange", "Green", "Yellow", "Blue" };
    const char* smallCaps[] = { "Black", "Black", "Black", "Black", "Black", "White" };
    auto drawCap = [&g] (const juce::Image& cap, juce::Rectangle<float> bounds, float p)
    {
        const float angle = rotaryStart + p * (rotaryEnd - rotaryStart);
        const float s = bounds.getWidth() / (float) cap.getWidth();
        g.drawImageTransformed (cap, juce::AffineTransform::rotation (angle, cap.getWidth() * 0.5f, cap.getHeight() * 0.5f)
                                         .scaled (s)
                                         .translated (bounds.getX(), bounds.getY()));
    };
    for (int i = 0; i < 6; ++i)
    {
        drawCap (caps.at (bigCaps[i]), bigKnobs[i].bounds, (float) i / 5.0f);
        drawCap (caps.at (smallCaps[i]), smallKnobs[i].bounds, 0.5f + 0.1f * (float) (i - 3));
    }
    return sheet;
}

int run (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: veltrane_artwork <repository root> [--preview <folder>]\n";
        return 2;
    }

    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    juce::File previewFolder;
    if (argc >= 4 && juce::String (argv[2]) == "--preview")
        previewFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]);

    Fonts fonts;
    if (! fonts.load (root.getChildFile ("resources/fonts")))
    {
        std::cerr << "cannot load the fonts from " << root.getChildFile ("resources/fonts").getFullPathName() << "\n";
        return 1;
    }

    const auto images = root.getChildFile ("resources/images");
    if (! images.createDirectory())
    {
        std::cerr << "cannot create " << images.getFullPathName() << "\n";
        return 1;
    }

    if (previewFolder != juce::File())
        previewFolder.createDirectory();

    std::map<juce::String, juce::Image> caps;
    for (const auto& style : knobStyles())
    {
        const auto cap = drawKnobCap (style);
        caps[juce::String (style.fileName).fromFirstOccurrenceOf ("Knob_", false, false).upToFirstOccurrenceOf (".", false, false)] = cap;
        if (! writePng (cap, images.getChildFile (style.fileName)))
        {
            std::cerr << "cannot write " << style.fileName << "\n";
            return 1;
        }
        if (previewFolder != juce::File())
        {
            const auto name = juce::File::createLegalFileName (style.fileName).upToLastOccurrenceOf (".", false, false);
            writePng (previewSheet (cap, 64, hex ("FF2D2D2D")), previewFolder.getChildFile (name + "_64.png"));
            writePng (previewSheet (cap, 128, hex ("FF2D2D2D")), previewFolder.getChildFile (name + "_128.png"));
        }
    }

    for (const auto& look : modeLooks())
    {
        const auto background = drawBackground (look, fonts);
        if (! writePng (background, images.getChildFile (look.fileName)))
        {
            std::cerr << "cannot write " << look.fileName << "\n";
            return 1;
        }
        if (previewFolder != juce::File())
            writePng (previewEditor (background, caps), previewFolder.getChildFile (juce::String ("editor_") + look.fileName));
    }

    std::cout << "wrote " << (knobStyles().size() + modeLooks().size()) << " images to "
              << images.getFullPathName() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const int result = run (argc, argv);
    // Release JUCE's font caches, so that its leak detector stays quiet.
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
