/*
 * Implements a typeface that uses the embedded face for metrics and for the characters it covers,
 * and installed fonts for the rest. For each string, SystemFontFallback reports a source per
 * character; if it reports nothing to fall back on, the embedded face lays out the whole string
 * alone. Otherwise runs from the embedded face and single installed glyphs are joined on one x
 * axis. Glyph numbers carry their source, so outline and edge-table requests are routed back to
 * the face that laid them out.
 */
#include "components/FallbackTypeface.h"

#include "components/SystemFontFallback.h"

#include <vector>

namespace
{
// 21 bits hold every Unicode code point, since the highest, 0x10FFFF, is below 2^21 = 0x200000.
constexpr int characterBits = 21;
constexpr int characterMask = (1 << characterBits) - 1;

// The face index is stored plus one so that face 0 still sets a high bit. For example, face 0 with
// 'A' (0x41) gives (1 << 21) | 0x41 = 2097217, which is never taken for an embedded glyph.
int installedGlyphNumber (int installedFace, juce::juce_wchar c) noexcept
{
    return ((installedFace + 1) << characterBits) | ((int) c & characterMask);
}

// Nothing above the low 21 bits means the number came from the embedded face.
bool isEmbeddedGlyph (int glyphNumber) noexcept
{
    return (glyphNumber >> characterBits) == 0;
}
} // namespace

FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr face, const void* fontData, size_t fontDataSize, bool bold)
    // Its own style name: JUCE tells fonts apart (a label's or text editor's font change, its
    // glyph cache) by family, style and size only, and this one draws what the plain face does not.
    : juce::Typeface (face->getName(), face->getStyle() + ", fallback fonts"),
      embeddedFace (std::move (face))
{
    // The font data is registered here, and the id it returns is passed with every source lookup.
    auto& fallback = SystemFontFallback::getInstance();
    fallbackId = fallback.addEmbeddedFont (fontData, fontDataSize, bold);
    emPerHeight = fallback.getEmPerHeight (fallbackId);
}

float FallbackTypeface::getAscent() const { return embeddedFace->getAscent(); }
float FallbackTypeface::getDescent() const { return embeddedFace->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const { return embeddedFace->getHeightToPointsFactor(); }
bool FallbackTypeface::isHinted() const { return embeddedFace->isHinted(); }

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    std::vector<int> sources;
    if (! SystemFontFallback::getInstance().findSources (fallbackId, text, sources))
        return embeddedFace->getStringWidth (text);

    juce::Array<int> glyphs;
    juce::Array<float> xOffsets;
    layOutWithFallback (text, sources, glyphs, xOffsets);
    // The offsets start at 0 and end after the last glyph, so the last one is the string's full
    // width.
    return xOffsets.getLast();
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    std::vector<int> sources;
    if (! SystemFontFallback::getInstance().findSources (fallbackId, text, sources))
        embeddedFace->getGlyphPositions (text, glyphs, xOffsets);
    else
        layOutWithFallback (text, sources, glyphs, xOffsets);
}

// Runs of the embedded face's characters are laid out by the face (its kerning included); the
// others one by one, from their installed faces.
void FallbackTypeface::layOutWithFallback (const juce::String& text, const std::vector<int>& sources,
                                           juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    auto& fallback = SystemFontFallback::getInstance();
    // Holds one more offset than there are glyphs, starting at 0.
    xOffsets.add (0.0f);
    float x = 0.0f;
    auto t = text.getCharPointer();
    // Each entry of sources matches one character, and t advances in step with i.
    for (size_t i = 0; i < sources.size();)
    {
        if (sources[i] == SystemFontFallback::embedded)
        {
            const auto runStart = t;
            for (; i < sources.size() && sources[i] == SystemFontFallback::embedded; ++i)
                t.getAndAdvance();

            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            embeddedFace->getGlyphPositions (juce::String (runStart, t), runGlyphs, runOffsets);
            glyphs.addArray (runGlyphs);
            // Index 0 is the run's own zero, which is already in place as x, so only the later
            // offsets are shifted by x and added.
            for (int k = 1; k < runOffsets.size(); ++k)
                xOffsets.add (x + runOffsets[k]);
            x += runOffsets.getLast();
        }
        else
        {
            const auto c = t.getAndAdvance();
            // A character its source has no glyph for still gets a glyph number, but it takes no
            // width. Otherwise an advance of 0.5 em with emPerHeight 0.8 moves x by 0.4 height
            // units.
            if (const auto* glyph = fallback.getGlyph (sources[i], c))
                x += glyph->advance * emPerHeight;
            glyphs.add (installedGlyphNumber (sources[i], c));
            xOffsets.add (x);
            ++i;
        }
    }
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if (isEmbeddedGlyph (glyphNumber))
        return embeddedFace->getOutlineForGlyph (glyphNumber, path);

    // Undoes installedGlyphNumber: the top bits minus one give the face, and the low 21 bits give
    // the character.
    const auto* glyph = SystemFontFallback::getInstance().getGlyph ((glyphNumber >> characterBits) - 1,
                                                                    (juce::juce_wchar) (glyphNumber & characterMask));
    if (glyph == nullptr)
        return false;

    path = glyph->outline;
    // Installed outlines are measured in ems, so they are scaled into the embedded face's height
    // units.
    path.applyTransform (juce::AffineTransform::scale (emPerHeight));
    return true;
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    if (isEmbeddedGlyph (glyphNumber))
        return embeddedFace->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);

    // As the embedded face makes its own: the outline as it is, unhinted.
    juce::Path path;
    if (! getOutlineForGlyph (glyphNumber, path) || path.isEmpty())
        return nullptr;

    // The bounds are the transformed outline's integer box, widened by one pixel on each side.
    return new juce::EdgeTable (path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1, 0), path,
                                transform);
}
