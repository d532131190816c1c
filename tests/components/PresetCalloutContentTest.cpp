/*
 * Checks the preset call-out card: folding of category headers and the map that keeps their
 * expanded states, the card's height and scroll position, its painting and icons, and, in a real
 * window, hover, row fills, clicks per row kind and the call-out box that hosts it. The helpers in
 * the unnamed namespace build row vectors (header, presetRow, addActions, addPresets,
 * loosePresets, foldingRows), and makeContent builds a card with null callbacks. shownRows and
 * describe turn the visible rows and the map into short strings that each case compares against.
 * The window fixture opens menus through an asynchronous CallOutBox and watches the box and its
 * content through SafePointers, so tests can wait until both are gone.
 */
#include <gtest/gtest.h>

#include "components/PanelStyle.h"
#include "components/PresetCalloutContent.h"
#include "components/ThemeColours.h"
#include "components/TransparentCalloutLaf_Global.h"
#include "support/TestHelpers.h"
#include "support/TestWindow.h"

#include <memory>
#include <vector>

using namespace MorvDialog;
using veltrane::test::pumpMessagesUntil;
using veltrane::test::renderComponent;

namespace
{
// Pixel offsets below are derived from this height; the size cases show it is 28 (3 rows give 3 *
// 28 + 8 = 92).
constexpr int rowH = PresetCalloutContent::rowHeight;

// Category row whose key and label can differ; the folding cases show that an empty key makes the
// row keyed by its label. Both trailing flags are false, where presetRow passes "current" and "id
// starts with Factory/".
PresetMenuRow header (const juce::String& key, const juce::String& label)
{
    return { PresetMenuRowKind::category, key, label, false, false };
}

// A preset row labelled with the last part of its id.
PresetMenuRow presetRow (const juce::String& id, bool current = false)
{
    // The label is the text after the last "/", so "Factory/Bass" gives "Bass"; juce::String
    // returns the whole id when there is no "/", so "Loose3" stays "Loose3".
    return { PresetMenuRowKind::preset, id, id.fromLastOccurrenceOf ("/", false, false), current, id.startsWith ("Factory/") };
}

// Appends separator, save and delete in this order, with empty id and label; the row indexes 3, 4
// and 5 used by menuRows depend on this order.
void addActions (std::vector<PresetMenuRow>& rows)
{
    for (const int kind : { PresetMenuRowKind::separator, PresetMenuRowKind::savePreset, PresetMenuRowKind::deleteCurrentPreset })
        rows.push_back ({ kind, {}, {}, false, false });
}

// Appends presets "folder/P0" to "folder/P<count-1>"; only the one at currentIndex is marked
// current, and the default of -1 marks none.
void addPresets (std::vector<PresetMenuRow>& rows, const juce::String& folder, int count, int currentIndex = -1)
{
    for (int i = 0; i < count; ++i)
        rows.push_back (presetRow (folder + "/P" + juce::String (i), i == currentIndex));
}

// `count` preset rows in no category.
std::vector<PresetMenuRow> loosePresets (int count, int currentIndex = -1)
{
    // The ids have no "/", so each label equals its id.
    std::vector<PresetMenuRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back (presetRow ("Loose" + juce::String (i), i == currentIndex));
    return rows;
}

// The visible rows in short: headers and presets by label, then "-", "save" and "delete".
juce::String shownRows (const PresetCalloutContent& content)
{
    juce::StringArray names;
    for (const auto& row : content.getVisibleRows())
    {
        // Action rows carry no label, so they get short names; headers and presets print their
        // labels, which lets a folded category show as a header with no presets after it.
        switch (row.kind)
        {
            case PresetMenuRowKind::separator:           names.add ("-"); break;
            case PresetMenuRowKind::savePreset:          names.add ("save"); break;
            case PresetMenuRowKind::deleteCurrentPreset: names.add ("delete"); break;
            default:                                     names.add (row.label); break;
        }
    }
    return names.joinIntoString (" ");
}

// Writes each entry as key plus "+" when expanded or "-" when folded, in the map's iteration
// order; the expected strings list keys in sorted order, for example "Drums- Factory+ Gone-
// MISC+".
juce::String describe (const CategoryExpandedMap& map)
{
    juce::StringArray entries;
    for (const auto& [key, expanded] : map)
        entries.add (key + (expanded ? "+" : "-"));
    return entries.joinIntoString (" ");
}

// A null map makes the card use a map of its own, which dies with it; a given map is written
// through and outlives the card.
std::unique_ptr<PresetCalloutContent> makeContent (std::vector<PresetMenuRow> rows, CategoryExpandedMap* map = nullptr,
                                                   bool canDelete = true)
{
    // Argument order is rows, the choose, save and delete callbacks, canDelete, then the map; all
    // three callbacks are null here, so clicks in these cards report nothing.
    return std::make_unique<PresetCalloutContent> (std::move (rows), nullptr, nullptr, nullptr, canDelete, map);
}

// Folds the visible header with this label, as a click on it would.
void toggle (PresetCalloutContent& content, const juce::String& label)
{
    // Only visible rows are searched; headers are never hidden by folding, so any header in the
    // rows can be found. The found row is passed to toggleCategory, whose void result is returned.
    for (const auto& row : content.getVisibleRows())
        if (row.kind == PresetMenuRowKind::category && row.label == label)
            return content.toggleCategory (row);

    // A non-fatal failure, so a case with a wrong label still checks the rest.
    ADD_FAILURE() << "no header " << label;
}

// Vertical scroll offset, in pixels, of the viewport that holds the list.
int viewY (PresetCalloutContent& content)
{
    return content.getPresetList().getViewport()->getViewPositionY();
}

// Alpha exactly, colour channels within rounding of the premultiplied storage.
void expectColour (juce::Colour actual, juce::uint32 expected, const juce::String& where)
{
    // When the expected colour is fully transparent, the check ends after alpha, since such a
    // pixel's channels carry nothing to compare.
    const juce::Colour e (expected);
    EXPECT_EQ (actual.getAlpha(), e.getAlpha()) << where;
    if (e.getAlpha() == 0)
        return;
    EXPECT_NEAR (actual.getRed(), e.getRed(), 1) << where;
    EXPECT_NEAR (actual.getGreen(), e.getGreen(), 1) << where;
    EXPECT_NEAR (actual.getBlue(), e.getBlue(), 1) << where;
}

// The pixel of the area that scores highest (the first of equals).
template <typename Score>
juce::Colour bestPixel (const juce::Image& image, juce::Rectangle<int> area, Score score)
{
    // Starts from transparent black, so an area with nothing painted yields alpha 0, which several
    // checks rely on.
    juce::Colour best (0u);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (score (image.getPixelAt (x, y)) > score (best))
                best = image.getPixelAt (x, y);
    return best;
}

juce::Colour mostOpaquePixel (const juce::Image& image, juce::Rectangle<int> area)
{
    // Scores by alpha, used to find a text core, an icon's peak or a separator line.
    return bestPixel (image, area, [] (juce::Colour c) { return (float) c.getAlpha(); });
}

juce::Colour brightestPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    // Scores by perceived brightness, used to find the white check mark over the dark current-row
    // fill.
    return bestPixel (image, area, [] (juce::Colour c) { return c.getPerceivedBrightness(); });
}

