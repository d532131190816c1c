/*
 * Tests for the embedded font helpers and for ScopedMorvDefaultLookAndFeel. The font tests check
 * the family names and that each of the four embedded faces is one shared typeface per process.
 * They also check that the font makers keep height and style, and that a family plus style flags
 * maps to the same face through findEmbeddedTypeface, MorvGlobalLNF and
 * TransparentCalloutLaf_Global. The DefaultLookAndFeel tests check that holders share one
 * installed default look-and-feel while any of them lives. After the last release, the earlier
 * default comes back, unless something else set the default meanwhile.
 */
#include <gtest/gtest.h>

#include "components/EmbeddedFonts.h"
#include "components/MorvGlobalLNF.h"
#include "components/ScopedMorvDefaultLookAndFeel.h"
#include "components/TransparentCalloutLaf_Global.h"
#include "support/TestHelpers.h"

using veltrane::test::samePixels;

namespace
{
// The four faces the mapping can pick; faceFor turns one into a typeface pointer so results can be
// compared by identity.
enum class Face { medium, bold, light, jost };

// Identity comparison works because each getter hands out the same object on every call, which
// FourDistinctTypefacesEachSharedAcrossCalls checks.
juce::Typeface* faceFor (Face face)
{
    switch (face)
    {
        case Face::medium: return getMontserratMediumTypeface().get();
        case Face::bold:   return getMontserratBoldTypeface().get();
        case Face::light:  return getMontserratLightTypeface().get();
        case Face::jost:   return getJostBlackTypeface().get();
    }

    // Reached only for a value outside the enum.
    return nullptr;
}

// One row of the mapping table: the requested family and juce::Font style flags, and the face all
// resolvers must pick.
struct MappingCase
{
    const char* family;
    int styleFlags;
    Face expected;
};

// Family decides, ignoring case; bold only between Medium and Bold; light beats bold; italic and
// everything else are ignored.
const MappingCase mappingCases[] = {
    { "Montserrat",             juce::Font::plain,                      Face::medium },
    { "Montserrat",             juce::Font::bold,                       Face::bold },
    { "Montserrat",             juce::Font::italic,                     Face::medium },
    { "Montserrat",             juce::Font::bold | juce::Font::italic,  Face::bold },
    { "MONTSERRAT",             juce::Font::bold,                       Face::bold },
    { "montserrat",             juce::Font::plain,                      Face::medium },
    { "Montserrat Light",       juce::Font::plain,                      Face::light },
    { "Montserrat Light",       juce::Font::bold,                       Face::light },
    { "Montserrat Light",       juce::Font::italic,                     Face::light },
    { "MONTSERRAT LIGHT",       juce::Font::plain,                      Face::light },
    { "Montserrat Alternates",  juce::Font::bold,                       Face::bold },
    { "Montserrat Alternates",  juce::Font::plain,                      Face::medium },
    { "Jost",                   juce::Font::plain,                      Face::jost },
    { "Jost",                   juce::Font::bold,                       Face::jost },
    { "jost",                   juce::Font::bold | juce::Font::italic,  Face::jost },
    { "<Sans-Serif>",           juce::Font::plain,                      Face::medium },
    { "<Sans-Serif>",           juce::Font::bold,                       Face::medium },
    { "<Serif>",                juce::Font::italic,                     Face::medium },
    { "DejaVu Sans",            juce::Font::bold,                       Face::medium },
};

// Builds the trace label from the raw flag value, e.g. "Jost flags 3" for bold | italic, since
// plain is 0, bold 1 and italic 2.
std::string describe (const MappingCase& c)
{
    return std::string (c.family) + " flags " + std::to_string (c.styleFlags);
}

// Renders a line of text in `font` and returns the image.
juce::Image renderText (const juce::Font& font)
{
    // A cleared ARGB software image, so pixels can be read back and compared the same way on every
    // platform.
    juce::Image image (juce::Image::ARGB, 260, 50, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    // Mixed letter shapes, so two faces of different weight give different pixels.
    g.drawSingleLineText ("Hamburgefonstiv", 4, 38);
    return image;
}
} // namespace

TEST (EmbeddedFonts, FamilyNames)
{
    EXPECT_EQ (getMontserratFamilyName(), "Montserrat");
    EXPECT_EQ (getMontserratLightFamilyName(), "Montserrat Light");
    EXPECT_EQ (getJostFamilyName(), "Jost");
}

TEST (EmbeddedFonts, FourDistinctTypefacesEachSharedAcrossCalls)
{
    // Loads the faces first; the pointers taken after this must equal those of every later call.
    preloadEmbeddedTypefaces();

    const juce::Typeface* faces[] = { getMontserratMediumTypeface().get(), getMontserratBoldTypeface().get(),
                                      getMontserratLightTypeface().get(), getJostBlackTypeface().get() };

    // Checks all six pairs of the four faces for distinctness; the ASSERT leaves the test on a
    // null face, so the name checks below never run on null.
    for (size_t i = 0; i < 4; ++i)
    {
        ASSERT_NE (faces[i], nullptr) << i;

        for (size_t j = i + 1; j < 4; ++j)
            EXPECT_NE (faces[i], faces[j]);
    }

    // Later calls, and the makers, hand out the same objects: one typeface per face per process.
    EXPECT_EQ (getMontserratMediumTypeface().get(), faces[0]);
    EXPECT_EQ (getMontserratBoldTypeface().get(), faces[1]);
    EXPECT_EQ (getMontserratLightTypeface().get(), faces[2]);
    EXPECT_EQ (getJostBlackTypeface().get(), faces[3]);

    // The makers with fallback fonts carry one typeface of their own per face.
    const auto* mediumWithFallbacks = makeMontserratMediumFontWithFallbacks (12.0f).getTypefacePtr().get();
    const auto* boldWithFallbacks = makeMontserratBoldFontWithFallbacks (12.0f).getTypefacePtr().get();
    EXPECT_NE (mediumWithFallbacks, boldWithFallbacks);

    // A second round shows repeated calls create no new typefaces, at any height.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ (makeMontserratMediumFont (12.0f).getTypefacePtr().get(), faces[0]);
        EXPECT_EQ (makeMontserratBoldFont (12.0f).getTypefacePtr().get(), faces[1]);
        EXPECT_EQ (makeJostBlackFont (12.0f).getTypefacePtr().get(), faces[3]);
        EXPECT_EQ (makeMontserratMediumFontWithFallbacks (17.0f).getTypefacePtr().get(), mediumWithFallbacks);
        EXPECT_EQ (makeMontserratBoldFontWithFallbacks (18.0f).getTypefacePtr().get(), boldWithFallbacks);
    }

