#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// An embedded typeface that draws the characters it lacks from installed fonts that have them
// (SystemFontFallback), at the same size and on the same baseline. Text that the embedded face
// covers is laid out and drawn by that face itself, exactly as without fallback; a character that
// no installed font has either gets the embedded face's missing-glyph box, as before.
//
// Its family is the embedded face's and its style that face's with ", fallback fonts" added, so
// that JUCE, which tells fonts apart by family, style and size, does not take it for the plain
// face, while the look-and-feels' mapping still knows it by family and weight.
//
// Glyph numbers: the embedded face's are its characters (below 2^21, as JUCE numbers them); a
// glyph of an installed face carries that face (plus one) above the character's 21 bits.
class FallbackTypeface : public juce::Typeface
{
public:
    // `fontData` is the file that `embeddedFace` was made from, which must stay valid for as long
    // as the typeface lives; `bold` asks for bold fallback fonts.
    FallbackTypeface (juce::Typeface::Ptr embeddedFace, const void* fontData, size_t fontDataSize, bool bold);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;
    bool isHinted() const override;

private:
    void layOutWithFallback (const juce::String& text, const std::vector<int>& sources, juce::Array<int>& glyphs,
                             juce::Array<float>& xOffsets);

    juce::Typeface::Ptr embeddedFace;
    int fallbackId = -1;      // the embedded font's id with SystemFontFallback; -1: no fallback
    float emPerHeight = 1.0f; // an em of the embedded face in its height units

    JUCE_DECLARE_NON_COPYABLE (FallbackTypeface)
};
