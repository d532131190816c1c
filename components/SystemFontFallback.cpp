#include "components/SystemFontFallback.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace
{
// Glyph numbers of installed faces must fit an int beside the character (see FallbackTypeface).
constexpr size_t maxInstalledFaces = 1000;

// An outline from FreeType's font units to ems, y turned downwards as JUCE draws.
class OutlineToPath
{
public:
    explicit OutlineToPath (float emPerUnit) : scale (emPerUnit) {}

    bool convert (FT_Outline& outline)
    {
        static const FT_Outline_Funcs funcs { moveTo, lineTo, conicTo, cubicTo, 0, 0 };
        if (FT_Outline_Decompose (&outline, &funcs, this) != 0)
            return false;
        closeContour();
        return true;
    }

    juce::Path path;

private:
    juce::Point<float> point (const FT_Vector* v) const { return { (float) v->x * scale, (float) -v->y * scale }; }

    void closeContour()
    {
        if (contourOpen)
            path.closeSubPath();
        contourOpen = false;
    }

    static OutlineToPath& self (void* user) { return *static_cast<OutlineToPath*> (user); }

    static int moveTo (const FT_Vector* to, void* user)
    {
        auto& b = self (user);
        b.closeContour();
        b.path.startNewSubPath (b.point (to));
        b.contourOpen = true;
        return 0;
    }

    static int lineTo (const FT_Vector* to, void* user)
    {
        auto& b = self (user);
        b.path.lineTo (b.point (to));
        return 0;
    }

    static int conicTo (const FT_Vector* control, const FT_Vector* to, void* user)
    {
        auto& b = self (user);
        b.path.quadraticTo (b.point (control), b.point (to));
        return 0;
    }

    static int cubicTo (const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
    {
        auto& b = self (user);
        b.path.cubicTo (b.point (control1), b.point (control2), b.point (to));
        return 0;
    }

    float scale;
    bool contourOpen = false;
};

bool isControlCharacter (juce::juce_wchar c) noexcept
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}
} // namespace

//==============================================================================
struct SystemFontFallback::State
{
    struct EmbeddedFont
    {
        FT_Face face = nullptr;
        bool bold = false;
    };

    struct InstalledFace
    {
        FT_Face face = nullptr;
        juce::String file;
        int index = 0;
    };

    // The faces found for one weight so far, and what each character looked up came to.
    struct WeightLookups
    {
        std::vector<int> faces;
        std::unordered_map<juce::juce_wchar, int> sourceOf;
    };