// The smallest rectangle holding every pixel that is not fully transparent.
juce::Rectangle<int> paintedArea (const juce::Image& image)
{
    // Starts empty; the first non-transparent pixel seeds a 1 x 1 rectangle and each later one is
    // unioned in. An image with nothing painted gives an empty rectangle.
    juce::Rectangle<int> area;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}

// A loose preset, three categories (one keyed by its label), then the actions.
std::vector<PresetMenuRow> foldingRows()
{
    // Indexes: 0 Loose, 1 FACTORY header, 2 Default, 3 Bass, 4 DRUMS header, 5 Kick, 6 MISC header
    // with an empty key, 7 Odd, then three action rows. foldingRows()[1] is reused as the FACTORY
    // header.
    std::vector<PresetMenuRow> rows { presetRow ("Loose"),
                                      header ("Factory", "FACTORY"), presetRow ("Factory/Default"), presetRow ("Factory/Bass"),
                                      header ("Drums", "DRUMS"), presetRow ("Drums/Kick"),
                                      header ("", "MISC"), presetRow ("Misc/Odd") };
    addActions (rows);
    return rows;
}
} // namespace

//==============================================================================
TEST (PresetCalloutFolding, FoldsByKeyWithTheMapInUse)
{
    // One folding scenario: the map the card starts with, the headers clicked, then the expected
    // visible rows and the expected map afterwards.
    struct Case
    {
        const char* name;
        CategoryExpandedMap before;
        std::vector<juce::String> toggles; // header labels, clicked in order
        const char* shown;
        const char* mapAfter;
    };

    // Keys not yet in the map are added as expanded when the card is built, stored states win over
    // that, and keys that match no header stay in the map.
    const Case cases[] = {
        { "new keys start expanded and are added", {}, {},
          "Loose FACTORY Default Bass DRUMS Kick MISC Odd - save delete", "Drums+ Factory+ MISC+" },
        { "stored states are kept, unrelated keys too", { { "Drums", false }, { "Gone", false } }, {},
          "Loose FACTORY Default Bass DRUMS MISC Odd - save delete", "Drums- Factory+ Gone- MISC+" },
        { "folding hides only that category's presets", {}, { "FACTORY" },
          "Loose FACTORY DRUMS Kick MISC Odd - save delete", "Drums+ Factory- MISC+" },
        { "folding twice shows them again", {}, { "FACTORY", "FACTORY" },
          "Loose FACTORY Default Bass DRUMS Kick MISC Odd - save delete", "Drums+ Factory+ MISC+" },
        { "a header without id is keyed by its label", {}, { "MISC" },
          "Loose FACTORY Default Bass DRUMS Kick MISC - save delete", "Drums+ Factory+ MISC-" },
        { "all folded: loose presets, headers and actions stay", {}, { "FACTORY", "DRUMS", "MISC" },
          "Loose FACTORY DRUMS MISC - save delete", "Drums- Factory- MISC-" },
        { "unfolding a stored fold", { { "Drums", false } }, { "DRUMS" },
          "Loose FACTORY Default Bass DRUMS Kick MISC Odd - save delete", "Drums+ Factory+ MISC+" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case works on its own copy, so the card's writes to the map never leak into the
        // next case.
        auto map = c.before;
        auto content = makeContent (foldingRows(), &map);

        for (const auto& label : c.toggles)
            toggle (*content, label);

        EXPECT_EQ (shownRows (*content), c.shown);
        EXPECT_EQ (describe (map), c.mapAfter);
        // The list's row count follows the folding: it must equal the number of visible rows.
        EXPECT_EQ (content->getNumRows(), (int) content->getVisibleRows().size());
    }
}

// Two headers keyed "Shared" fold and unfold together, while "shared" is a different key. Folding
// via SECOND hides "One" and "Two"; folding FIRST next brings both back.
TEST (PresetCalloutFolding, HeadersWithOneKeyShareTheirState)
{
    std::vector<PresetMenuRow> rows { header ("Shared", "FIRST"), presetRow ("A/One"),
                                      header ("Shared", "SECOND"), presetRow ("B/Two"),
                                      header ("shared", "OTHER CASE"), presetRow ("C/Three") };
    CategoryExpandedMap map;
    // rows is passed by value, so the local vector stays usable for the isCategoryExpanded
    // queries.
    auto content = makeContent (rows, &map);

    toggle (*content, "SECOND");
    EXPECT_EQ (shownRows (*content), "FIRST SECOND OTHER CASE Three") << "keys compare with case";
    EXPECT_FALSE (content->isCategoryExpanded (rows[0]));
    EXPECT_FALSE (content->isCategoryExpanded (rows[2]));
    EXPECT_TRUE (content->isCategoryExpanded (rows[4]));

    toggle (*content, "FIRST");
    EXPECT_EQ (shownRows (*content), "FIRST One SECOND Two OTHER CASE Three");
}

TEST (PresetCalloutFolding, TheEditorsMapOutlivesEachOpeningAndTheOwnMapDoesNot)
{
    CategoryExpandedMap editorMap;
    // The temporary card is destroyed at the end of this statement, yet its fold of FACTORY stays
    // in editorMap, so the next card on that map opens with FACTORY folded.
    makeContent (foldingRows(), &editorMap)->toggleCategory (foldingRows()[1]);
    EXPECT_EQ (shownRows (*makeContent (foldingRows(), &editorMap)),
               "Loose FACTORY DRUMS Kick MISC Odd - save delete");

    // No map given: this card's fold lives only in its own map, so a second map-less card opens
    // fully expanded.
    auto own = makeContent (foldingRows());
    own->toggleCategory (foldingRows()[1]);
    EXPECT_FALSE (own->isCategoryExpanded (foldingRows()[1]));
    EXPECT_EQ (shownRows (*makeContent (foldingRows())),
               "Loose FACTORY Default Bass DRUMS Kick MISC Odd - save delete");
    EXPECT_EQ (describe (editorMap), "Drums+ Factory- MISC+") << "a content with its own map leaves the editor's alone";
}

//==============================================================================
TEST (PresetCalloutSize, HeightIs28PerRowForUpTo18RowsPlus8)
{
    // Height is rows * 28 + 8, capped at 18 * 28 + 8 = 512; from 19 rows on the height stays 512
    // and the list scrolls.
    struct Case { int rows; int height; bool scrolls; };
    const Case cases[] = { { 1, 36, false }, { 3, 92, false }, { 17, 484, false },
                           { 18, 512, false }, { 19, 512, true }, { 30, 512, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rows);
        // The height is already set right after construction, before any setSize.
        auto content = makeContent (loosePresets (c.rows));
        EXPECT_EQ (content->getHeight(), c.height);

        content->setSize (344, content->getHeight());
        // The list sits 4 px in from each side: 344 - 8 = 336 wide and height - 8 tall.
        EXPECT_EQ (content->getPresetList().getBounds(), juce::Rectangle<int> (4, 4, 336, c.height - 8));
        EXPECT_EQ (content->getPresetList().getViewport()->canScrollVertically(), c.scrolls);
    }
}

TEST (PresetCalloutSize, FoldingResizesTheCardAndKeepsItsWidth)
{
    // 1 header + 25 presets + 3 actions = 29 rows, over the cap, so the card starts 512 tall.
    std::vector<PresetMenuRow> rows { header ("Factory", "FACTORY") };
    addPresets (rows, "Factory", 25);
    addActions (rows);
    auto content = makeContent (rows);
    content->setSize (300, content->getHeight());
    EXPECT_EQ (content->getHeight(), 512);

    // Folding leaves the header and the three actions, 4 rows, so the height becomes 4 * 28 + 8 =
    // 120.
    toggle (*content, "FACTORY");
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 300, 4 * 28 + 8)) << "no preferred width: the current one";

    // With a preferred width set, the next resize takes that width; unfolding back to 29 rows
    // returns to 512.
    content->preferredWidth = 344;
    toggle (*content, "FACTORY");
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 344, 512));
}