    // The faces are the embedded ones, told apart by FreeType's names.
    EXPECT_EQ (faces[0]->getName(), "Montserrat");
    // FreeType gives Medium, Bold and Light the same family, so the style tells them apart.
    EXPECT_EQ (faces[1]->getStyle(), "Bold");
    EXPECT_EQ (faces[2]->getStyle(), "Light");
    EXPECT_EQ (faces[3]->getName(), "Jost");
    EXPECT_EQ (faces[3]->getStyle(), "Black");
}

TEST (EmbeddedFonts, MakersCarryHeightAndStyle)
{
    // Each case pairs a maker, taken as a plain function pointer, with the height it is called
    // with and the style and family it must report.
    struct Case { juce::Font (*make) (float); float height; bool bold; juce::String family; };
    const Case cases[] = { { makeMontserratMediumFont, 16.0f, false, "Montserrat" },
                           { makeMontserratBoldFont, 18.0f, true, "Montserrat" },
                           { makeJostBlackFont, 23.5f, false, "Jost" },
                           { makeMontserratMediumFontWithFallbacks, 17.0f, false, "Montserrat" },
                           { makeMontserratBoldFontWithFallbacks, 18.0f, true, "Montserrat" } };

    for (const auto& c : cases)
    {
        // The heights differ per case, so they serve as the trace label.
        SCOPED_TRACE (c.height);
        const auto font = c.make (c.height);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_EQ (font.isBold(), c.bold);
        EXPECT_FALSE (font.isItalic());
        // The fallback makers also report the plain "Montserrat" family.
        EXPECT_EQ (font.getTypefaceName(), c.family);
    }
}

