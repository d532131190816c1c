#pragma once

#include "components/PresetMenuRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace MorvDialog
{
// A check mark stroked in white (2 px, rounded) inside `area`.
void drawCheckMarkIcon (juce::Graphics& g, juce::Rectangle<float> area);

// A folder outline (a tab on a rounded body) stroked in white at `alpha` (1.6 px), inside the
// centred square of `area`.
void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> area, float alpha);

//==============================================================================
// A list box that tracks which row the mouse is over, so that rows can light up on hover.
// It listens to the rows of its viewport, as moves over a row never reach the list itself.
class HoverListBox : public juce::ListBox
{
public:
    HoverListBox (const juce::String& name, juce::ListBoxModel* listModel);
    ~HoverListBox() override;

    // The row under the mouse, -1 when there is none.
    int getHoverRow() const noexcept { return hoverRow; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void resized() override;

private:
    void updateHoverRow (const juce::MouseEvent&);
    void listenToRowsIfPossible();

    int hoverRow = -1;
    bool listeningToRows = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverListBox)
};

//==============================================================================
// The preset browser card: a scrolling list of category headers (which fold their presets in
// and out), presets, a separator and the "Save Preset" and "Delete Current Preset" actions.
//
// The editor shows it in a juce::CallOutBox that draws nothing of its own and has no arrow, so
// the content paints the whole card and sizes the box to itself: 28 px per row for up to 18
// rows, plus 8. Clicking a preset, "Save Preset" or "Delete Current Preset" runs its callback
// and then dismisses the enclosing call-out box. The box owns the content. Message thread only.
class PresetCalloutContent : public juce::Component,
                             public juce::ListBoxModel
{
public:
    // `expandedMap` is the folding state to use and update; null to use a map of the content's
    // own, in which case every category starts expanded. Categories missing from the map are
    // added as expanded.
    PresetCalloutContent (std::vector<PresetMenuRow> rows,
                          std::function<void (const juce::String& presetId)> onPresetChosen,
                          std::function<void()> onSavePreset,
                          std::function<void()> onDeletePreset,
                          bool canDeleteCurrent,
                          CategoryExpandedMap* expandedMap);
    ~PresetCalloutContent() override;

    static constexpr int rowHeight = 28;
    static constexpr int maxShownRows = 18;
    static constexpr int listInset = 4; // the list sits this far inside the card on every side

    // Written by the editor once it has placed the call-out box: every later resize keeps the
    // box at (calloutX, calloutY) when both are 0 or more, and keeps `preferredWidth` when it is
    // above 0 (else the current width).
    int calloutX = -1;
    int calloutY = -1;
    int preferredWidth = 0;

    // Whether the category of this header row is expanded (true when its key is not in the map).
    bool isCategoryExpanded (const PresetMenuRow& categoryRow) const;

    // Folds or unfolds the category of this header row, stores the new state in the map, brings
    // the header to the top of the list where it can be scrolled there and resizes the card.
    void toggleCategory (const PresetMenuRow& categoryRow);

    // The rows the list shows now, in order.
    const std::vector<PresetMenuRow>& getVisibleRows() const noexcept { return visibleRows; }

    HoverListBox& getPresetList() noexcept { return presetList; }

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int rowNumber, const juce::MouseEvent&) override;

private:
    CategoryExpandedMap& expandedMapInUse() noexcept;
    const CategoryExpandedMap& expandedMapInUse() const noexcept;
    int findFirstCurrentPresetRow() const;
    void rebuildVisibleRows();
    void updateCalloutSize();
    void dismissEnclosingCallout();

    std::vector<PresetMenuRow> visibleRows;
    std::vector<PresetMenuRow> allRows;
    CategoryExpandedMap* externalExpandedMap = nullptr;
    CategoryExpandedMap ownExpandedMap;
    std::function<void (const juce::String&)> onPresetChosen;
    std::function<void()> onSavePreset;
    std::function<void()> onDeletePreset;
    bool canDeleteCurrent = false;
    bool pendingInitialScroll = false;
    juce::String lastToggledCategory;
    bool scrollToToggledCategory = false;
    HoverListBox presetList; // last: goes before everything it reads as the list's model

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCalloutContent)
};
} // namespace MorvDialog