//==============================================================================
TEST (PresetCalloutScroll, FirstLayoutShowsTheCurrentPresetSecondFromTheTop)
{
    // The view starts one row above the current preset, clamped between 0 and (30 - 18) * 28 =
    // 336. Row 5 starts the view at row 4 (112 px), row 1 at row 0, and row 20 at row 19, clamped
    // to row 12.
    struct Case { const char* name; int currentRow; int viewY; };
    // 30 rows of which 18 show: the view can start at most at row 12 (336 px).
    const Case cases[] = { { "first row: top", 0, 0 }, { "second row: top", 1, 0 }, { "row 5: from row 4", 5, 4 * rowH },
                           { "row 20: from row 12, the end", 20, 12 * rowH }, { "no current preset", -1, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto content = makeContent (loosePresets (30, c.currentRow));
        // The current preset is selected at construction, before any layout.
        EXPECT_EQ (content->getPresetList().getSelectedRow(), c.currentRow);
        EXPECT_EQ (viewY (*content), 0) << "nothing scrolls before the content has its size";

        content->setSize (344, content->getHeight());
        EXPECT_EQ (viewY (*content), c.viewY);
        EXPECT_EQ (content->getPresetList().getSelectedRow(), c.currentRow);

        // Only the first layout scrolls.
        content->getPresetList().getViewport()->setViewPosition (0, 0);
        // After the view is reset to the top, a second layout must not scroll again.
        content->setSize (300, content->getHeight());
        EXPECT_EQ (viewY (*content), 0);
    }
}

TEST (PresetCalloutScroll, CurrentPresetInAFoldedCategoryIsNeitherSelectedNorScrolledTo)
{
    std::vector<PresetMenuRow> rows { header ("A", "A") };
    addPresets (rows, "A", 10);
    rows.push_back (header ("B", "B"));
    // B/P15 is current, but B is folded by the map, so only 12 rows show (A, its 10 presets, B)
    // and the current preset is not among them.
    addPresets (rows, "B", 20, 15);
    CategoryExpandedMap map { { "B", false } };

    auto content = makeContent (rows, &map);
    content->setSize (344, content->getHeight());
    EXPECT_EQ (content->getPresetList().getSelectedRow(), -1);
    EXPECT_EQ (viewY (*content), 0);
}

TEST (PresetCalloutScroll, FoldingBringsItsHeaderToTheTopWhereTheListReaches)
{
    // A (0) + 10, B (11) + 10, C + 20, actions.
    std::vector<PresetMenuRow> rows { header ("A", "A") };
    addPresets (rows, "A", 10);
    rows.push_back (header ("B", "B"));
    addPresets (rows, "B", 10);
    rows.push_back (header ("C", "C"));
    addPresets (rows, "C", 20);
    addActions (rows);

    auto content = makeContent (rows);
    content->setSize (344, content->getHeight());
    auto& list = content->getPresetList();

    // A scrolled view and a selected row, so the fold shows that it both moves the view and clears
    // the selection.
    list.getViewport()->setViewPosition (0, 100);
    list.selectRow (3);
    toggle (*content, "B");
    // With B folded, 36 rows remain; the highest start is 36 - 18 = 18 rows, so header B at row 11
    // can go to the top (308 px).
    EXPECT_EQ (viewY (*content), 11 * rowH);
    EXPECT_EQ (list.getNumSelectedRows(), 0);

    toggle (*content, "B");
    EXPECT_EQ (viewY (*content), 11 * rowH) << "unfolding too";

    toggle (*content, "C"); // C at row 22; 26 rows: the list reaches row 8 at most
    // Up to C there are 23 rows, plus 3 actions gives 26; the view can start at row 26 - 18 = 8 at
    // most, so C cannot reach the top.
    EXPECT_EQ (viewY (*content), 8 * rowH);

    // A header that is not in the list: the view stays where it was.
    list.getViewport()->setViewPosition (0, 50);
    // A header that matches no visible row: the fold applies, but there is no header to scroll to.
    content->toggleCategory (header ("Elsewhere", "ELSEWHERE"));
    EXPECT_EQ (viewY (*content), 50);
}

//==============================================================================
TEST (PresetCalloutPainting, TheCardIsTheTintedPanelWithCorner12)
{
    // 5 loose presets give 5 * 28 + 8 = 148 px of height.
    auto content = makeContent (loosePresets (5, 2));
    content->setSize (344, content->getHeight());
    const auto image = renderComponent (*content);

    auto style = makeTintedPanelStyle (getThemeGrey());
    style.cornerRadius = 12.0f;
    juce::Image expected (juce::Image::ARGB, 344, content->getHeight(), true);
    {
        juce::Graphics g (expected);
        drawPanel (g, { 0.0f, 0.0f, 344.0f, (float) content->getHeight() }, style);
    }

    // The list inside is transparent: the frame around it is the panel alone.
    const auto inner = content->getLocalBounds().reduced (PresetCalloutContent::listInset);
    // The frame outside the list is 344 * 148 - 336 * 140 = 3872 pixels, so the count rules out a
    // comparison that checked almost nothing.
    int compared = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! inner.contains (x, y))
            {
                // ASSERT stops at the first mismatch instead of reporting thousands of pixels.
                ASSERT_EQ (image.getPixelAt (x, y).getARGB(), expected.getPixelAt (x, y).getARGB()) << x << "," << y;
                ++compared;
            }

    EXPECT_GT (compared, 3000);
    // The top-left corner pixel lies outside the rounded corner, while (2, 70) is inside the frame
    // at mid-height and nearly opaque.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (2, 70).getAlpha(), 0xC0);
}

