/*
 * Implements the preset browser card and the list box that reports which row is hovered.
 * PresetCalloutContent keeps every row in allRows and copies into visibleRows all except presets
 * that follow a folded header; the folding state lives in a caller's map or in the content's own.
 * The HoverListBox asks the content, as its ListBoxModel, for the row count, row painting and
 * click handling, and the content reads the list's hover row while painting. Clicking a header
 * refolds, rebuilds and resizes the call-out box; clicking a preset or action runs its callback
 * and then dismisses the box if the content still exists.
 */
#include "components/PresetCalloutContent.h"

#include "components/EmbeddedFonts.h"
#include "components/PanelStyle.h"
#include "components/ThemeColours.h"

namespace MorvDialog
{
namespace
{
// Function-local statics are built once on first call, so the returned references stay valid for
// the life of the process.
const juce::Colour& darkRowColour() // current preset, selected action, dimmed delete text
{
    static const juce::Colour colour = juce::Colour::fromString ("FF1C1C1C");
    return colour;
}

const juce::Colour& hoverRowColour()
{
    static const juce::Colour colour = juce::Colour::fromString ("FF8E8E8E").withAlpha ((juce::uint8) 0xD9);
    return colour;
}

// A header's folding key: its id, or its label when the id is empty.
const juce::String& categoryKey (const PresetMenuRow& row)
{
    // Returns a reference into the row itself, so the result is only valid while that row lives.
    return row.id.isNotEmpty() ? row.id : row.label;
}

bool isPresetRow (const PresetMenuRow& row) { return row.kind == PresetMenuRowKind::preset; }
bool isCategoryRow (const PresetMenuRow& row) { return row.kind == PresetMenuRowKind::category; }

void drawRowText (juce::Graphics& g, const juce::String& text, int x, int width, int height)
{
    g.drawText (text, x, 0, width, height, juce::Justification::centredLeft, true);
}
} // namespace

//==============================================================================
void drawCheckMarkIcon (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    juce::Path tick;
    // The tick runs from the left middle down to the lower point and up to the top right, in
    // fractions of the area.
    tick.startNewSubPath (x + 0.15f * w, y + 0.55f * h);
    tick.lineTo (x + 0.4f * w, y + 0.8f * h);
    tick.lineTo (x + 0.85f * w, y + 0.2f * h);

    g.setColour (juce::Colours::white);
    g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> area, float alpha)
{
    // The icon is drawn in the largest square centred in the area. In a 28 px row the area is 20 x
    // 16, so s = 16 and c = min(2.88, 3) = 2.88.
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto d = area.getX() + (area.getWidth() - s) * 0.5f;
    const auto f = area.getY() + (area.getHeight() - s) * 0.5f;
    const auto c = juce::jmin (0.18f * s, 3.0f); // corner size
    const auto bodyTop = f + 0.33f * s;          // top of the body, below the tab

    juce::Path folder;
    // The outline starts just right of the body's top-left corner, climbs over the tab, then goes
    // clockwise round the rounded body.
    folder.startNewSubPath (d + c, bodyTop);
    folder.lineTo (d + 0.1f * s, bodyTop);
    folder.lineTo (d + 0.2f * s, f + 0.18f * s);
    folder.lineTo (d + 0.65f * s, f + 0.18f * s);
    folder.lineTo (d + 0.75f * s, bodyTop);
    folder.lineTo (d + s - c, bodyTop);
    folder.quadraticTo (d + s, bodyTop, d + s, bodyTop + c);
    folder.lineTo (d + s, f + s - c);
    folder.quadraticTo (d + s, f + s, d + s - c, f + s);
    folder.lineTo (d + c, f + s);
    folder.quadraticTo (d, f + s, d, f + s - c);
    folder.lineTo (d, bodyTop + c);
    folder.quadraticTo (d, bodyTop, d + c, bodyTop);
    folder.closeSubPath();

    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.strokePath (folder, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
HoverListBox::HoverListBox (const juce::String& name, juce::ListBoxModel* listModel)
    : juce::ListBox (name, listModel)
{
    // The viewport may have no viewed component yet; resized tries again later.
    listenToRowsIfPossible();
}

HoverListBox::~HoverListBox()
{
    // Removes the listener only if it was added, since listenToRowsIfPossible may never have found
    // the rows.
    if (listeningToRows)
        if (auto* rows = getViewport()->getViewedComponent())
            rows->removeMouseListener (this);
}

void HoverListBox::listenToRowsIfPossible()
{
    if (listeningToRows)
        return;

    if (auto* rows = getViewport()->getViewedComponent())
    {
        // Passing true delivers mouse events from components nested inside the rows as well.
        rows->addMouseListener (this, true);
        listeningToRows = true;
    }
}

void HoverListBox::updateHoverRow (const juce::MouseEvent& event)
{
    const auto position = event.getEventRelativeTo (this).getPosition();
    int row = -1;

    // A position left or right of the list counts as no row.
    if (position.x >= 0 && position.x < getWidth())
    {
        auto* listViewport = getViewport();
        // With no model there are no rows, so every row found below becomes -1.
        const int numRows = getModel() != nullptr ? getModel()->getNumRows() : 0;
        // A drag can go above the list: that is no row, not row 0.
        const int y = position.y + listViewport->getViewPositionY() - listViewport->getY();
        // The y check matters because integer division truncates toward zero: y = -10 would give
        // row 0. With row height 28, scroll 56 and position.y 30, y = 86 and the row is 3.
        row = y >= 0 ? y / getRowHeight() : -1;

        if (row >= numRows)
            row = -1;
    }

    // Repainting only on change keeps mouse moves within a row from redrawing anything.
    if (row == hoverRow)
        return;

    const int previous = hoverRow;
    hoverRow = row;

    // Both the old and the new row repaint, so the old highlight goes and the new one appears.
    if (previous >= 0)
        repaintRow (previous);
    if (row >= 0)
        repaintRow (row);
}

void HoverListBox::mouseMove (const juce::MouseEvent& event)
{
    updateHoverRow (event);
}

void HoverListBox::mouseDrag (const juce::MouseEvent& event)
{
    updateHoverRow (event);
}

void HoverListBox::mouseExit (const juce::MouseEvent&)
{
    // Leaving while no row is lit needs no repaint.
    if (hoverRow == -1)
        return;

    const int previous = hoverRow;
    hoverRow = -1;
    repaintRow (previous);
}

void HoverListBox::resized()
{
    juce::ListBox::resized();
    // Once the list has laid out, its viewport has rows to listen to.
    listenToRowsIfPossible();
}

//==============================================================================
PresetCalloutContent::PresetCalloutContent (std::vector<PresetMenuRow> rows,
                                            std::function<void (const juce::String&)> presetChosen,
                                            std::function<void()> savePreset,
                                            std::function<void()> deletePreset,
                                            bool deletingAllowed,
                                            CategoryExpandedMap* expandedMap)
    : visibleRows (std::move (rows)),
      externalExpandedMap (expandedMap),
      onPresetChosen (std::move (presetChosen)),
      onSavePreset (std::move (savePreset)),
      onDeletePreset (std::move (deletePreset)),
      canDeleteCurrent (deletingAllowed),
      presetList ("PresetList", this)
{
    setOpaque (false);
    addAndMakeVisible (presetList);

    presetList.setMultipleSelectionEnabled (false);
    // rowHeight is also used to size the call-out box (updateCalloutSize reads the list's row
    // height).
    presetList.setRowHeight (rowHeight);
    presetList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    presetList.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);

    auto& scrollBar = presetList.getViewport()->getVerticalScrollBar();
    scrollBar.setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    scrollBar.setColour (juce::ScrollBar::trackColourId, juce::Colour::fromString ("FF383838"));

    // allRows keeps the full list; visibleRows is refilled from it on each fold.
    allRows = visibleRows;

    // Categories seen for the first time start expanded; stored states are kept.
    auto& map = expandedMapInUse();
    for (const auto& row : allRows)
        if (isCategoryRow (row))
            map.emplace (categoryKey (row), true);

    // Runs before any call-out box holds the content, so updateCalloutSize only sets the content's
    // own size here.
    rebuildVisibleRows();

    // Select the current preset; the first layout scrolls it into view (see resized).
    const int current = findFirstCurrentPresetRow();
    if (current >= 0)
    {
        // Selecting after the rebuild matters: rebuildVisibleRows ends by deselecting all rows.
        presetList.selectRow (current, true, true);
        pendingInitialScroll = true;
    }

    setWantsKeyboardFocus (true);
}

PresetCalloutContent::~PresetCalloutContent() = default;

CategoryExpandedMap& PresetCalloutContent::expandedMapInUse() noexcept
{
    // Both overloads choose the same map, so reads and writes never go to different maps.
    return externalExpandedMap != nullptr ? *externalExpandedMap : ownExpandedMap;
}

const CategoryExpandedMap& PresetCalloutContent::expandedMapInUse() const noexcept
{
    return externalExpandedMap != nullptr ? *externalExpandedMap : ownExpandedMap;
}

bool PresetCalloutContent::isCategoryExpanded (const PresetMenuRow& categoryRow) const
{
    const auto& map = expandedMapInUse();
    const auto found = map.find (categoryKey (categoryRow));
    // A key missing from the map counts as expanded.
    return found == map.end() || found->second;
}

int PresetCalloutContent::findFirstCurrentPresetRow() const
{
    // Searches only the visible rows, so a current preset inside a folded category is not found
    // and -1 comes back.
    for (size_t i = 0; i < visibleRows.size(); ++i)
        if (isPresetRow (visibleRows[i]) && visibleRows[i].isCurrent)
            return (int) i;

    return -1;
}

//==============================================================================
void PresetCalloutContent::rebuildVisibleRows()
{
    auto* viewport = presetList.getViewport();
    // Kept so that refolding does not jump the list back to the top.
    const auto previousPosition = viewport != nullptr ? viewport->getViewPosition() : juce::Point<int>();

    visibleRows.clear();
    visibleRows.reserve (allRows.size());

    // Presets before the first header belong to no category and always show.
    bool expanded = true;
    for (const auto& row : allRows)
    {
        // Each header sets the state for the presets after it up to the next header; separator and
        // action rows show whatever the last header's state.
        if (isCategoryRow (row))
            expanded = isCategoryExpanded (row);
        else if (isPresetRow (row) && ! expanded)
            continue;

        visibleRows.push_back (row);
    }

    // The list must learn the new row count before the card is resized to it.
    presetList.updateContent();
    updateCalloutSize();

    if (viewport != nullptr)
    {
        auto position = previousPosition;

        // The toggled header is moved to the top: at index 5 with 28 px rows the view goes to y =
        // 140. The flag is set only by toggleCategory, so other rebuilds keep the old position.
        if (scrollToToggledCategory && lastToggledCategory.isNotEmpty())
        {
            for (size_t i = 0; i < visibleRows.size(); ++i)
            {
                if (isCategoryRow (visibleRows[i]) && categoryKey (visibleRows[i]) == lastToggledCategory)
                {
                    position = { viewport->getViewPositionX(), (int) i * presetList.getRowHeight() };
                    break;
                }
            }
        }

        viewport->setViewPosition (position);
    }

    // Cleared on every path, so the next rebuild scrolls to a header only if another toggle asks
    // for it.
    scrollToToggledCategory = false;
    presetList.deselectAllRows();
    repaint();
}

void PresetCalloutContent::toggleCategory (const PresetMenuRow& categoryRow)
{
    // Copied: the row may be one of the visible rows that the rebuild replaces.
    const juce::String key = categoryKey (categoryRow);
    expandedMapInUse()[key] = ! isCategoryExpanded (categoryRow);

    lastToggledCategory = key;
    scrollToToggledCategory = true;
    rebuildVisibleRows();
}

void PresetCalloutContent::updateCalloutSize()
{
    // Never taller than 18 rows: 30 visible rows give 18 * 28 + 2 * 4 = 512 px.
    const int shown = juce::jmin ((int) visibleRows.size(), maxShownRows);
    const int height = shown * presetList.getRowHeight() + 2 * listInset;
    // preferredWidth 0 keeps whatever width the content has now.
    const int width = preferredWidth > 0 ? preferredWidth : getWidth();

    auto* box = findParentComponentOfClass<juce::CallOutBox>();

    // Without an enclosing call-out box, only the content is resized.
    if (box == nullptr)
    {
        if (getWidth() != width || getHeight() != height)
            setSize (width, height);
        return;
    }

    // Read before resizing: a call-out box re-positions itself when its content changes size.
    const auto position = (calloutX >= 0 && calloutY >= 0) ? juce::Point<int> (calloutX, calloutY)
                                                           : box->getPosition();

    if (getWidth() != width || getHeight() != height)
        setSize (width, height);

    const juce::Rectangle<int> bounds (position.x, position.y, width, height);
    box->setBounds (bounds);

    // Put the box back where it belongs after JUCE has re-positioned it of its own accord.
    for (const int delayMs : { 1, 25 })
    {
        // The weak reference skips boxes deleted before the timer fires; the bounds are captured
        // by value, as this content may be gone too.
        juce::Timer::callAfterDelay (delayMs, [weakBox = juce::WeakReference<juce::Component> (box), bounds]
        {
            if (auto* placedBox = weakBox.get())
                placedBox->setBounds (bounds);
        });
    }
}

//==============================================================================
void PresetCalloutContent::paint (juce::Graphics& g)
{
    // The whole card is a tinted panel with a smaller corner radius than the style's 18 px.
    auto style = makeTintedPanelStyle (getThemeGrey());
    style.cornerRadius = 12.0f;
    drawPanel (g, getLocalBounds().toFloat(), style);
}

void PresetCalloutContent::resized()
{
    // The list sits listInset inside the card; widths below 2 * listInset become 0.
    presetList.setBounds (listInset, listInset,
                          juce::jmax (0, getWidth() - 2 * listInset),
                          juce::jmax (0, getHeight() - 2 * listInset));

    // The first layout does this once; later resizes leave the scroll position alone.
    if (! pendingInitialScroll)
        return;

    pendingInitialScroll = false;

    const int current = findFirstCurrentPresetRow();
    if (current < 0)
        return;

    // Selected again here, now that the list has its size.
    presetList.selectRow (current, true, true);

    // The current preset goes second from the top, with one row of context above it.
    if (auto* viewport = presetList.getViewport())
        viewport->setViewPosition (viewport->getViewPositionX(), juce::jmax (0, current - 1) * presetList.getRowHeight());
    else
        presetList.scrollToEnsureRowIsOnscreen (current);
}

//==============================================================================
int PresetCalloutContent::getNumRows()
{
    return (int) visibleRows.size();
}

void PresetCalloutContent::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // Guards against rows the list asks for after visibleRows has shrunk.
    if (! juce::isPositiveAndBelow (rowNumber, (int) visibleRows.size()))
        return;

    const auto& row = visibleRows[(size_t) rowNumber];
    const bool hovered = rowNumber == presetList.getHoverRow();
    // 20 px on the right are kept clear; category rows put the folder icon there.
    const int tw = juce::jmax (0, width - 20);
    const int th = juce::jmax (0, height);

    // Background
    juce::Colour fill;
    switch (row.kind)
    {
        case PresetMenuRowKind::preset:
            // The current preset stays dark whether or not the mouse is over it.
            if (row.isCurrent)
                fill = darkRowColour();
            else if (hovered)
                fill = hoverRowColour();
            break;

        case PresetMenuRowKind::savePreset:
        case PresetMenuRowKind::deleteCurrentPreset:
        {
            // Save can always show as selected; Delete only when deleting is allowed, otherwise it
            // just lights on hover.
            const bool canBeSelected = row.kind == PresetMenuRowKind::savePreset || canDeleteCurrent;
            if (rowIsSelected && canBeSelected)
                fill = darkRowColour();
            else if (hovered)
                fill = hoverRowColour();
            break;
        }

        default:
            break;
    }

    // Categories and separators never get a fill, nor do rows that are neither hovered nor
    // selected; the fill is inset 4 px at the sides and 2 px at top and bottom.
    if (! fill.isTransparent())
    {
        g.setColour (fill);
        g.fillRoundedRectangle (juce::Rectangle<float> (4.0f, 2.0f, (float) juce::jmax (0, width - 8), (float) juce::jmax (0, height - 4)),
                                12.0f);
    }

    // Content
    switch (row.kind)
    {
        case PresetMenuRowKind::category:
        {
            g.setFont (makeMontserratBoldFontWithFallbacks (18.0f));
            g.setColour (juce::Colours::white);
            // For width 300: tw = 280, the label spans x 10 to 264 and the icon x 270 to 290.
            drawRowText (g, row.label, 10, tw - juce::jmin (26, tw), th);
            drawFolderIcon (g, { (float) (tw - 10), 6.0f, 20.0f, (float) juce::jmax (0, height - 12) },
                            isCategoryExpanded (row) ? 0.9f : 0.45f);
            break;
        }

        case PresetMenuRowKind::preset:
        {
            g.setFont (makeMontserratMediumFontWithFallbacks (17.0f));
            g.setColour (juce::Colours::white);

            if (row.isCurrent)
            {
                // Width 16 leaves a 12 px mark at x 12 and starts the label at x 26.
                const int markWidth = juce::jmin (16, tw);
                drawCheckMarkIcon (g, { 12.0f, 6.0f, (float) juce::jmax (0, markWidth - 4), (float) juce::jmax (0, th - 12) });
                // Set again after the check mark, as drawing it changes the colour.
                g.setColour (juce::Colours::white);
                drawRowText (g, "  " + row.label, markWidth + 10, tw - markWidth, th);
            }
            else
            {
                // Non-current presets are indented by leading spaces rather than a larger x
                // offset.
                drawRowText (g, "       " + row.label, 10, tw, th);
            }
            break;
        }

        case PresetMenuRowKind::separator:
        {
            const auto y = (float) (height / 2);
            g.setColour (juce::Colours::black);
            g.drawLine (8.0f, y, (float) (width - 8), y, 1.0f);
            break;
        }

        case PresetMenuRowKind::savePreset:
        {
            g.setFont (makeMontserratMediumFontWithFallbacks (17.0f));
            g.setColour (juce::Colours::white);
            drawRowText (g, "Save Preset", 10, tw, th);
            break;
        }

        case PresetMenuRowKind::deleteCurrentPreset:
        {
            g.setFont (makeMontserratMediumFontWithFallbacks (17.0f));
            // Delete is drawn in the dark row colour when the current preset cannot be deleted.
            g.setColour (canDeleteCurrent ? juce::Colours::white : darkRowColour());
            drawRowText (g, "Delete Current Preset", 10, tw, th);
            break;
        }

        default:
            break;
    }
}

//==============================================================================
void PresetCalloutContent::listBoxItemClicked (int rowNumber, const juce::MouseEvent&)
{
    if (! juce::isPositiveAndBelow (rowNumber, (int) visibleRows.size()))
        return;

    // A callback may end this content (by closing the editor, say); the box is then not ours to
    // close any more. Callbacks are copied so that they outlive such a call.
    juce::Component::SafePointer<PresetCalloutContent> safeThis (this);

    // Header, separator and unknown rows return without dismissing the box; the other cases fall
    // through to the dismissal below.
    switch (visibleRows[(size_t) rowNumber].kind)
    {
        case PresetMenuRowKind::category:
            // The row is passed by reference into visibleRows; toggleCategory copies its key
            // before the rebuild replaces that vector.
            toggleCategory (visibleRows[(size_t) rowNumber]);
            presetList.deselectAllRows();
            return;

        case PresetMenuRowKind::separator:
            presetList.deselectAllRows();
            return;

        case PresetMenuRowKind::preset:
        {
            presetList.selectRow (rowNumber, true, true);

            // Checked again after selectRow, before indexing visibleRows.
            if (juce::isPositiveAndBelow (rowNumber, (int) visibleRows.size()) && onPresetChosen)
            {
                // The id is copied because the callback may destroy this content and its rows.
                const auto id = visibleRows[(size_t) rowNumber].id;
                const auto callback = onPresetChosen;
                callback (id);
            }
            break;
        }

        case PresetMenuRowKind::savePreset:
        {
            if (onSavePreset)
            {
                const auto callback = onSavePreset;
                callback();
            }
            break;
        }

        case PresetMenuRowKind::deleteCurrentPreset:
        {
            // A Delete click while deleting is not allowed runs nothing but still dismisses the
            // box below.
            if (canDeleteCurrent && onDeletePreset)
            {
                const auto callback = onDeletePreset;
                callback();
            }
            break;
        }

        default:
            return;
    }

    // Skipped when a callback has deleted this content.
    if (safeThis != nullptr)
        dismissEnclosingCallout();
}

void PresetCalloutContent::dismissEnclosingCallout()
{
    // The box hides and goes on its own later: dismiss only posts a message to it.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}
} // namespace MorvDialog
