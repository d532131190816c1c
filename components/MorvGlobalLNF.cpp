/*
 * Resolves each font to an embedded typeface first, then Montserrat Medium, then JUCE's default.
 */
#include "components/MorvGlobalLNF.h"

#include "components/EmbeddedFonts.h"

juce::Typeface::Ptr MorvGlobalLNF::getTypefaceForFont (const juce::Font& font)
{
    if (auto typeface = findEmbeddedTypeface (font))
        return typeface;

    if (auto medium = getMontserratMediumTypeface())
        return medium;

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}