TEST (PresetCalloutPainting, IconsSitWhereTheirRectanglesSay)
{
    // Each case draws one icon into a clear 40 x 40 image and checks the bounds of its painted
    // pixels within 1 px, its peak alpha and that it is white.
    struct Case { const char* name; std::function<void (juce::Graphics&)> draw; juce::Rectangle<int> painted; int peakAlpha; };
    // Check mark in (12, 6, 12, 16): its corners at (13.8, 14.8), (16.8, 18.8) and (22.2, 9.2), a 2 px stroke.
    // Folder in (10, 10, 20, 16): the centred 16 px square from x 12, its tab from y 12.88, a 1.6 px stroke.
    const Case cases[] = {
        { "check mark", [] (juce::Graphics& g) { drawCheckMarkIcon (g, { 12.0f, 6.0f, 12.0f, 16.0f }); }, { 12, 8, 12, 12 }, 255 },
        { "folder, expanded", [] (juce::Graphics& g) { drawFolderIcon (g, { 10.0f, 10.0f, 20.0f, 16.0f }, 0.9f); }, { 11, 12, 18, 15 }, 230 },
        { "folder, folded", [] (juce::Graphics& g) { drawFolderIcon (g, { 10.0f, 10.0f, 20.0f, 16.0f }, 0.45f); }, { 11, 12, 18, 15 }, 115 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        {
            juce::Graphics g (image);
            c.draw (g);
        }
        const auto area = paintedArea (image);
        EXPECT_NEAR (area.getX(), c.painted.getX(), 1);
        EXPECT_NEAR (area.getY(), c.painted.getY(), 1);
        EXPECT_NEAR (area.getRight(), c.painted.getRight(), 1);
        EXPECT_NEAR (area.getBottom(), c.painted.getBottom(), 1);

        const auto peak = mostOpaquePixel (image, area);
        EXPECT_NEAR (peak.getAlpha(), c.peakAlpha, 1);
        EXPECT_GE (juce::jmin (peak.getRed(), peak.getGreen(), peak.getBlue()), 0xFA) << "white";
    }
}

//==============================================================================
namespace
{
// A real window for hover, clicks and call-out boxes. Menus open the way the editor opens them:
// an asynchronous call-out box with the transparent look, no arrow, placed at (menuX, menuY).
class PresetCalloutInWindow : public ::testing::Test
{
protected:
    // The width matches the size cases, so a card opened here is 344 px wide.
    static constexpr int menuX = 40, menuY = 30, menuWidth = 344;

    void SetUp() override
    {
        // A 600 x 700 window, large enough for a 512 px menu placed at y 30.
        window = std::make_unique<veltrane::test::TestWindow> (600, 700);
        // A call-out box closes itself when its process is not in the foreground; a window with
        // the keyboard focus makes this process the foreground one.
        window->grabKeyboardFocus();
        // Without the foreground, a box would close on its own and the menu cases would be
        // meaningless, so the test stops here.
        ASSERT_TRUE (juce::Process::isForegroundProcess());
    }

    void TearDown() override
    {
        // Order: drop the plain card, close any menu and wait until its box is deleted, then drop
        // the window, then pump pending messages so nothing from this test runs during the next.
        content = nullptr;
        closeMenu();
        window = nullptr;
        pumpMessagesUntil ([] { return false; }, 40);
    }

    // A content as a plain child of the window, at (20, 20) and the menu's width.
    PresetCalloutContent& showContent (std::vector<PresetMenuRow> rows, bool canDelete)
    {
        // Replacing the unique_ptr destroys any previous card; each card here has no callbacks and
        // its own map.
        content = makeContent (std::move (rows), nullptr, canDelete);
        window->addAndMakeVisible (*content);
        content->setBounds (20, 20, menuWidth, content->getHeight());
        return *content;
    }

    void openMenu (std::vector<PresetMenuRow> rows, bool canDelete, CategoryExpandedMap* map)
    {
        // The callbacks record each chosen id and count saves and deletes, so the click cases can
        // check what each row kind reports.
        auto made = std::make_unique<PresetCalloutContent> (
            std::move (rows),
            [this] (const juce::String& id) { chosen.add (id); },
            [this] { ++saves; },
            [this] { ++deletes; },
            canDelete, map);

        // The card's own height, sized from its rows, becomes the box's height as well.
        const int height = made->getHeight();
        made->setSize (menuWidth, height);
        // launchAsynchronously takes ownership of the card, so the card is watched only through a
        // SafePointer that becomes null when the box deletes it.
        menuContent = made.get();

        // The target is a 1 px tall strip at the menu's place; the box is a child of the window.
        auto& box = juce::CallOutBox::launchAsynchronously (std::move (made), { menuX, menuY, menuWidth, 1 }, window.get());
        box.setLookAndFeel (&lnf);
        box.setArrowSize (0.0f);
        // The first placement resizes the box (it had room for an arrow until now), which moves
        // the content and makes JUCE re-centre the box under its target; the editor re-applies
        // its bounds a moment later, a second call does the same at once.
        box.setBounds (menuX, menuY, menuWidth, height);
        box.setBounds (menuX, menuY, menuWidth, height);
        // These tell the card where to put the box when folding resizes it; the no-place test sets
        // them to -1, -1 and 0 instead.
        menuContent->calloutX = menuX;
        menuContent->calloutY = menuY;
        menuContent->preferredWidth = menuWidth;
        menuBox = &box;
    }

    void closeMenu()
    {
        // dismiss works asynchronously, so the wait below runs until the SafePointer becomes null;
        // with no box open it ends at once.
        if (menuBox != nullptr)
            menuBox->dismiss();
        EXPECT_TRUE (pumpMessagesUntil ([this] { return menuBox == nullptr; }));
    }

    // The centre of visible list row `row` (0 is the top row on screen), in window coordinates.
    static juce::Point<float> rowCentre (juce::Component& contentComponent, int row)
    {
        // The card's offset inside the window, taken as the difference of two screen positions.
        const auto inWindow = contentComponent.getScreenPosition() - contentComponent.getTopLevelComponent()->getScreenPosition();
        // Row is counted on screen, not in the model: row 2 is at y 4 + 2 * 28 + 14 = 74 within
        // the card, whatever the scroll position.
        return (inWindow + juce::Point<int> (PresetCalloutContent::listInset + 100,
                                              PresetCalloutContent::listInset + row * rowH + rowH / 2)).toFloat();
    }

    // A point near the window's far corner, outside any card or menu placed by the fixture.
    void moveAway() { window->move ({ 590.0f, 690.0f }); }

    TransparentCalloutLaf_Global lnf; // outlives every box
    std::unique_ptr<veltrane::test::TestWindow> window;
    std::unique_ptr<PresetCalloutContent> content;

    // These become null when JUCE deletes the box or the card, which is what the tests wait for.
    juce::Component::SafePointer<juce::CallOutBox> menuBox;
    juce::Component::SafePointer<PresetCalloutContent> menuContent;
    juce::StringArray chosen;
    int saves = 0, deletes = 0;
};

std::vector<PresetMenuRow> menuRows()
{
    // 0 header, 1 current preset, 2 other preset, 3 separator, 4 save, 5 delete
    std::vector<PresetMenuRow> rows { header ("Factory", "FACTORY"), presetRow ("Factory/Default", true), presetRow ("Factory/Bass") };
    addActions (rows);
    return rows;
}
} // namespace

TEST_F (PresetCalloutInWindow, HoverFollowsTheMouseOverRowsAndTheScrollPosition)
{
    auto& shown = showContent (loosePresets (30), true);
    auto& list = shown.getPresetList();
    EXPECT_EQ (list.getHoverRow(), -1);

    window->move (rowCentre (shown, 2));
    EXPECT_EQ (list.getHoverRow(), 2);

    // The centre of row 3 is 14 px below its top, so 13 px up lands on its first pixel.
    window->move (rowCentre (shown, 3) + juce::Point<float> (0.0f, -13.0f)); // top edge of row 3
    EXPECT_EQ (list.getHoverRow(), 3);

    // 4 * 28 + 10 = 122 px scrolled: screen row 0's centre sits at 122 + 14 = 136, inside model
    // row 4 (112 to 139), and screen row 5's at 122 + 154 = 276, inside row 9 (252 to 279).
    list.getViewport()->setViewPosition (0, 4 * rowH + 10);
    window->move (rowCentre (shown, 0));
    EXPECT_EQ (list.getHoverRow(), 4);
    window->move (rowCentre (shown, 5));
    EXPECT_EQ (list.getHoverRow(), 9);

    moveAway();
    EXPECT_EQ (list.getHoverRow(), -1);
}

TEST_F (PresetCalloutInWindow, RowBackgroundsFollowKindCurrentHoverAndSelection)
{
    // none is fully transparent, dark is an opaque fill and lit a translucent one.
    constexpr juce::uint32 none = 0, dark = 0xFF1C1C1C, lit = 0xD98E8E8E;

    struct Case
    {
        const char* name;
        bool canDelete;
        int row;
        bool hovered;
        bool selected;
        juce::uint32 fill;
    };

    // The current preset is dark even when hovered; other presets light up on hover and stay clear
    // when selected; save and delete go dark when selected; a dimmed delete only lights on hover;
    // headers and separators never fill.
    const Case cases[] = {
        { "current preset", true, 1, false, false, dark },
        { "current preset, hovered", true, 1, true, false, dark },
        { "other preset", true, 2, false, false, none },
        { "other preset, hovered", true, 2, true, false, lit },
        { "other preset, selected", true, 2, false, true, none },
        { "save", true, 4, false, false, none },
        { "save, hovered", true, 4, true, false, lit },
        { "save, selected", true, 4, false, true, dark },
        { "delete, selected", true, 5, false, true, dark },
        { "delete, hovered", true, 5, true, false, lit },
        { "dimmed delete, selected", false, 5, false, true, none },
        { "dimmed delete, hovered", false, 5, true, false, lit },
        { "header, hovered", true, 0, true, true, none },
        { "separator, hovered", true, 3, true, true, none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& shown = showContent (menuRows(), c.canDelete);
        auto& list = shown.getPresetList();

        // The current preset starts selected, so every case first clears the selection and then
        // sets only its own.
        list.deselectAllRows();
        if (c.selected)
            list.selectRow (c.row);

        if (c.hovered)
            window->move (rowCentre (shown, c.row));
        else
            moveAway();
        // The hover state must be as intended before the fill is sampled, otherwise the colour
        // check would test the wrong case.
        ASSERT_EQ (list.getHoverRow(), c.hovered ? c.row : -1);

        // The list draws on transparent: what shows is the row's own fill.
        const auto image = renderComponent (list);
        expectColour (image.getPixelAt (200, c.row * rowH + 8), c.fill, "inside");
        expectColour (image.getPixelAt (list.getWidth() - 8, c.row * rowH + 20), c.fill, "right end");
        // x 2 lies in the 4 px margin left of every row fill, so it stays transparent even under a
        // fill.
        EXPECT_EQ (image.getPixelAt (2, c.row * rowH + 14).getAlpha(), 0) << "4 px margin";
    }
}

TEST_F (PresetCalloutInWindow, RowContentsTextsMarksAndLines)
{
    for (const bool canDelete : { true, false })
    {
        SCOPED_TRACE (canDelete ? "delete allowed" : "delete dimmed");
        auto& shown = showContent (menuRows(), canDelete);
        moveAway();
        shown.getPresetList().deselectAllRows();
        const auto image = renderComponent (shown.getPresetList());
        const int width = image.getWidth();
        auto rowArea = [&] (int row, int x, int w) { return juce::Rectangle<int> (x, row * rowH, w, rowH); };

        // Text cores: white everywhere but the dimmed delete row.
        for (const int row : { 0, 2, 4, 5 })
        {
            const auto core = mostOpaquePixel (image, rowArea (row, 40, 120));
            // The dimmed delete label is drawn in the dark colour, every other label in white.
            const auto expected = row == 5 && ! canDelete ? 0xFF1C1C1Cu : 0xFFFFFFFFu;
            expectColour (core, expected, "text of row " + juce::String (row));
        }

        // The check mark only on the current preset (over its dark fill); the label moves right of it.
        EXPECT_EQ (brightestPixel (image, rowArea (1, 12, 12)).getARGB(), 0xFFFFFFFFu);
        // Left of the mark, at x 8 to 11, only the dark fill of the current row shows.
        EXPECT_EQ (brightestPixel (image, rowArea (1, 8, 4)).getARGB(), 0xFF1C1C1Cu);
        // A preset that is not current paints nothing in its first 36 px: no mark and no fill.
        EXPECT_EQ (mostOpaquePixel (image, rowArea (2, 0, 36)).getAlpha(), 0);

        // The folder icon at the header's right end, bright while expanded.
        EXPECT_NEAR (mostOpaquePixel (image, rowArea (0, width - 30, 20)).getAlpha(), 230, 1);

        // The separator: a black line across the middle, 8 px in from both ends.
        const auto line = mostOpaquePixel (image, rowArea (3, 10, width - 20));
        // The line is black (no colour bits) with at least half alpha, between y 12 and 16 of the
        // row; the 7 px at each end stay clear.
        EXPECT_GE (line.getAlpha(), 0x7F);
        EXPECT_EQ (line.getARGB() & 0x00FFFFFFu, 0u);
        EXPECT_EQ (mostOpaquePixel (image, { 0, 3 * rowH, width, 12 }).getAlpha(), 0);
        EXPECT_EQ (mostOpaquePixel (image, { 0, 3 * rowH + 16, width, 12 }).getAlpha(), 0);
        EXPECT_EQ (mostOpaquePixel (image, rowArea (3, 0, 7)).getAlpha(), 0);
        EXPECT_EQ (mostOpaquePixel (image, rowArea (3, width - 7, 7)).getAlpha(), 0);
    }

    // Folded, the icon dims.
    auto& shown = showContent (menuRows(), true);
    // A fresh copy of the header row folds the card's header, since folding goes by key.
    shown.toggleCategory (menuRows()[0]);
    const auto image = renderComponent (shown.getPresetList());
    EXPECT_NEAR (mostOpaquePixel (image, { image.getWidth() - 30, 0, 20, rowH }).getAlpha(), 115, 1);
}

//==============================================================================
TEST_F (PresetCalloutInWindow, ClicksActPerRowKind)
{
    // One click: the row on screen, whether delete is allowed, the expected report, counts,
    // selection and row count afterwards, and whether the box closes.
    struct Case
    {
        const char* name;
        int row;
        bool canDelete;
        const char* chosenId; // nullptr: no preset reported
        int saves, deletes;
        int selectedAfter;
        bool closes;
        int rowsAfter;
    };

    // A header click folds FACTORY, leaving 4 rows (header and actions); a separator click only
    // clears the selection; preset, save and delete rows are selected, report and close; a dimmed
    // delete closes without reporting.
    const Case cases[] = {
        { "header folds, nothing selected", 0, true, nullptr, 0, 0, -1, false, 4 },
        { "separator clears the selection", 3, true, nullptr, 0, 0, -1, false, 6 },
        { "preset is selected, reported and closes", 2, true, "Factory/Bass", 0, 0, 2, true, 6 },
        { "current preset is reported too", 1, true, "Factory/Default", 0, 0, 1, true, 6 },
        { "save", 4, true, nullptr, 1, 0, 4, true, 6 },
        { "delete", 5, true, nullptr, 0, 1, 5, true, 6 },
        { "dimmed delete only closes", 5, false, nullptr, 0, 0, 5, true, 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        chosen.clear();
        saves = deletes = 0;
        // No map, so each case's card starts with FACTORY expanded.
        openMenu (menuRows(), c.canDelete, nullptr);
        ASSERT_NE (menuContent, nullptr);
        EXPECT_EQ (menuContent->getPresetList().getSelectedRow(), 1) << "the current preset starts selected";

        window->click (rowCentre (*menuContent, c.row));

        EXPECT_EQ (chosen.joinIntoString (","), c.chosenId != nullptr ? c.chosenId : "");
        EXPECT_EQ (saves, c.saves);
        EXPECT_EQ (deletes, c.deletes);
        // The box closes asynchronously, so the card must still exist right after the click for
        // the checks below.
        ASSERT_NE (menuContent, nullptr) << "the box closes later, never inside the click";
        EXPECT_EQ (menuContent->getPresetList().getSelectedRow(), c.selectedAfter);
        EXPECT_EQ (menuContent->getNumRows(), c.rowsAfter);

        if (c.closes)
        {
            EXPECT_TRUE (pumpMessagesUntil ([this] { return menuBox == nullptr; })) << "closes";
            EXPECT_EQ (menuContent, nullptr) << "the content goes with its box";
        }
        else
        {
            // Waits long enough that a pending close would have happened, then checks the box is
            // still shown.
            pumpMessagesUntil ([] { return false; }, 250);
            ASSERT_NE (menuBox, nullptr);
            EXPECT_TRUE (menuBox->isVisible()) << "stays open";
            closeMenu();
        }
    }
}

TEST_F (PresetCalloutInWindow, BoxIsTheCardStaysWhereTheEditorPutItAndGoesCleanly)
{
    // FACTORY with 21 presets (Default first and current), DRUMS with 1, USER PRESETS with 2, actions: 30 rows.
    std::vector<PresetMenuRow> rows { header ("Factory", "FACTORY") };
    addPresets (rows, "Factory", 21, 0);
    rows.push_back (header ("Drums", "DRUMS"));
    addPresets (rows, "Drums", 1);
    rows.push_back (header ("User Presets", "USER PRESETS"));
    addPresets (rows, "User", 2);
    addActions (rows);

    CategoryExpandedMap editorMap;
    openMenu (rows, true, &editorMap);
    ASSERT_NE (menuBox, nullptr);

    // The transparent look gives the box no border, so box and card share their bounds exactly.
    EXPECT_EQ (lnf.getCallOutBoxBorderSize (*menuBox), 0);
    EXPECT_EQ (menuBox->getBounds(), juce::Rectangle<int> (menuX, menuY, menuWidth, 512));
    EXPECT_EQ (menuContent->getBounds(), juce::Rectangle<int> (0, 0, menuWidth, 512));

    // Fold FACTORY: 9 rows. The box shrinks with the card and keeps its place.
    window->click (rowCentre (*menuContent, 0));
    // Folding FACTORY removes 21 rows, leaving 9: 9 * 28 + 8 = 260 px.
    const juce::Rectangle<int> folded (menuX, menuY, menuWidth, 9 * rowH + 8);
    EXPECT_EQ (menuBox->getBounds(), folded);
    EXPECT_EQ (menuContent->getBounds(), juce::Rectangle<int> (0, 0, menuWidth, folded.getHeight()));
    EXPECT_EQ (editorMap.at ("Factory"), false);

    // JUCE re-places a call-out box under its target of its own accord (one pixel lower here);
    // the card puts it back shortly after.
    menuBox->updatePosition ({ menuX, menuY, menuWidth, 1 }, window->getLocalBounds());
    ASSERT_NE (menuBox->getBounds(), folded) << "the disturbance is real";
    pumpMessagesUntil ([] { return false; }, 60);
    EXPECT_EQ (menuBox->getBounds(), folded);
    EXPECT_TRUE (menuBox->isVisible());

    // Fold DRUMS and click a preset at once: the box goes while its re-placements are pending.
    window->click (rowCentre (*menuContent, 1));
    ASSERT_EQ (menuContent->getNumRows(), 8);
    window->click (rowCentre (*menuContent, 3)); // USER PRESETS' first preset
    EXPECT_EQ (chosen.joinIntoString (","), "User/P0");
    EXPECT_TRUE (pumpMessagesUntil ([this] { return menuBox == nullptr; }));
    EXPECT_EQ (menuContent, nullptr);

    pumpMessagesUntil ([] { return false; }, 80);
    // Pending re-placements after the box is deleted must not act, and no component may stay
    // behind in the window.
    EXPECT_EQ (chosen.size(), 1) << "nothing runs after the box is gone";
    EXPECT_EQ (window->getNumChildComponents(), 0);
    // "User Presets" was added as expanded when the card was built; the two folds are kept in the
    // editor's map.
    EXPECT_EQ (describe (editorMap), "Drums- Factory- User Presets+");
}

TEST_F (PresetCalloutInWindow, WithoutAGivenPlaceTheBoxKeepsItsTopLeftWhenTheCardResizes)
{
    openMenu (menuRows(), true, nullptr);
    // -1 for both and a width of 0 mean no given place and no preferred width.
    menuContent->calloutX = menuContent->calloutY = -1;
    menuContent->preferredWidth = 0;

    window->click (rowCentre (*menuContent, 0));
    // Folding leaves 4 rows, 120 px, and the box keeps its top-left corner and its width.
    EXPECT_EQ (menuBox->getBounds(), juce::Rectangle<int> (menuX, menuY, menuWidth, 4 * rowH + 8));
    pumpMessagesUntil ([] { return false; }, 60);
    EXPECT_EQ (menuBox->getBounds(), juce::Rectangle<int> (menuX, menuY, menuWidth, 4 * rowH + 8));
}

TEST_F (PresetCalloutInWindow, ACallbackThatEndsTheMenuLeavesNothingToClose)
{
    // The editor may go (and its menu with it) while a row's action runs.
    std::unique_ptr<PresetCalloutContent> owned;
    // Built directly rather than launched, this box shows a card it does not own, so the test owns
    // both and can delete them inside a callback.
    std::unique_ptr<juce::CallOutBox> box;
    int runs = 0;
    // Deletes the box before the card it shows, the way an editor going away would.
    auto endMenu = [&]
    {
        ++runs;
        box = nullptr;
        owned = nullptr;
    };

    for (const int row : { 2, 4, 5 })
    {
        SCOPED_TRACE (row);
        // Preset, save and delete callbacks all end the menu, so each of rows 2, 4 and 5 runs
        // exactly one ending callback.
        owned = std::make_unique<PresetCalloutContent> (menuRows(), [&] (const juce::String&) { endMenu(); },
                                                        endMenu, endMenu, true, nullptr);
        owned->setSize (menuWidth, owned->getHeight());
        box = std::make_unique<juce::CallOutBox> (*owned, juce::Rectangle<int> { menuX, menuY, menuWidth, 1 }, window.get());
        box->setLookAndFeel (&lnf);
        box->setArrowSize (0.0f);

        runs = 0;
        // The click must not use the card or box after its callback has deleted them.
        window->click (rowCentre (*owned, row));
        EXPECT_EQ (runs, 1);
        EXPECT_EQ (box, nullptr);
        EXPECT_EQ (window->getNumChildComponents(), 0);
        // Lets messages left over from the deleted components run before the next round.
        pumpMessagesUntil ([] { return false; }, 40);
    }
}
