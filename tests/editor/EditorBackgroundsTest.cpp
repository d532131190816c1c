// The three mode backgrounds as the window shows them: each mode has a tint of its own, clear at
// every point of the window that no control covers.

#include "EditorTestSupport.h"

#include "processor/Parameters.h"

#include <array>
#include <vector>

using veltrane::test::EditorFixture;
using veltrane::test::renderComponent;
using veltrane::test::setParameterValue;

namespace
{
using Editor = MorvVeltraneAudioProcessorEditor;

// The window as it looks in a mode, opened on a processor that is already in that mode.
juce::Image renderInMode (int mode)
{
    EditorFixture fixture;
    setParameterValue (fixture.processor, ParamIDs::cleanMode, (float) mode);
    auto& editor = fixture.open();
    return renderComponent (editor);
}

// A grid of points that no control of the window covers (the backgrounds and the hidden
// overlays aside), a few pixels clear of every control's edge.
std::vector<juce::Point<int>> uncoveredPoints()
{
    EditorFixture fixture;
    auto& editor = fixture.open();

    std::vector<juce::Rectangle<int>> covered;
    for (auto* child : editor.getChildren())
        if (child->isVisible() && child != &editor.mode1BackgroundOverlay && child != &editor.mode2BackgroundOverlay)
            covered.push_back (child->getBounds().expanded (3));

    std::vector<juce::Point<int>> points;
    for (int y = 2; y < editor.getHeight(); y += 6)
        for (int x = 2; x < editor.getWidth(); x += 6)
            if (std::none_of (covered.begin(), covered.end(), [x, y] (const auto& r) { return r.contains (x, y); }))
                points.emplace_back (x, y);
    return points;
}

struct Average
{
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

Average averageAt (const juce::Image& image, const std::vector<juce::Point<int>>& points)
{
    Average a;
    for (const auto& p : points)
    {
        const auto c = image.getPixelAt (p.x, p.y);
        a.r += c.getRed();
        a.g += c.getGreen();
        a.b += c.getBlue();
    }
    const auto n = (float) points.size();
    return { a.r / n, a.g / n, a.b / n };
}

int largestChannelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}
} // namespace

TEST (EditorBackgrounds, ModesDifferClearlyWhereNoControlCovers)
{
    const auto points = uncoveredPoints();
    ASSERT_GT (points.size(), 2000u) << "most of the window is background";

    const std::array<juce::Image, 3> images { renderInMode (0), renderInMode (1), renderInMode (2) };
    for (const auto& image : images)
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 752, 608));

    // Every pair of modes differs visibly at most background points, not just somewhere.
    for (int a = 0; a < 3; ++a)
    {
        for (int b = a + 1; b < 3; ++b)
        {
            SCOPED_TRACE (juce::String (a) + " vs " + juce::String (b));
            size_t clearlyDifferent = 0;
            for (const auto& p : points)
                if (largestChannelDifference (images[(size_t) a].getPixelAt (p.x, p.y), images[(size_t) b].getPixelAt (p.x, p.y)) >= 8)
                    ++clearlyDifferent;
            EXPECT_GT ((double) clearlyDifferent / (double) points.size(), 0.8) << clearlyDifferent << " of " << points.size();
        }
    }

    // And each has its own tint: VELT warm (red above blue), VELTTER plum (red and blue above
    // green), CLEAN cool (blue above red).
    const auto velt = averageAt (images[0], points);
    const auto veltter = averageAt (images[1], points);
    const auto clean = averageAt (images[2], points);
    EXPECT_GT (velt.r, velt.b + 6.0f);
    EXPECT_GT (velt.r, velt.g + 6.0f);
    EXPECT_GT (veltter.r, veltter.g + 6.0f);
    EXPECT_GT (veltter.b, veltter.g + 4.0f);
    EXPECT_GT (clean.b, clean.r + 6.0f);
    EXPECT_GT (veltter.b, velt.b + 4.0f);
}

// The window paints its base image over its whole area and nothing else: every pixel is opaque.
TEST (EditorBackgrounds, TheWholeWindowIsPainted)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        SCOPED_TRACE (mode);
        const auto image = renderInMode (mode);
        for (int y = 0; y < image.getHeight(); y += 4)
            for (int x = 0; x < image.getWidth(); x += 4)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;
    }
}
