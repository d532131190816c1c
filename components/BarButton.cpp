/*
 * Draws and animates the interface's flat button. Mouse and timer events drive two timed fades
 * through one shared timer: `hoverLevel` eases toward a target for the hover look, and a text
 * cross-fade blends the previous text out while the new one fades in. `paintButton` reads that
 * state, the public look flags and a few component properties, then picks colours, fills the
 * shape, draws the text and strokes any outlines. Its static helpers measure and elide text and
 * place the preset display's line and star.
 */
#include "components/BarButton.h"

#include "components/ThemeColours.h"

namespace
{
// Tick interval of the shared timer, used by both the hover fade and the text fade.
constexpr int frameMs = 16;
// Duration of both fades, so a full hover or text change takes 150 ms whatever the frame rate.
constexpr float fadeMs = 150.0f;

// Each colour is built on its first use and then shared by every button.
const juce::Colour& filledFill()
{
    static const juce::Colour colour = juce::Colour::fromString ("FF2D2D2D");
    return colour;
}

const juce::Colour& filledText()
{
    static const juce::Colour colour = juce::Colour::fromString ("FFFFFFFF");
    return colour;
}

const juce::Colour& blendFillAtRest()
{
    static const juce::Colour colour = juce::Colour::fromString ("FF383838");
    return colour;
}

const juce::Colour& blendFillHovered()
{
    static const juce::Colour colour = juce::Colour::fromString ("FF4C4C4C");
    return colour;
}

const juce::Colour& darkText()
{
    static const juce::Colour colour = juce::Colour::fromString ("FF1C1C1C");
    return colour;
}

const juce::Colour& brightTextColour()
{
    static const juce::Colour colour = juce::Colour::fromString ("FFF2F0E9");
    return colour;
}

const juce::Colour& outlineColour()
{
    static const juce::Colour colour = juce::Colour::fromString ("FF1c1c1c");
    return colour;
}

float clamp01 (float v)
{
    return juce::jlimit (0.0f, 1.0f, v);
}

// Unsigned subtraction still gives the true elapsed time when the millisecond counter wraps; for
// example 75 ms after the start gives 0.5, and 150 ms or more gives 1.
float elapsedFraction (juce::uint32 now, juce::uint32 start)
{
    return clamp01 ((float) (now - start) / fadeMs);
}
} // namespace

BarButton::BarButton (const juce::String& name, const juce::Font& f)
    : juce::Button (name), font (f)
{
}

BarButton::~BarButton()
{
    // Stops the shared timer so no tick can reach a button that is being destroyed.
    stopTimer();
}

//==============================================================================
void BarButton::setText (const juce::String& newText)
{
    setButtonText (newText);
    // Leaves the fade state as a finished fade would, so a running hover tick sees no text fade
    // and can stop the timer.
    fadeFromText = newText;
    fadeToText.clear();
    textFadeProgress = 1.0f;
    textFading = false;
    repaint();
}

void BarButton::setTextAnimated (const juce::String& newText)
{
    // Setting the same text while no fade runs does nothing; during a fade the same call restarts
    // the fade.
    if (newText == getButtonText() && ! textFading)
        return;

    // Starts from the current button text, so a change made mid-fade starts from the previous
    // target and drops the older text.
    fadeFromText = getButtonText();
    fadeToText = newText;
    textFading = true;
    textFadeProgress = 0.0f;
    // The button text becomes the target at once; paintButton fades fadeFromText out and
    // getButtonText() in.
    setButtonText (newText);
    textFadeStartMs = juce::Time::getMillisecondCounter();
    // Restarting the shared timer is harmless if a hover fade is also running, because each tick
    // advances both fades from their own start times.
    startTimer (frameMs);
    repaint();
}

void BarButton::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void BarButton::setOutlined (bool shouldBeOutlined)
{
    outlined = shouldBeOutlined;
    repaint();
}

