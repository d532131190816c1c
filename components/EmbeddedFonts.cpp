#include "components/EmbeddedFonts.h"

#include "BinaryData.h"
#include "components/FallbackTypeface.h"

const juce::String& getMontserratFamilyName()
{
    static const juce::String name ("Montserrat");
    return name;
}

const juce::String& getMontserratLightFamilyName()
{
    static const juce::String name ("Montserrat Light");
    return name;
}

const juce::String& getJostFamilyName()
{
    static const juce::String name ("Jost");
    return name;
}

namespace
{
// JUCE's debug leak checks are function-local statics that run at exit, in reverse order of
// their creation. The typefaces below live until then and collect glyph outlines as text is
// drawn, so the counters for those outlines must exist before a typeface static does; they are
// then checked after the typeface, and its glyphs, are gone.
void createGlyphLeakCounters()
{
    juce::CustomTypeface scratch;
    scratch.addGlyph ('a', juce::Path(), 1.0f);
}

juce::Typeface::Ptr loadTypeface (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};

    createGlyphLeakCounters();

    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

juce::Typeface::Ptr getMontserratMediumTypeface()
{
    static const juce::Typeface::Ptr typeface = loadTypeface (BinaryData::MontserratMedium_ttf,
                                                              BinaryData::MontserratMedium_ttfSize);
    return typeface;
}

juce::Typeface::Ptr getMontserratBoldTypeface()
{
    static const juce::Typeface::Ptr typeface = loadTypeface (BinaryData::MontserratBold_ttf,
                                                              BinaryData::MontserratBold_ttfSize);
    return typeface;
}

juce::Typeface::Ptr getMontserratLightTypeface()
{
    static const juce::Typeface::Ptr typeface = loadTypeface (BinaryData::MontserratLight_ttf,
                                                              BinaryData::MontserratLight_ttfSize);
    return typeface;
}

juce::Typeface::Ptr getJostBlackTypeface()
{
    static const juce::Typeface::Ptr typeface = loadTypeface (BinaryData::JostBlack_ttf,
                                                              BinaryData::JostBlack_ttfSize);
    return typeface;
}

void preloadEmbeddedTypefaces()
{
    getMontserratMediumTypeface();
    getMontserratLightTypeface();
    getMontserratBoldTypeface();
    getJostBlackTypeface();
}

juce::Typeface::Ptr findEmbeddedTypeface (const juce::Font& font)
{
    preloadEmbeddedTypefaces();

    // Decided on the requested family name, never on the typeface's own: FreeType names the
    // Light face's family plain "Montserrat", so "Montserrat Light" is recognised by its text.
    const auto name = font.getTypefaceName().toLowerCase();

    if (name.contains ("montserrat"))
    {
        if (name.contains ("light"))
            return getMontserratLightTypeface();

        return font.isBold() ? getMontserratBoldTypeface() : getMontserratMediumTypeface();
    }

    if (name.contains ("jost"))
        return getJostBlackTypeface();

    return getMontserratMediumTypeface();
}

namespace
{
juce::Font makeEmbeddedFont (juce::Typeface::Ptr typeface, const juce::String& family, int styleFlags, float height)
{
    if (typeface == nullptr)
        return juce::Font (family, height, styleFlags);

    // The typeface carries its own family and style names (the bold face reports "Bold").
    return juce::Font (typeface).withHeight (height);
}
} // namespace

juce::Font makeMontserratMediumFont (float height)
{
    preloadEmbeddedTypefaces();
    return makeEmbeddedFont (getMontserratMediumTypeface(), getMontserratFamilyName(), juce::Font::plain, height);
}

juce::Font makeMontserratBoldFont (float height)
{
    preloadEmbeddedTypefaces();
    return makeEmbeddedFont (getMontserratBoldTypeface(), getMontserratFamilyName(), juce::Font::bold, height);
}

juce::Font makeJostBlackFont (float height)
{
    preloadEmbeddedTypefaces();
    return makeEmbeddedFont (getJostBlackTypeface(), getJostFamilyName(), juce::Font::plain, height);
}

namespace
{
juce::Typeface::Ptr makeFallbackTypeface (juce::Typeface::Ptr embedded, const char* data, int size, bool bold)
{
    if (embedded == nullptr)
        return {};

    return new FallbackTypeface (std::move (embedded), data, (size_t) size, bold);
}

juce::Typeface::Ptr getMontserratMediumFallbackTypeface()
{
    static const juce::Typeface::Ptr typeface = makeFallbackTypeface (getMontserratMediumTypeface(),
                                                                      BinaryData::MontserratMedium_ttf,
                                                                      BinaryData::MontserratMedium_ttfSize, false);
    return typeface;
}

juce::Typeface::Ptr getMontserratBoldFallbackTypeface()
{
    static const juce::Typeface::Ptr typeface = makeFallbackTypeface (getMontserratBoldTypeface(),
                                                                      BinaryData::MontserratBold_ttf,
                                                                      BinaryData::MontserratBold_ttfSize, true);
    return typeface;
}

juce::Font withFallbacks (juce::Typeface::Ptr typeface, juce::Font plain)
{
    return typeface != nullptr ? juce::Font (typeface).withHeight (plain.getHeight()) : plain;
}
} // namespace

juce::Font makeMontserratMediumFontWithFallbacks (float height)
{
    return withFallbacks (getMontserratMediumFallbackTypeface(), makeMontserratMediumFont (height));
}

juce::Font makeMontserratBoldFontWithFallbacks (float height)
{
    return withFallbacks (getMontserratBoldFallbackTypeface(), makeMontserratBoldFont (height));
}
