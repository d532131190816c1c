#pragma once

#include <juce_graphics/juce_graphics.h>

// The interface sets all its text in four typefaces embedded in the plug-in: Montserrat Medium
// (the default face), Montserrat Bold, Montserrat Light and Jost Black. Each is created once per
// process from its embedded bytes and shared by every instance. Message thread.

// Family names the interface asks for.
const juce::String& getMontserratFamilyName();       // "Montserrat"
const juce::String& getMontserratLightFamilyName();  // "Montserrat Light"
const juce::String& getJostFamilyName();             // "Jost"

// Each returns a new reference to its process-wide typeface, or null when the embedded data
// could not be loaded.
juce::Typeface::Ptr getMontserratMediumTypeface();
juce::Typeface::Ptr getMontserratBoldTypeface();
juce::Typeface::Ptr getMontserratLightTypeface();
juce::Typeface::Ptr getJostBlackTypeface();

// Creates the four typefaces if they do not exist yet (Medium, Light, Bold, Jost).
void preloadEmbeddedTypefaces();

// Maps a font onto one of the four by its family name, ignoring case: a name containing
// "montserrat" gives Light when it also contains "light", else Bold for a bold font, else Medium;
// a name containing "jost" gives Jost Black; anything else (JUCE's default sans-serif included)
// gives Medium. Only the family name and the bold flag decide; italic and weights do not.
juce::Typeface::Ptr findEmbeddedTypeface (const juce::Font& font);

// Fonts on the embedded typefaces at the given height in pixels. When a typeface is missing the
// font keeps the family name ("Montserrat", bold for the bold maker, or "Jost") and is resolved
// through the default look-and-feel's mapping instead.
juce::Font makeMontserratMediumFont (float height);
juce::Font makeMontserratBoldFont (float height);
juce::Font makeJostBlackFont (float height);

// The same Montserrat faces with fallback fonts, for the texts that show what users named (preset
// and folder names): a character Montserrat lacks is drawn from an installed font that has it
// (FallbackTypeface). Text that Montserrat covers looks exactly as in the plain font. JUCE 7 has
// no fallback switch on a font, so these carry a typeface of their own, shared per process.
juce::Font makeMontserratMediumFontWithFallbacks (float height);
juce::Font makeMontserratBoldFontWithFallbacks (float height);
