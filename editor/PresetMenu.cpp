/*
 * Builds and shows the drop-down preset browser over the editor window. buildRows turns the
 * catalogue's grouped presets into rows: each non-user folder with its presets, then a "User
 * Presets" heading holding the user presets and the ids without a folder, then the action rows.
 * showPresetMenu sizes a call-out box from the number of visible rows, places it under the three
 * preset buttons and forwards the row actions to the on… callbacks. presetMenuBox tracks the open
 * box. presetMenuClosedAtMs lets togglePresetMenu refuse a reopen for reopenLockMs after a close.
 * categoryExpanded is passed to the content by pointer, so fold state carries over between
 * openings.
 */
#include "editor/PresetMenu.h"

#include "editor/EditorChildren.h"
#include "editor/EditorLayers.h"
#include "editor/PresetCatalogue.h"
#include "processor/presets/PresetNames.h"
#include "processor/state/AbStateSlots.h"

#include <array>

namespace
{
const juce::String userPresetsKey ("User Presets");

// "<", the display and ">", which stay lit while the menu is open.
std::array<BarButton*, 3> presetButtons (EditorChildren& children)
{
    return { &children.prevPresetButton, &children.presetDisplayButton, &children.nextPresetButton };
}

bool isCategoryExpandedIn (const MorvDialog::CategoryExpandedMap& map, const juce::String& key)
{
    const auto found = map.find (key);
    // A key with no entry counts as expanded, so every group starts unfolded.
    return found == map.end() || found->second;
}
} // namespace

PresetMenu::PresetMenu (EditorChildren& childrenToUse, EditorLayers& layersToUse, PresetCatalogue& catalogueToUse,
                        AbStateSlots& slotsToUse, juce::Component& windowToOpenOver, const bool& closing)
    : children (childrenToUse),
      layers (layersToUse),
      catalogue (catalogueToUse),
      slots (slotsToUse),
      window (windowToOpenOver),
      windowClosing (closing)
{
}

//==============================================================================
bool PresetMenu::isPresetMenuReopenLocked() const
{
    // Unsigned subtraction gives the elapsed time right across the counter's wrap.
    return presetMenuClosedAtMs.has_value() && readMillisecondCounter() - *presetMenuClosedAtMs < reopenLockMs;
}

void PresetMenu::lockPresetMenuReopen()
{
    presetMenuClosedAtMs = readMillisecondCounter();
}

void PresetMenu::togglePresetMenu()
{
    if (windowClosing)
        return;

    // With a box open, the press closes it and stamps the close time. Without one, the menu opens
    // only once reopenLockMs (220 ms) have passed since that stamp.
    if (presetMenuBox != nullptr)
    {
        presetMenuBox->dismiss();
        lockPresetMenuReopen();
        return;
    }

    if (! isPresetMenuReopenLocked())
        showPresetMenu();
}

void PresetMenu::dismissPresetMenu()
{
    if (auto* box = presetMenuBox.getComponent())
        box->dismiss();
}

void PresetMenu::dismissForShutdown()
{
    // The box outlives the window for a moment: it must not call back into it.
    if (auto* box = presetMenuBox.getComponent())
        layers.releaseMenuBox (*box);
    // Cleared here so later toggles and checks see no box, even before the box is actually
    // deleted.
    presetMenuBox = nullptr;
}

bool PresetMenu::isPresetMenuShowing() const
{
    auto* box = presetMenuBox.getComponent();
    return box != nullptr && box->isShowing();
}

void PresetMenu::boxBeingDeleted (juce::Component& component)
{
    // Only the box this menu opened is forgotten; deleting any other call-out box changes nothing
    // here.
    if (presetMenuBox.getComponent() == &component)
        presetMenuBox = nullptr;
}

void PresetMenu::clearMenuHoverLock()
{
    if (isPresetMenuShowing())
        return;

    const auto buttons = presetButtons (children);
    for (auto* button : buttons)
        button->getProperties().set ("menuHoverLock", false);

    // The flag is cleared on all three buttons first, then only the buttons the mouse is not over
    // fade out, so the one under the pointer keeps its highlight.
    const auto mouse = juce::Desktop::getMousePosition();
    for (auto* button : buttons)
        if (! button->getScreenBounds().contains (mouse))
            button->animateHoverTo (0.0f);
}

