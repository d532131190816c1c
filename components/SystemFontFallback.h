#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <thread>
#include <vector>

// Glyphs for the characters an embedded font lacks, from the fonts installed on the system.
//
// A font for a character is found as Linux desktop programs find one, through fontconfig: the
// sans-serif of the asked weight that fontconfig prefers among those with a glyph for it (colour
// and bitmap-only fonts left out, since the interface draws outlines). Faces already found for
// that weight are asked first, so that the characters of one name keep to one face. Faces,
// lookups and glyph outlines (read with FreeType) are kept for the life of the process; a
// character that no installed font has is remembered as such.
//
// Process-wide; any thread (one lock guards it all). Made with the first window that draws with
// it, when fontconfig starts loading its configuration on a thread of its own.
class SystemFontFallback
{
public:
    static SystemFontFallback& getInstance();

    // The source of a character that the embedded font draws itself: it has the glyph, or no
    // installed font has one (the embedded font then draws its missing-glyph box).
    static constexpr int embedded = -1;

    // A glyph in ems (the font's size is 1), its baseline at y = 0, y growing downwards.
    struct Glyph
    {
        juce::Path outline;
        float advance = 0.0f;
    };

    // Registers an embedded font's file data, which must stay valid for as long as the process
    // draws with it; `bold` asks for bold fallback fonts. Returns the font's id, or -1 when
    // FreeType cannot read the data.
    int addEmbeddedFont (const void* data, size_t size, bool bold);

    // The size of an em of the embedded font as a fraction of its height (ascent plus descent),
    // the unit JUCE scales glyphs in.
    float getEmPerHeight (int embeddedFont);

    // For each character of `text`, in order: `embedded`, or the installed face to draw it from.
    // Returns whether any character comes from an installed face.
    bool findSources (int embeddedFont, const juce::String& text, std::vector<int>& sources);

    // The glyph of `character` in an installed face, or null when it cannot be read.
    const Glyph* getGlyph (int installedFace, juce::juce_wchar character);

    ~SystemFontFallback();

private:
    SystemFontFallback();

    struct State;
    std::unique_ptr<State> state;
    std::thread configLoader;

    JUCE_DECLARE_NON_COPYABLE (SystemFontFallback)
};
