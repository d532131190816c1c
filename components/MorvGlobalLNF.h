#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Look-and-feel base whose only job is to map every font request onto the embedded typefaces
// (see findEmbeddedTypeface). Sets no colours.
class MorvGlobalLNF : public juce::LookAndFeel_V4
{
public:
    MorvGlobalLNF() = default;

    // The embedded typeface for the font, Montserrat Medium when there is no match.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
};
