// Draws the plug-in's artwork: the three editor backgrounds (one per mode) and the eight
// knob caps, and writes them as 8-bit RGBA PNG files.
//
//   veltrane_artwork <repository root> [--preview <folder>]
//
// The fonts are read from <root>/resources/fonts, the images are written to
// <root>/resources/images. With --preview, the knob caps are also written scaled down to the
// sizes the editor draws them at (64 and 128 px), rotated to a few positions, for a visual check.

#include "editor/EditorLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// JUCE's default rotary range, which the knobs use: 7 o'clock to 5 o'clock, clockwise.
constexpr float rotaryStart = pi * 1.2f;
constexpr float rotaryEnd = pi * 2.8f;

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
// Backgrounds, drawn in the editor's logical pixels at twice the size. Everything is placed from
// the editor's layout table, and every text and line drawn is checked against the controls that
// lie on top of it (knobs, the top-bar buttons, the meter), so nothing ends up hidden.
namespace L = EditorLayout;

juce::Rectangle<float> toRect (const L::Box& box)
{
    return { (float) box.x, (float) box.y, (float) box.w, (float) box.h };
}

struct Knob
{
    L::Box bounds;
    const char* label;
};

// The knobs that have no label of their own in the editor, with the names the panel prints.
const Knob bigKnobs[] = {
    { L::fetMixKnob, "FET" },   { L::tubeMixKnob, "TUBE" }, { L::tapeMixKnob, "TAPE" },
    { L::sslMixKnob, "PUNCH" }, { L::ureiMixKnob, "VELT" }, { L::neveMixKnob, "WARMTH" },
};

const Knob smallKnobs[] = {
    { L::inputGainKnob, "INPUT" }, { L::lowCutKnob, "LOW CUT" },   { L::depthKnob, "DEPTH" },
    { L::toneTiltKnob, "TONE" },   { L::highCutKnob, "HIGH CUT" }, { L::outputGainKnob, "OUTPUT" },
};

// Everything the background must leave visible: the controls that always lie on it. (The logo
// sits under the options toggle on purpose: that hit box is invisible.)
std::vector<std::pair<const char*, juce::Rectangle<float>>> controls()
{
    std::vector<std::pair<const char*, juce::Rectangle<float>>> result;
    for (const auto& k : bigKnobs)
        result.emplace_back (k.label, toRect (k.bounds));
    for (const auto& k : smallKnobs)
        result.emplace_back (k.label, toRect (k.bounds));
    for (const auto& [name, box] : { std::pair { "<", L::prevPresetButton }, { "preset display", L::presetDisplayButton },
                                     { ">", L::nextPresetButton }, { "A", L::stateAButton }, { "B", L::stateBButton },
                                     { "+", L::extraPanelButton }, { "BYP", L::bypassButton }, { "meter", L::levelMeter } })
        result.emplace_back (name, toRect (box));
    return result;
}

// The panel's grid: three columns (the style knobs and the bottom row; the meter and the output
// knob; the mode), all from the top of the sections to the bottom margin, split by one line
// between the style knobs and the bottom row.
constexpr float sectionTop = (float) L::fetMixKnob.y - 28.0f;
constexpr float sectionBottom = (float) L::inputGainKnob.bottom() + 44.0f;
constexpr float margin = 24.0f;
constexpr float gutter = 16.0f;
const juce::Rectangle<float> styleColumn { (float) L::fetMixKnob.x - margin, sectionTop,
                                           (float) (L::tapeMixKnob.right() - L::fetMixKnob.x) + 2.0f * margin,
                                           sectionBottom - sectionTop };
const juce::Rectangle<float> meterColumn { (float) L::levelMeter.x - margin, sectionTop,
                                           (float) L::levelMeter.w + 2.0f * margin, sectionBottom - sectionTop };
const juce::Rectangle<float> modeColumn { meterColumn.getRight() + gutter, sectionTop,
                                          (float) L::width - margin - (meterColumn.getRight() + gutter),
                                          sectionBottom - sectionTop };

// Knob scales: the well the cap sits in and the ticks around it, as radii from the centre.
struct Scale
{
    float well, tickInner, tickOuter, majorOuter;
};

Scale scaleFor (const L::Box& knob)
{
    const bool big = knob.w > 100;
    const float cap = (float) knob.w * 0.46f;
    const float well = cap + (big ? 6.0f : 4.0f);
    const float inner = well + (big ? 4.0f : 3.0f);
    const float outer = inner + (big ? 6.0f : 4.0f);
    return { well, inner, outer, outer + 1.5f };
}