void BarButton::setCornerRadius (float radius)
{
    cornerRadius = radius;
    const bool round = radius > 0.001f;
    roundTopLeft = roundTopRight = roundBottomLeft = roundBottomRight = round;
    repaint();
}

void BarButton::setRoundedCorners (bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
{
    roundTopLeft = topLeft;
    roundTopRight = topRight;
    roundBottomLeft = bottomLeft;
    roundBottomRight = bottomRight;
    repaint();
}

// The filled look uses the filled colours, or the custom ones, and the hoverARGB blend instead of
// the plain look's hover outline.
void BarButton::setFilled()
{
    filled = true;
    repaint();
}

void BarButton::setHoverBlend()
{
    hoverBlend = true;
    repaint();
}

// Custom colours are read only in the filled look.
void BarButton::setFillAndTextColours (juce::Colour fill, juce::Colour textColour)
{
    customFill = fill;
    customText = textColour;
    customColours = true;
    repaint();
}

void BarButton::animateHoverTo (float target)
{
    // Starts from the current level, so reversing mid-fade is smooth: leaving at 0.4 eases from
    // 0.4 to 0 over a full 150 ms.
    hoverFrom = hoverLevel;
    hoverTo = clamp01 (target);
    hoverStartMs = juce::Time::getMillisecondCounter();
    startTimer (frameMs);
}

//==============================================================================
void BarButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    animateHoverTo (1.0f);
}

void BarButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    // With menuHoverLock set, the button stays lit after the mouse leaves.
    if (! (bool) getProperties()["menuHoverLock"])
        animateHoverTo (0.0f);
}

void BarButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        // The base class never sees a right press, so it can neither click nor toggle.
        rightButtonPressed = true;
        // The hover fade still runs on a right press, so it lights up as a left press would.
        animateHoverTo (1.0f);
        if (onRightClick != nullptr)
            onRightClick (e);
        return;
    }

    // Clears the flag in case a right press never got its release.
    rightButtonPressed = false;
    juce::Button::mouseDown (e);
    animateHoverTo (1.0f);
}

void BarButton::mouseDrag (const juce::MouseEvent& e)
{
    // A right drag would otherwise put the base class into its pressed state (and start an
    // auto-repeat, when one is set).
    if (! rightButtonPressed)
        juce::Button::mouseDrag (e);
}

void BarButton::mouseUp (const juce::MouseEvent& e)
{
    // Swallows the right release, so the base class never sees a release without its press.
    if (rightButtonPressed)
    {
        rightButtonPressed = false;
        return;
    }

    juce::Button::mouseUp (e);
}

// Returning false lets every key pass on, so Space or Return never trigger the button.
bool BarButton::keyPressed (const juce::KeyPress&)
{
    // Keys go on to the parent (the editor's shortcuts) and never click a bar button.
    return false;
}

//==============================================================================
void BarButton::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();

    const auto h = elapsedFraction (now, hoverStartMs);
    // Once the hover fade ends, h stays at 1 and the level holds at hoverTo; 60 ms into a 0-to-1
    // fade gives 0.4.
    hoverLevel = hoverFrom + (hoverTo - hoverFrom) * h;

    if (textFading)
    {
        textFadeProgress = elapsedFraction (now, textFadeStartMs);
        // The fade ends by clamping, clearing the flag and making the shown text the new starting
        // text.
        if (textFadeProgress >= 1.0f)
        {
            textFadeProgress = 1.0f;
            textFading = false;
            fadeFromText = getButtonText();
            fadeToText.clear();
        }
    }
    else
    {
        textFadeProgress = 1.0f;
    }

    // The timer stops only when both fades are done; a running text fade keeps it going after the
    // hover has settled.
    if (h >= 1.0f && ! textFading)
        stopTimer();

    repaint();
}