TEST (EmbeddedFonts, MappingTable)
{
    // All three resolvers must agree with faceFor on every row.
    MorvGlobalLNF lnf;
    TransparentCalloutLaf_Global callout;

    for (const auto& c : mappingCases)
    {
        SCOPED_TRACE (describe (c));
        // The height plays no part in the mapping; only the family and flags do.
        const juce::Font font (c.family, 14.0f, c.styleFlags);

        EXPECT_EQ (findEmbeddedTypeface (font).get(), faceFor (c.expected));
        EXPECT_EQ (lnf.getTypefaceForFont (font).get(), faceFor (c.expected));
        EXPECT_EQ (callout.getTypefaceForFont (font).get(), faceFor (c.expected));
    }
}

TEST (EmbeddedFonts, BoldTestIsTheWholeWordBoldInTheStyle)
{
    struct Case { const char* style; Face expected; };
    // "SemiBold" contains "Bold" but maps to Medium, and "Bold Italic" maps to Bold, so only the
    // whole word counts, in any case.
    const Case cases[] = { { "Bold", Face::bold }, { "Bold Italic", Face::bold }, { "bold", Face::bold },
                           { "SemiBold", Face::medium }, { "Light", Face::medium }, { "Regular", Face::medium },
                           { "Black", Face::medium } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        EXPECT_EQ (findEmbeddedTypeface (juce::Font ("Montserrat", c.style, 14.0f)).get(), faceFor (c.expected));
    }
}

//==============================================================================
TEST (DefaultLookAndFeel, EveryUntypedFontResolvesThroughTheMappingWhileHeld)
{
    // Fonts without a typeface of their own (JUCE's widgets, fonts made by family name) are resolved
    // by JUCE through the default look-and-feel.
    auto* medium = getMontserratMediumTypeface().get();

    // Resolve JUCE's default face once first, so a stale cache entry would show.
    ASSERT_NE (juce::Font().getTypefacePtr().get(), medium);
    // The height-only constructor is a separate path into JUCE's default resolution, so it is
    // primed and checked too.
    ASSERT_NE (juce::Font (14.0f).getTypefacePtr().get(), medium);

    {
        // While this holder lives, fonts without a typeface of their own resolve through the
        // mapping.
        ScopedMorvDefaultLookAndFeel holder;

        EXPECT_EQ (juce::Font().getTypefacePtr().get(), medium);
        EXPECT_EQ (juce::Font (14.0f).getTypefacePtr().get(), medium);

        for (const auto& c : mappingCases)
        {
            SCOPED_TRACE (describe (c));
            // Fonts made by family name go through the same table as findEmbeddedTypeface.
            EXPECT_EQ (juce::Font (c.family, 14.0f, c.styleFlags).getTypefacePtr().get(), faceFor (c.expected));
        }

        // JUCE's own widgets: the pop-up menu font of a plain V4 look, a text editor and a label.
        juce::LookAndFeel_V4 plainLook;
        // A plain V4 look has no mapping of its own, so Medium here can only come from the
        // installed default.
        EXPECT_EQ (plainLook.getPopupMenuFont().getTypefacePtr().get(), medium);

        juce::TextEditor editor;
        EXPECT_EQ (editor.getFont().getTypefacePtr().get(), medium);

        juce::Label label ({}, "text");
        EXPECT_EQ (plainLook.getLabelFont (label).getTypefacePtr().get(), medium);

        // The glyphs drawn for "Montserrat Light" are the Light face's, even though FreeType calls
        // that face's family plain "Montserrat".
        const auto lightByName = renderText (juce::Font ("Montserrat Light", 30.0f, juce::Font::plain));
        // Same pixels as the Light typeface used directly, at the same height of 30.
        EXPECT_TRUE (samePixels (lightByName, renderText (juce::Font (getMontserratLightTypeface()).withHeight (30.0f))));
        // Differing from Medium shows the Light glyphs are really used, not a fallback to the
        // default face.
        EXPECT_FALSE (samePixels (lightByName, renderText (makeMontserratMediumFont (30.0f))));
    }

    // Released: JUCE's own resolution is back, with nothing of the mapping left in its cache.
    EXPECT_NE (juce::Font().getTypefacePtr().get(), medium);
    // A leftover cache entry from the holder's lifetime would still give Medium here.
    EXPECT_NE (juce::Font (14.0f).getTypefacePtr().get(), medium);
    EXPECT_NE (juce::Font ("Montserrat Light", 14.0f, juce::Font::plain).getTypefacePtr().get(),
               getMontserratLightTypeface().get());
}