// Where the knob names go: centred under the knob, clear of its scale.
juce::Rectangle<float> labelArea (const Knob& k)
{
    const bool big = k.bounds.w > 100;
    const float top = (float) k.bounds.bottom() + (big ? 4.0f : 7.0f);
    const float width = big ? 120.0f : 88.0f;
    return { (float) k.bounds.centreX() - width * 0.5f, top, width, big ? 18.0f : 14.0f };
}

// The divider between the style knobs and the bottom row: halfway between the lowest style-knob
// name and the top of the bottom row's scales.
float dividerY()
{
    const auto namesBottom = labelArea (bigKnobs[3]).getBottom();
    const auto scaleTop = (float) L::inputGainKnob.centreY() - scaleFor (L::inputGainKnob).majorOuter;
    return std::round ((namesBottom + scaleTop) * 0.5f);
}

struct ModeLook
{
    const char* fileName;
    const char* name;
    int index;
    juce::Colour accent;
    juce::Colour baseTop, baseBottom;
    juce::Colour topBar;
    float glow;
};

const std::vector<ModeLook>& modeLooks()
{
    // Each mode has a tint of its own, so the three can be told apart at a glance: warm oxblood
    // for VELT, plum for VELTTER and a cool slate for CLEAN.
    static const std::vector<ModeLook> looks {
        { "VELT_BG.png", "VELT", 0, hex ("FFE0483A"), hex ("FF3D2522"), hex ("FF1B1211"), hex ("FF1E1615"), 0.16f },
        { "VELT_BG_VELTTER.png", "VELTTER", 1, hex ("FFD368AC"), hex ("FF3A2338"), hex ("FF1A1019"), hex ("FF1D151C"), 0.18f },
        { "VELT_BG_CLEAN.png", "CLEAN", 2, hex ("FF8CC8EC"), hex ("FF22313D"), hex ("FF10171D"), hex ("FF141A1F"), 0.14f },
    };
    return looks;
}

// Draws text and lines, and remembers where, so that the result can be checked against the
// controls.
class Painter
{
public:
    Painter (juce::Graphics& graphics, const Fonts& fontsToUse) : g (graphics), fonts (fontsToUse) {}

    void text (const juce::String& s, juce::Rectangle<float> area, const juce::Font& font, juce::Colour colour,
               juce::Justification justification = juce::Justification::centred)
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawText (s, area, justification, false);
        const auto width = (float) font.getStringWidthFloat (s);
        auto inked = area.withSizeKeepingCentre (juce::jmin (width, area.getWidth()), font.getHeight());
        if (justification.testFlags (juce::Justification::left))
            inked.setX (area.getX());
        marks.push_back ({ "\"" + s + "\"", inked });
    }

    void line (const juce::String& what, juce::Line<float> l, float thickness, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawLine (l, thickness);
        marks.push_back ({ what, juce::Rectangle<float> (l.getStart(), l.getEnd()).expanded (thickness * 0.5f) });
    }

    // What was drawn over a control: one message per overlap.
    juce::StringArray overlaps() const
    {
        juce::StringArray problems;
        for (const auto& mark : marks)
            for (const auto& [name, area] : controls())
                if (mark.second.intersects (area))
                    problems.add (mark.first + " lies under " + name);
        return problems;
    }

    juce::Graphics& g;
    const Fonts& fonts;

private:
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> marks;
};

juce::Point<float> onCircle (juce::Point<float> c, float r, float angle)
{
    return { c.x + r * std::sin (angle), c.y - r * std::cos (angle) };
}

void drawKnobScale (juce::Graphics& g, const L::Box& knob, const ModeLook& look)
{
    const auto c = toRect (knob).getCentre();
    const auto s = scaleFor (knob);
    const bool big = knob.w > 100;

    // A shallow recess the cap sits in.
    fillRadial (g, c, s.well,
                { { 0.0, juce::Colours::black.withAlpha (0.5f) },
                  { 0.8, juce::Colours::black.withAlpha (0.42f) },
                  { 1.0, juce::Colours::black.withAlpha (0.12f) } });
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.drawEllipse (juce::Rectangle<float> (s.well * 2.0f, s.well * 2.0f).withCentre (c), 1.0f);

    // Scale ticks over the rotary range; the two ends and the centre in the mode's accent.
    const int ticks = 11;
    for (int i = 0; i < ticks; ++i)
    {
        const float angle = rotaryStart + (rotaryEnd - rotaryStart) * (float) i / (float) (ticks - 1);
        const bool major = (i == 0 || i == ticks - 1 || i == ticks / 2);
        g.setColour (major ? look.accent.withAlpha (0.95f) : juce::Colours::white.withAlpha (0.24f));
        g.drawLine ({ onCircle (c, s.tickInner, angle), onCircle (c, major ? s.majorOuter : s.tickOuter, angle) },
                    big ? 2.0f : 1.5f);
    }

    juce::Path arc;
    arc.addCentredArc (c.x, c.y, s.tickInner - 1.5f, s.tickInner - 1.5f, 0.0f, rotaryStart, rotaryEnd, true);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.strokePath (arc, juce::PathStrokeType (1.0f));
}