//==============================================================================
int BarButton::measureTextWidth (const juce::Font& f, const juce::String& text)
{
    if (text.isEmpty())
        return 0;

    juce::GlyphArrangement glyphs;
    // The huge width stops any curtailing, and the true flags count trailing white space, so a
    // lone " " measures wider than zero; layoutPresetDisplay relies on that.
    glyphs.addCurtailedLineOfText (f, text, 0.0f, 0.0f, 1.0e10f, true);
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
}

juce::String BarButton::elideTextToWidth (const juce::Font& f, const juce::String& text, int maxWidth)
{
    if (text.isEmpty() || maxWidth <= 0)
        return {};

    if (measureTextWidth (f, text) <= maxWidth)
        return text;

    const juce::String dots ("...");
    // When "..." alone is not narrower than the width, it is returned even if it overflows.
    if (measureTextWidth (f, dots) >= maxWidth)
        return dots;

    // Binary search over prefix length: a prefix of length lo always fits with the dots, and none
    // longer than hi does. Rounding mid up makes `lo = mid` always move; for ten characters where
    // six fit, lo and hi go 0/10, 5/10, 5/7, 6/7, 6/6.
    int lo = 0, hi = text.length();
    while (lo < hi)
    {
        const int mid = (lo + hi + 1) / 2;
        if (measureTextWidth (f, text.substring (0, mid) + dots) <= maxWidth)
            lo = mid;
        else
            hi = mid - 1;
    }

    return text.substring (0, lo) + dots;
}

BarButton::PresetDisplayLayout BarButton::layoutPresetDisplay (const juce::Font& f, const juce::String& name,
                                                               bool dirty, int areaX, int areaWidth)
{
    PresetDisplayLayout layout;
    layout.star = dirty ? "*" : "";
    layout.starWidth = measureTextWidth (f, layout.star);

    const int space = measureTextWidth (f, " ");
    // The two padding spaces and the star come off the width first; with 200 px, 4 px spaces and a
    // 6 px star, the name gets 186 px.
    const int available = juce::jmax (areaWidth - space - space - layout.starWidth, 0);

    layout.line = " " + elideTextToWidth (f, name, available) + " ";
    layout.lineWidth = measureTextWidth (f, layout.line);

    const int total = layout.starWidth + layout.lineWidth;
    layout.x = (float) areaX;
    // A line that fits is centred; with 200 px and a total of 156, x moves 22 px in. A line that
    // does not fit stays at areaX.
    if (total < areaWidth)
        layout.x += (float) (areaWidth - total) * 0.5f;

    return layout;
}

juce::Path BarButton::makeShape (juce::Rectangle<float> area, float radius) const
{
    juce::Path path;
    const bool anyCorner = roundTopLeft || roundTopRight || roundBottomLeft || roundBottomRight;

    // A radius with every corner flag off still gives a plain rectangle.
    if (radius > 0.001f && anyCorner)
        path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius, radius,
                                  roundTopLeft, roundTopRight, roundBottomLeft, roundBottomRight);
    else
        path.addRectangle (area);

    return path;
}

void BarButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Rectangle<float> bounds (0.0f, 0.0f, w, h);

    // 1. Colours.
    juce::Colour fill, textColour;
    if (filled)
    {
        fill = customColours ? customFill : filledFill();
        textColour = customColours ? customText : filledText();

        const auto& props = getProperties();
        // The property is read as int64 and cut to 32 bits, so an ARGB value stored as a negative
        // int keeps its bits; the fill blends toward it in step with the hover level.
        if (props.contains ("hoverARGB") && hoverLevel > 0.001f)
            fill = fill.interpolatedWith (juce::Colour ((juce::uint32) (juce::int64) props["hoverARGB"]),
                                          clamp01 (hoverLevel));

        // brightText overrides even a custom text colour.
        if (brightText)
            textColour = filledText();
    }
    else
    {
        const bool enabled = isEnabled();
        // A disabled plain button ignores the hover and always uses the dark text.
        const float t = enabled ? clamp01 (hoverLevel) : 0.0f;
        fill = hoverBlend ? blendFillAtRest().interpolatedWith (blendFillHovered(), t) : getThemeGrey();

        if (enabled && (getToggleState() || selected || brightText))
            textColour = brightTextColour();
        else
            textColour = darkText();
    }

    // 2. Shape.
    g.setColour (fill);
    // Uses the same test as makeShape, so a fill with no rounded corners skips building a path.
    if (cornerRadius > 0.001f && (roundTopLeft || roundTopRight || roundBottomLeft || roundBottomRight))
        g.fillPath (makeShape (bounds, cornerRadius));
    else
        g.fillRect (bounds);

    // 3-5. Text.
    g.setColour (textColour);
    g.setFont (font);

    // The inset comes off both sides and is clamped at each step; a 100 px button with an 8 px
    // inset gets an 84 px text area.
    const int tw = juce::jmax (juce::jmax (getWidth() - textInset, 0) - textInset, 0);
    const juce::Rectangle<int> textArea (textInset, 0, tw, getHeight());

    const auto& props = getProperties();
    // The preset display ignores textJustification and the text cross-fade.
    if ((bool) props["isPresetDisplay"])
    {
        const auto name = props.contains ("presetName") ? props["presetName"].toString() : getButtonText();
        const bool dirty = (bool) props["presetDirty"];
        const auto layout = layoutPresetDisplay (font, name, dirty, textInset, tw);

        // Centres the font's line box vertically; a 32 px button with a 16 px font and 12 px
        // ascent puts the baseline at 20.
        const float baseline = (h - font.getHeight()) * 0.5f + font.getAscent();

        juce::GlyphArrangement line;
        line.addLineOfText (font, layout.line, layout.x, baseline);
        line.draw (g);

        if (dirty)
        {
            juce::GlyphArrangement star;
            // The star follows the line, which ends in a padding space, so it sits one space after
            // the name.
            star.addLineOfText (font, layout.star, layout.x + (float) layout.lineWidth, baseline);
            star.draw (g);
        }
    }
    else if (textFading && fadeFromText.isNotEmpty())
    {
        // At 0.25 progress the old text is drawn at 0.75 alpha and the new at 0.25. A fade from an
        // empty text skips this branch and shows the new text at full alpha.
        g.setColour (textColour.withAlpha (1.0f - textFadeProgress));
        g.drawText (fadeFromText, textArea, textJustification, true);
        g.setColour (textColour.withAlpha (textFadeProgress));
        g.drawText (getButtonText(), textArea, textJustification, true);
    }
    else
    {
        g.drawText (getButtonText(), textArea, textJustification, true);
    }

    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    const juce::PathStrokeType::EndCapStyle cap = juce::PathStrokeType::rounded;

    // 6. Dark outline, 2 px, inside the bounds.
    if (outlined)
    {
        // The 2 px stroke is centred on a rectangle inset by 1 px, so it lies wholly inside the
        // bounds.
        const juce::Rectangle<float> area (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));
        g.setColour (outlineColour());
        // Shrinking the radius by the inset keeps the outline's curve parallel to the fill's edge.
        g.strokePath (makeShape (area, juce::jmax (cornerRadius - 1.0f, 0.0f)), juce::PathStrokeType (2.0f, joint, cap));
    }

    // 7. Hover outline of the plain look, 1 px.
    if (hoverLevel > 0.001f && ! filled && ! hoverBlend)
    {
        // The half-pixel inset lays the 1 px stroke on whole pixels; its alpha follows the hover
        // level.
        const juce::Rectangle<float> area (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
        g.setColour (juce::Colours::white.withAlpha (clamp01 (hoverLevel)));
        g.strokePath (makeShape (area, juce::jmax (cornerRadius - 0.5f, 0.0f)), juce::PathStrokeType (1.0f, joint, cap));
    }
}