    ~State()
    {
        for (auto& font : embeddedFonts)
            FT_Done_Face (font.face);
        for (auto& face : installedFaces)
            FT_Done_Face (face.face);
        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    int sourceFor (juce::juce_wchar c, bool bold)
    {
        auto& lookups = weights[bold ? 1 : 0];
        const auto known = lookups.sourceOf.find (c);
        if (known != lookups.sourceOf.end())
            return known->second;

        int source = embedded;
        for (const auto face : lookups.faces)
            if (findGlyph (face, c) != nullptr)
            {
                source = face;
                break;
            }

        if (source == embedded)
        {
            source = askFontconfig (c, bold);
            if (source != embedded && std::find (lookups.faces.begin(), lookups.faces.end(), source) == lookups.faces.end())
                lookups.faces.push_back (source);
        }

        lookups.sourceOf.emplace (c, source);
        return source;
    }

    // The first font in fontconfig's order for a sans-serif of this weight, outline and not colour
    // fonts first, that has the character and whose outline of it FreeType can read.
    int askFontconfig (juce::juce_wchar c, bool bold)
    {
        auto* pattern = FcPatternCreate();
        auto* wanted = FcCharSetCreate();
        FcCharSetAddChar (wanted, (FcChar32) c);
        FcPatternAddCharSet (pattern, FC_CHARSET, wanted);
        FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> ("sans-serif"));
        FcPatternAddInteger (pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
        FcPatternAddBool (pattern, FC_SCALABLE, FcTrue);
        FcPatternAddBool (pattern, FC_COLOR, FcFalse);
        FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute (pattern);

        int found = embedded;
        FcResult result = FcResultNoMatch;
        // Untrimmed: a font that adds nothing to the coverage of the fonts before it may still be
        // the first that can be drawn from here (the ones before being colour fonts, say).
        if (auto* fonts = FcFontSort (nullptr, pattern, FcFalse, nullptr, &result))
        {
            for (int i = 0; i < fonts->nfont && found == embedded; ++i)
            {
                auto* font = fonts->fonts[i];
                FcCharSet* charset = nullptr;
                FcBool colour = FcFalse;
                FcChar8* file = nullptr;
                int index = 0;
                if (FcPatternGetCharSet (font, FC_CHARSET, 0, &charset) != FcResultMatch
                    || ! FcCharSetHasChar (charset, (FcChar32) c)
                    || (FcPatternGetBool (font, FC_COLOR, 0, &colour) == FcResultMatch && colour)
                    || FcPatternGetString (font, FC_FILE, 0, &file) != FcResultMatch)
                    continue;
                FcPatternGetInteger (font, FC_INDEX, 0, &index);

                const auto face = openInstalledFace (juce::String::fromUTF8 (reinterpret_cast<const char*> (file)), index);
                if (face >= 0 && findGlyph (face, c) != nullptr)
                    found = face;
            }
            FcFontSetDestroy (fonts);
        }

        FcCharSetDestroy (wanted);
        FcPatternDestroy (pattern);
        return found;
    }

    int openInstalledFace (const juce::String& file, int index)
    {
        for (size_t i = 0; i < installedFaces.size(); ++i)
            if (installedFaces[i].file == file && installedFaces[i].index == index)
                return (int) i;

        if (library == nullptr || installedFaces.size() >= maxInstalledFaces)
            return -1;

        FT_Face face = nullptr;
        if (FT_New_Face (library, file.toRawUTF8(), index, &face) != 0)
            return -1;

        if (! FT_IS_SCALABLE (face) || face->units_per_EM == 0 || FT_Select_Charmap (face, FT_ENCODING_UNICODE) != 0)
        {
            FT_Done_Face (face);
            return -1;
        }

        installedFaces.push_back ({ face, file, index });
        return (int) installedFaces.size() - 1;
    }

    const Glyph* findGlyph (int installedFace, juce::juce_wchar c)
    {
        if (! juce::isPositiveAndBelow (installedFace, (int) installedFaces.size()))
            return nullptr;

        const auto key = ((juce::uint64) (juce::uint32) installedFace << 32) | (juce::uint32) c;
        const auto known = glyphs.find (key);
        if (known != glyphs.end())
            return known->second.has_value() ? &*known->second : nullptr;

        auto& slot = glyphs[key];
        auto* face = installedFaces[(size_t) installedFace].face;
        const auto index = FT_Get_Char_Index (face, (FT_ULong) c);
        if (index == 0
            || FT_Load_Glyph (face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) != 0
            || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return nullptr;

        const auto emPerUnit = 1.0f / (float) face->units_per_EM;
        OutlineToPath converter (emPerUnit);
        if (! converter.convert (face->glyph->outline))
            return nullptr;

        slot = Glyph { std::move (converter.path), (float) face->glyph->metrics.horiAdvance * emPerUnit };
        return &*slot;
    }

    std::mutex lock;
    FT_Library library = nullptr;
    std::vector<EmbeddedFont> embeddedFonts;
    std::vector<InstalledFace> installedFaces;
    std::array<WeightLookups, 2> weights;
    // Installed face and character; empty where the face has no outline for it. The map's
    // elements stay where they are as it grows, so a glyph handed out stays valid.
    std::unordered_map<juce::uint64, std::optional<Glyph>> glyphs;
};

//==============================================================================
SystemFontFallback& SystemFontFallback::getInstance()
{
    static SystemFontFallback instance;
    return instance;
}

SystemFontFallback::SystemFontFallback() : state (std::make_unique<State>())
{
    // JUCE's debug leak check for paths is a function-local static checked at exit in reverse
    // order of creation: it must exist before this object does, which keeps paths until then.
    juce::Path().startNewSubPath (0.0f, 0.0f);

    if (FT_Init_FreeType (&state->library) != 0)
        state->library = nullptr;

    // fontconfig reads its configuration on first use, some milliseconds of work: done here on a
    // thread of its own, it is ready before a window first draws a character that needs it.
    // (fontconfig may be used from any thread; a lookup that comes first waits for it.)
    configLoader = std::thread ([] { FcInit(); });
}

SystemFontFallback::~SystemFontFallback()
{
    if (configLoader.joinable())
        configLoader.join();
}

int SystemFontFallback::addEmbeddedFont (const void* data, size_t size, bool bold)
{
    const std::lock_guard<std::mutex> guard (state->lock);
    if (state->library == nullptr || data == nullptr || size == 0)
        return -1;

    FT_Face face = nullptr;
    if (FT_New_Memory_Face (state->library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) != 0)
        return -1;

    if (face->units_per_EM == 0 || face->ascender - face->descender <= 0)
    {
        FT_Done_Face (face);
        return -1;
    }

    state->embeddedFonts.push_back ({ face, bold });
    return (int) state->embeddedFonts.size() - 1;
}

float SystemFontFallback::getEmPerHeight (int embeddedFont)
{
    const std::lock_guard<std::mutex> guard (state->lock);
    if (! juce::isPositiveAndBelow (embeddedFont, (int) state->embeddedFonts.size()))
        return 1.0f;

    // JUCE scales an embedded face's glyphs by its ascent plus descent, as here.
    const auto* face = state->embeddedFonts[(size_t) embeddedFont].face;
    return (float) face->units_per_EM / (float) (face->ascender - face->descender);
}

bool SystemFontFallback::findSources (int embeddedFont, const juce::String& text, std::vector<int>& sources)
{
    sources.clear();
    const std::lock_guard<std::mutex> guard (state->lock);
    if (! juce::isPositiveAndBelow (embeddedFont, (int) state->embeddedFonts.size()))
        return false;

    const auto& font = state->embeddedFonts[(size_t) embeddedFont];
    bool anyInstalled = false;
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = t.getAndAdvance();
        int source = embedded;
        if (FT_Get_Char_Index (font.face, (FT_ULong) c) == 0 && ! isControlCharacter (c))
            source = state->sourceFor (c, font.bold);

        anyInstalled = anyInstalled || source != embedded;
        sources.push_back (source);
    }
    return anyInstalled;
}

const SystemFontFallback::Glyph* SystemFontFallback::getGlyph (int installedFace, juce::juce_wchar character)
{
    const std::lock_guard<std::mutex> guard (state->lock);
    return state->findGlyph (installedFace, character);
}