// A recessed section with its caption set into the top edge.
void drawSection (Painter& p, juce::Rectangle<float> area, const juce::String& caption, bool captionLeft,
                  const ModeLook& look)
{
    auto& g = p.g;
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.fillRoundedRectangle (area, 14.0f);
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.drawRoundedRectangle (area.expanded (0.5f), 14.5f, 1.0f);
    g.setColour (look.accent.withAlpha (0.10f).overlaidWith (juce::Colours::white.withAlpha (0.05f)));
    g.drawRoundedRectangle (area.reduced (0.5f), 14.0f, 1.0f);

    if (caption.isEmpty())
        return;

    const auto font = Fonts::make (p.fonts.montserratBold, 10.0f, 0.22f);
    const auto width = font.getStringWidthFloat (caption) + 14.0f;
    const auto x = captionLeft ? area.getX() + 18.0f : area.getCentreX() - width * 0.5f;
    const juce::Rectangle<float> tab (x, area.getY() - 7.0f, width, 14.0f);

    // The caption's plate hides the edge behind it.
    g.setColour (look.baseTop.interpolatedWith (look.baseBottom, (tab.getCentreY() - 60.0f) / (float) L::height));
    g.fillRoundedRectangle (tab, 7.0f);
    g.setColour (look.accent.withAlpha (0.35f));
    g.drawRoundedRectangle (tab.reduced (0.5f), 6.5f, 1.0f);
    p.text (caption, tab, font, look.accent.interpolatedWith (juce::Colours::white, 0.45f));
}