//==============================================================================
void PresetMenu::addCategoryRow (Rows& rows, const juce::String& key)
{
    MorvDialog::PresetMenuRow row;
    row.kind = MorvDialog::PresetMenuRowKind::category;
    row.id = key;
    // The id keeps the key as spelled, and the fold map is looked up by it; only the label is
    // upper-cased.
    row.label = PresetNames::toUpperCase (key);
    rows.push_back (row);
}

void PresetMenu::addPresetRow (Rows& rows, const PresetEntry& entry, const juce::String& currentPresetId)
{
    MorvDialog::PresetMenuRow row;
    row.kind = MorvDialog::PresetMenuRowKind::preset;
    row.id = entry.id;
    row.label = entry.name;
    row.isCurrent = entry.id == currentPresetId;
    row.isFactory = entry.isFactory;
    rows.push_back (row);
}

int PresetMenu::countVisiblePresetRows (const Rows& rows) const
{
    int visible = 0;
    // Starts true so rows before any heading count. After that, each heading decides for the
    // preset rows that follow it, while headings and action rows always count. Example: an open
    // Factory heading with 3 presets, a folded "User Presets" heading with 2 presets, then
    // separator, save and delete gives 1 + 3 + 1 + 0 + 3 = 8.
    bool expanded = true;
    for (const auto& row : rows)
    {
        if (row.kind == MorvDialog::PresetMenuRowKind::category)
        {
            expanded = isCategoryExpandedIn (categoryExpanded, row.id.isNotEmpty() ? row.id : row.label);
            ++visible;
        }
        else if (row.kind == MorvDialog::PresetMenuRowKind::preset)
        {
            if (expanded)
                ++visible;
        }
        else
        {
            ++visible;
        }
    }
    return visible;
}

PresetMenu::Rows PresetMenu::buildRows() const
{
    const auto grouped = catalogue.groupPresetEntries();

    // One row is current: the live slot's preset, found as "<" and ">" find it (the id spelled
    // exactly so first, then with case ignored).
    const auto stepList = catalogue.buildPresetStepList();
    // currentId uses the step list's spelling. When the live id differs only in case, the listed
    // spelling is marked; with no match, no row is marked.
    const auto currentIndex = findPresetIdIndex (stepList, slots.getLiveSlotInfo().presetId);
    const auto currentId = currentIndex >= 0 ? stepList[(size_t) currentIndex] : juce::String();

    Rows rows;
    const auto keys = orderedGroupKeys (grouped);

    for (const auto& key : keys)
    {
        if (isUserGroupKey (key))
            continue;
        addCategoryRow (rows, key);
        for (const auto& entry : grouped.groups.at (key))
            addPresetRow (rows, entry, currentId);
    }

    // The "User Presets" heading is always added, even with no user group. Ids without a folder
    // follow the user presets under it, so folding the heading hides them too.
    addCategoryRow (rows, userPresetsKey);
    for (const auto& key : keys)
        if (isUserGroupKey (key))
            for (const auto& entry : grouped.groups.at (key))
                addPresetRow (rows, entry, currentId);

    auto loose = grouped.loose;
    std::sort (loose.begin(), loose.end(), [] (const PresetEntry& a, const PresetEntry& b)
               { return a.id.toLowerCase().compareNatural (b.id.toLowerCase(), false) < 0; });
    for (const auto& entry : loose)
        addPresetRow (rows, entry, currentId);

    for (auto kind : { MorvDialog::PresetMenuRowKind::separator, MorvDialog::PresetMenuRowKind::savePreset,
                       MorvDialog::PresetMenuRowKind::deleteCurrentPreset })
    {
        MorvDialog::PresetMenuRow row;
        row.kind = kind;
        rows.push_back (row);
    }
    return rows;
}

