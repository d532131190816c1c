/*
 * Draws buttons as invisible hit areas: only a rounded dark plate shows, never any text.
 */
#include "components/MorvDSPHitboxLNF.h"

#include "components/OptionsPanelToggleHitboxButton.h"

void MorvDSPHitboxLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    float level = 0.0f;

    // The options toggle button brings its own faded hover level, so its plate fades in and out.
    // Any other button shows the full plate only while highlighted or down.
    if (auto* hitbox = dynamic_cast<OptionsPanelToggleHitboxButton*> (&button))
    {
        level = hitbox->getHoverLevel();

        if (level <= 0.001f)
            return;
    }
    else
    {
        if (! (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown))
            return;

        level = 1.0f;
    }

    static const juce::Colour plate = juce::Colour::fromString ("FF1C1C1C");

    g.setColour (plate.withAlpha (0.8f * level));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), 12.0f);
}

void MorvDSPHitboxLNF::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}