juce::Image drawBackground (const ModeLook& look, const Fonts& fonts, juce::StringArray& problems)
{
    juce::Image image (juce::Image::ARGB, L::width * 2, L::height * 2, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    Painter p (g, fonts);

    const juce::Rectangle<float> all (0.0f, 0.0f, (float) L::width, (float) L::height);
    const auto paper = hex ("FFF2F0E9");
    const auto barBottom = (float) L::topBarBottom;

    // Base: the mode's tint as a vertical gradient, with its accent glowing softly behind the
    // style knobs.
    g.setGradientFill (juce::ColourGradient (look.baseTop, 0.0f, barBottom, look.baseBottom, 0.0f, (float) L::height, false));
    g.fillRect (all);
    fillRadial (g, styleColumn.getCentre().translated (0.0f, -40.0f), 440.0f,
                { { 0.0, look.accent.withAlpha (look.glow) },
                  { 0.5, look.accent.withAlpha (look.glow * 0.4f) },
                  { 1.0, look.accent.withAlpha (0.0f) } });

    // Brushed texture: one faint random shade per physical row; cheap to compress.
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::scale (0.5f));
        juce::Random random (0x5EED);
        for (int y = 0; y < L::height * 2; ++y)
        {
            const float v = random.nextFloat();
            g.setColour ((v > 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (std::abs (v - 0.5f) * 0.035f));
            g.fillRect (0, y, L::width * 2, 1);
        }
    }

    // Vignette.
    {
        juce::ColourGradient vignette (juce::Colours::transparentBlack, all.getCentreX(), all.getCentreY() + 16.0f,
                                       juce::Colours::black.withAlpha (0.35f), 0.0f, 0.0f, true);
        vignette.addColour (0.6, juce::Colours::transparentBlack);
        g.setGradientFill (vignette);
        g.fillRect (all);
    }

    // The top bar, in the mode's darkest shade, with an accent line along its lower edge.
    g.setGradientFill (juce::ColourGradient (look.topBar.darker (0.25f), 0.0f, 0.0f, look.topBar, 0.0f, barBottom, false));
    g.fillRect (0.0f, 0.0f, (float) L::width, barBottom);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (0.0f, barBottom, (float) L::width, 1.0f);
    g.setColour (look.accent.withAlpha (0.6f));
    g.fillRect (0.0f, barBottom + 1.0f, (float) L::width, 1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.35f), 0.0f, barBottom + 2.0f,
                                             juce::Colours::transparentBlack, 0.0f, barBottom + 12.0f, false));
    g.fillRect (0.0f, barBottom + 2.0f, (float) L::width, 10.0f);

    // The logo under the options toggle: product name and maker.
    const auto logo = toRect (L::optionsToggleButton);
    p.text ("VELTRANE", { logo.getX(), (float) L::topBarY - 6.0f, logo.getWidth(), 28.0f },
            Fonts::make (fonts.jostBlack, 24.0f, 0.04f), paper);
    p.text ("morvDSP", { logo.getX(), (float) L::topBarY + 22.0f, logo.getWidth(), 13.0f },
            Fonts::make (fonts.montserratMedium, 10.0f, 0.25f), look.accent.interpolatedWith (paper, 0.35f));

    // The three columns, their captions and the line between the style knobs and the bottom row.
    drawSection (p, styleColumn, "SATURATION", true, look);
    drawSection (p, meterColumn, "LEVEL", false, look);
    drawSection (p, modeColumn, "MODE", false, look);

    const auto divider = dividerY();
    for (const auto& column : { styleColumn, meterColumn, modeColumn })
    {
        const juce::Line<float> line (column.getX() + 14.0f, divider, column.getRight() - 14.0f, divider);
        p.line ("the section line", line, 1.0f, juce::Colours::black.withAlpha (0.5f));
        g.setColour (look.accent.withAlpha (0.08f).overlaidWith (juce::Colours::white.withAlpha (0.06f)));
        g.drawLine (line.getStartX(), divider + 1.0f, line.getEndX(), divider + 1.0f, 1.0f);
    }

    // The meter's well and its channel names.
    const auto meter = toRect (L::levelMeter);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (meter.expanded (6.0f), 8.0f);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.drawRoundedRectangle (meter.expanded (6.5f), 8.5f, 1.0f);
    const auto channelFont = Fonts::make (fonts.montserratMedium, 10.0f, 0.2f);
    p.text ("L", { meter.getX(), meter.getBottom() + 10.0f, meter.getWidth() * 0.5f, 14.0f }, channelFont, paper.withAlpha (0.6f));
    p.text ("R", { meter.getCentreX(), meter.getBottom() + 10.0f, meter.getWidth() * 0.5f, 14.0f }, channelFont, paper.withAlpha (0.6f));

    // Knob scales and names.
    for (const auto* set : { &bigKnobs, &smallKnobs })
    {
        for (const auto& k : *set)
        {
            drawKnobScale (g, k.bounds, look);
            const bool big = k.bounds.w > 100;
            p.text (k.label, labelArea (k),
                    big ? Fonts::make (fonts.montserratBold, 14.0f, 0.12f) : Fonts::make (fonts.montserratMedium, 10.5f, 0.12f),
                    paper.withAlpha (big ? 0.92f : 0.78f));
        }
    }

    // The mode column: the mode's name large and upright along the column, and below the line a
    // three-way indicator with the mode lit.
    {
        const juce::Rectangle<float> upper (modeColumn.getX(), modeColumn.getY() + 14.0f, modeColumn.getWidth(),
                                            divider - modeColumn.getY() - 22.0f);
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::rotation (-pi * 0.5f, upper.getCentreX(), upper.getCentreY()));
        const auto turned = juce::Rectangle<float> (upper.getHeight(), upper.getWidth()).withCentre (upper.getCentre());
        const auto font = Fonts::make (fonts.jostBlack, 40.0f, 0.1f);
        g.setFont (font);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawText (look.name, turned.translated (0.0f, 1.5f), juce::Justification::centred, false);
        g.setColour (look.accent.withAlpha (0.9f));
        g.drawText (look.name, turned, juce::Justification::centred, false);
    }

    const auto rowFont = Fonts::make (fonts.montserratBold, 9.5f, 0.12f);
    const char* const names[] = { "VELT", "VELTTER", "CLEAN" };
    const auto rowsTop = divider + 20.0f;
    for (int i = 0; i < 3; ++i)
    {
        const bool lit = i == look.index;
        const auto y = rowsTop + 28.0f * (float) i;
        const juce::Point<float> dot (modeColumn.getX() + 16.0f, y + 7.0f);
        if (lit)
            fillRadial (g, dot, 9.0f, { { 0.0, look.accent.withAlpha (0.55f) }, { 1.0, look.accent.withAlpha (0.0f) } });
        g.setColour (lit ? look.accent : juce::Colours::black.withAlpha (0.55f));
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (dot));
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.5f : 0.08f));
        g.drawEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (dot), 1.0f);
        p.text (names[i], { dot.x + 10.0f, y, modeColumn.getRight() - dot.x - 14.0f, 14.0f }, rowFont,
                lit ? paper : paper.withAlpha (0.35f), juce::Justification::centredLeft);
    }

    problems.addArray (p.overlaps());
    return image;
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

    for (const auto& style : knobStyles())
    {
        const auto cap = drawKnobCap (style);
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
        juce::StringArray problems;
        const auto background = drawBackground (look, fonts, problems);
        if (! problems.isEmpty())
        {
            std::cerr << look.fileName << ": " << problems.joinIntoString ("; ") << "\n";
            return 1;
        }
        if (! writePng (background, images.getChildFile (look.fileName)))
        {
            std::cerr << "cannot write " << look.fileName << "\n";
            return 1;
        }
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