TEST (DefaultLookAndFeel, NestedHoldersRestoreThePreviousDefaultOnLastRelease)
{
    // Stands in for a default look-and-feel the host set before any holder existed.
    juce::LookAndFeel_V4 hostDefault;
    juce::LookAndFeel::setDefaultLookAndFeel (&hostDefault);

    EXPECT_EQ (ScopedMorvDefaultLookAndFeel::getInstalled(), nullptr);
    EXPECT_EQ (ScopedMorvDefaultLookAndFeel::getNumHolders(), 0);

    // The first holder installs the shared look-and-feel and replaces hostDefault as the default.
    auto first = std::make_unique<ScopedMorvDefaultLookAndFeel>();
    auto* installed = ScopedMorvDefaultLookAndFeel::getInstalled();
    ASSERT_NE (installed, nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), installed);

    // Several editors open at once share one installed look-and-feel; released out of order.
    auto second = std::make_unique<ScopedMorvDefaultLookAndFeel>();
    // Later holders only raise the count; the installed object stays the same.
    auto third = std::make_unique<ScopedMorvDefaultLookAndFeel>();
    EXPECT_EQ (ScopedMorvDefaultLookAndFeel::getInstalled(), installed);
    EXPECT_EQ (ScopedMorvDefaultLookAndFeel::getNumHolders(), 3);

    // Releasing the first and the third out of order leaves the install in place while the second
    // still holds.
    first.reset();
    third.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), installed);

    // The last release restores hostDefault and clears the installed pointer and the count.
    second.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &hostDefault);
    EXPECT_EQ (ScopedMorvDefaultLookAndFeel::getInstalled(), nullptr);
    EXPECT_EQ (ScopedMorvDefaultLookAndFeel::getNumHolders(), 0);

    // A new editor after all were closed installs afresh.
    {
        ScopedMorvDefaultLookAndFeel again;
        EXPECT_NE (ScopedMorvDefaultLookAndFeel::getInstalled(), nullptr);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), ScopedMorvDefaultLookAndFeel::getInstalled());
    }
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &hostDefault);

    // hostDefault lives on the stack, so it must not stay the default once this test returns.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (DefaultLookAndFeel, WithoutAnEarlierDefaultJucesOwnComesBack)
{
    {
        ScopedMorvDefaultLookAndFeel holder;
        // While held, the default is a MorvGlobalLNF.
        EXPECT_NE (dynamic_cast<MorvGlobalLNF*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    }

    auto& restored = juce::LookAndFeel::getDefaultLookAndFeel();
    // With no earlier default, JUCE's own V4 default comes back, not the MorvGlobalLNF.
    EXPECT_EQ (dynamic_cast<MorvGlobalLNF*> (&restored), nullptr);
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V4*> (&restored), nullptr);
}

TEST (DefaultLookAndFeel, LeavesADefaultSetByOthersMeanwhileAlone)
{
    juce::LookAndFeel_V4 other;

    {
        ScopedMorvDefaultLookAndFeel holder;
        // Another default is set while the holder still lives.
        juce::LookAndFeel::setDefaultLookAndFeel (&other);
    }

    // On release the holder sees the default is no longer its own and leaves it as it is.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &other);
    // Cleared so the stack-local `other` is not left as the default after this test.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
