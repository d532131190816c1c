#include "editor/WindowTooltips.h"

#include "components/EmbeddedFonts.h"
#include "editor/NativePointer.h"

WindowTooltips::WindowTooltips (juce::Component& window, int delayMilliseconds)
    : juce::TooltipWindow (&window, delayMilliseconds)
{
    // The tip comes to the front when it shows (TooltipWindow::displayTip); while hidden it keeps
    // its place, so a dialog raised over the window is still the window's top child.
    setAlwaysOnTop (false);
    setLookAndFeel (&look);
}

WindowTooltips::~WindowTooltips()
{
    setLookAndFeel (nullptr);
}

namespace
{
// A tip's text as JUCE's looks lay it out (centred, lines balanced within 400 px), in the font of
// an untyped 13 px font (Montserrat Medium), with fallback fonts.
juce::TextLayout layOutTip (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (text, makeMontserratMediumFontWithFallbacks (13.0f), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, 400.0f);
    return layout;
}
} // namespace

// Placed as JUCE's looks place a tip: beside the pointer, away from the nearer edges.
juce::Rectangle<int> WindowTooltips::Look::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                              juce::Rectangle<int> parentArea)
{
    const auto layout = layOutTip (tipText, juce::Colours::black);
    const auto w = (int) (layout.getWidth() + 14.0f);
    const auto h = (int) (layout.getHeight() + 6.0f);

    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin (parentArea);
}

// Drawn as JUCE's look draws a tip: a rounded card with an outline, the text centred on it.
void WindowTooltips::Look::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    constexpr float cornerSize = 5.0f;

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, cornerSize);

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f, 0.5f), cornerSize, 1.0f);

    layOutTip (text, findColour (juce::TooltipWindow::textColourId)).draw (g, bounds);
}

// Asked by the tooltip's timer, only while JUCE believes the pointer is over one of the window's
// components.
juce::String WindowTooltips::getTipFor (juce::Component& component)
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || component.isCurrentlyBlockedByAnotherModalComponent())
        return {};

    if (! isPointerReallyOver (component))
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        return client->getTooltip();

    return {};
}

bool WindowTooltips::isPointerReallyOver (juce::Component& component) const
{
    auto* peer = getPeer(); // the window's: the tip is its child
    if (peer == nullptr || ! component.isShowing())
        return false;

    const auto pointer = pointerInVisiblePeer (*peer);
    return pointer.has_value() && component.getLocalBounds().toFloat().contains (component.getLocalPoint (&peer->getComponent(), *pointer));
}