//==============================================================================
void PresetMenu::showPresetMenu()
{
    if (windowClosing)
        return;

    if (onBeforeOpen != nullptr)
        onBeforeOpen();

    catalogue.refreshIfNeeded();
    auto rows = buildRows();

    // Delete is offered unless the live id is under "Factory/", case ignored; an empty id also
    // leaves it enabled.
    const auto canDelete = ! slots.getLiveSlotInfo().presetId.startsWithIgnoreCase ("Factory/");
    const auto visible = countVisiblePresetRows (rows);
    // Example: 8 visible rows give 8 × 28 + 8 = 232 px. 30 rows would need 840 px, which is capped
    // at 504, giving 512.
    const auto height = juce::jmin (visible * rowHeight, maxRowsHeight) + 8;

    // The callbacks can fire after this menu is gone; the weak reference turns them into no-ops
    // then.
    juce::WeakReference<PresetMenu> safeThis (this);
    auto presetChosen = [safeThis] (const juce::String& id)
    {
        if (safeThis != nullptr && safeThis->onPresetChosen != nullptr)
            safeThis->onPresetChosen (id);
    };
    auto savePresetItem = [safeThis]
    {
        if (safeThis == nullptr)
            return;
        // Save and delete dismiss the menu before calling their handler; a preset row only
        // forwards its id.
        safeThis->dismissPresetMenu();
        if (safeThis->onSavePreset != nullptr)
            safeThis->onSavePreset();
    };
    auto deletePresetItem = [safeThis]
    {
        if (safeThis == nullptr)
            return;
        safeThis->dismissPresetMenu();
        if (safeThis->onDeletePreset != nullptr)
            safeThis->onDeletePreset();
    };

    auto content = std::make_unique<MorvDialog::PresetCalloutContent> (std::move (rows), std::move (presetChosen),
                                                                       std::move (savePresetItem),
                                                                       std::move (deletePresetItem), canDelete,
                                                                       &categoryExpanded);
    // Taken before the content is moved into the box, so its callout position can be set
    // afterwards.
    auto* contentPtr = content.get();

    const auto buttons = presetButtons (children);
    for (auto* button : buttons)
        button->getProperties().set ("menuHoverLock", true);
    for (auto* button : buttons)
        button->animateHoverTo (1.0f);

    juce::Rectangle<int> span;
    // The width spans "<", the display and ">" together. x starts at "<", and y sits
    // gapBelowDisplay pixels below the display.
    for (auto* button : buttons)
        span = span.isEmpty() ? button->getBounds() : span.getUnion (button->getBounds());
    const auto width = span.getWidth();
    const auto x = children.prevPresetButton.getX();
    const auto y = children.presetDisplayButton.getBottom() + gapBelowDisplay;

    content->setSize (width, height);
    // The 1-px-high target rectangle is only a launch point; the box gets its exact bounds below.
    auto& box = layers.launchMenuBox (std::move (content), { x, y, width, 1 }, EditorLayers::MenuPlacement::byCaller);

    auto position = juce::Point<int> (x, y);
    // The position is in window coordinates and is converted into the box's parent when the box
    // has one.
    if (auto* parent = box.getParentComponent())
        position = parent->getLocalPoint (&window, position);
    const juce::Rectangle<int> bounds (position.x, position.y, width, height);
    box.setBounds (bounds);
    contentPtr->calloutX = position.x;
    contentPtr->calloutY = position.y;
    contentPtr->preferredWidth = width;

    // JUCE may place the box again on its own; keep it where the menu belongs.
    juce::Component::SafePointer<juce::CallOutBox> safeBox (&box);
    // The bounds are applied again after 1 ms and 25 ms; the SafePointer skips this if the box is
    // gone by then.
    for (auto delayMs : { 1, 25 })
        juce::Timer::callAfterDelay (delayMs, [safeBox, bounds]
        {
            if (safeBox != nullptr)
                safeBox->setBounds (bounds);
        });

    layers.fadeInMenuBox (box);

    // Stored only after the box is launched and faded in; togglePresetMenu and isPresetMenuShowing
    // read it.
    presetMenuBox = &box;
    layers.refreshPanelsAndOverlays();
}
