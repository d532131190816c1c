#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Turns a button into an invisible hit area that shows only a soft dark plate (FF1C1C1C at up to
// 80 % alpha, corner 12) while hovered or pressed, and never its text. On the options toggle
// button the plate follows that button's own hover fade instead of its mouse state.
class MorvDSPHitboxLNF : public juce::LookAndFeel_V4
{
public:
    MorvDSPHitboxLNF() = default;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
