#pragma once

#include "EditorTestSupport.h"
#include "components/DialogContents.h"
#include "components/EmbeddedDialogHost.h"
#include "components/PresetCalloutContent.h"
#include "processor/Parameters.h"
#include "processor/PresetTestSupport.h"
#include "processor/presets/PresetManager.h"

#include <initializer_list>
#include <utility>

// Helpers for the preset bar, menu and save/delete tests: preset files on disk, the live slot,
// and the dialogs the editor shows.
namespace veltrane::test::presetui
{
using ParamValues = std::initializer_list<std::pair<const char*, float>>;

inline PresetManager& storeOf (MorvVeltraneAudioProcessor& processor)
{
    return *processor.getPresetManager();
}

// The text of a preset file that sets only the listed parameters (the others keep their values
// when it is loaded).
inline juce::String presetText (ParamValues values)
{
    juce::String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<VeltraneParamsV2 filterOffSentinelsVersion=\"1\">\n");
    for (const auto& [id, value] : values)
        xml << "  <PARAM id=\"" << id << "\" value=\"" << juce::String (value) << "\"/>\n";
    return xml + "</VeltraneParamsV2>\n";
}

// Writes the preset file that `id` names (relative to the presets folder, no extension).
inline juce::File writePreset (MorvVeltraneAudioProcessor& processor, const juce::String& id, ParamValues values = {})
{
    const auto file = storeOf (processor).presetsRoot.getChildFile (id + ".morv");
    EXPECT_TRUE (presets::writeTextFile (file, presetText (values))) << id;
    return file;
}

// Empties the presets folder (the installed factory presets included), leaving empty "Factory"
// and "User" folders.
inline void clearPresets (MorvVeltraneAudioProcessor& processor)
{
    auto& store = storeOf (processor);
    ASSERT_TRUE (store.presetsRoot.deleteRecursively());
    ASSERT_TRUE (store.factoryFolder.createDirectory().wasOk());
    ASSERT_TRUE (store.userFolder.createDirectory().wasOk());
}

inline AbStateSlots::LiveSlotInfo liveSlot (MorvVeltraneAudioProcessor& processor)
{
    return processor.getStateSlots().getLiveSlotInfo();
}

inline float param (MorvVeltraneAudioProcessor& processor, const char* id)
{
    return processor.getValueTreeState().getRawParameterValue (id)->load();
}

//==============================================================================
// The dialog on top of the editor, as the user sees it.
struct ShownDialog
{
    MorvDialog::EmbeddedDialogHost* host = nullptr;
    MorvDialog::ConfirmContent* confirm = nullptr;
    MorvDialog::PresetNameContent* name = nullptr;

    explicit operator bool() const noexcept { return host != nullptr; }

    juce::String title() const
    {
        return confirm != nullptr ? confirm->titleLabel.getText() : (name != nullptr ? name->titleLabel.getText() : juce::String());
    }

    juce::String message() const { return confirm != nullptr ? confirm->messageLabel.getText() : juce::String(); }

    // The confirm button's text, then the cancel button's when it is shown.
    juce::StringArray buttons() const
    {
        juce::StringArray texts;
        if (confirm != nullptr)
        {
            texts.add (confirm->confirmButton.getButtonText());
            if (confirm->cancelButton.isVisible())
                texts.add (confirm->cancelButton.getButtonText());
        }
        return texts;
    }
};

inline ShownDialog topDialog (MorvVeltraneAudioProcessorEditor& editor)
{
    ShownDialog shown;
    shown.host = dynamic_cast<MorvDialog::EmbeddedDialogHost*> (editor.getDialogs().getTopDialog());
    if (shown.host != nullptr)
    {
        shown.confirm = dynamic_cast<MorvDialog::ConfirmContent*> (shown.host->getContent());
        shown.name = dynamic_cast<MorvDialog::PresetNameContent*> (shown.host->getContent());
    }
    return shown;
}

// Clicks the top dialog's confirm or cancel button (as a click does, through the message loop)
// and waits until that dialog has closed.
inline void answerTopDialog (MorvVeltraneAudioProcessorEditor& editor, bool confirm)
{
    const auto shown = topDialog (editor);
    ASSERT_TRUE (shown);
    const juce::Component::SafePointer<juce::Component> host (shown.host);

    BarButton* button = nullptr;
    if (shown.confirm != nullptr)
        button = confirm ? &shown.confirm->confirmButton : &shown.confirm->cancelButton;
    else if (shown.name != nullptr)
        button = confirm ? &shown.name->confirmButton : &shown.name->cancelButton;
    ASSERT_NE (button, nullptr);

    button->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return host == nullptr; }));
}
//==============================================================================
// Opens the editor in a real window that has the keyboard focus (see TestWindow::waitForFocus).
inline MorvVeltraneAudioProcessorEditor& openInFocusedWindow (EditorFixture& fixture)
{
    return fixture.open (true);
}

// A key press as the window system delivers it: to the focused component, then up its parents.
inline bool pressKey (EditorFixture& fixture, const juce::KeyPress& key)
{
    return fixture.window->peer().handleKeyPress (key);
}

inline void typeText (EditorFixture& fixture, const juce::String& text)
{
    for (auto c : text)
        pressKey (fixture, juce::KeyPress ((int) c, {}, c));
}

inline juce::KeyPress returnKey() { return juce::KeyPress (juce::KeyPress::returnKey, {}, '\r'); }

// The browser card inside the open preset menu, or null.
inline MorvDialog::PresetCalloutContent* menuContent (MorvVeltraneAudioProcessorEditor& editor)
{
    if (auto* box = editor.getPresetMenu().getBox())
        for (auto* child : box->getChildren())
            if (auto* content = dynamic_cast<MorvDialog::PresetCalloutContent*> (child))
                return content;
    return nullptr;
}

inline bool waitForMenu (MorvVeltraneAudioProcessorEditor& editor)
{
    return pumpMessagesUntil ([&] { return editor.getPresetMenu().isPresetMenuShowing() && menuContent (editor) != nullptr; });
}

inline bool waitUntilMenuGone (MorvVeltraneAudioProcessorEditor& editor)
{
    return pumpMessagesUntil ([&] { return editor.getPresetMenu().getBox() == nullptr; });
}

// The index of the first visible row of this kind (and id, when given), or -1.
inline int findRow (MorvDialog::PresetCalloutContent& content, int kind, const juce::String& id = {})
{
    const auto& rows = content.getVisibleRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == kind && (id.isEmpty() || rows[i].id == id))
            return (int) i;
    return -1;
}

// A real click on a row of the browser (scrolled into view first).
inline void clickRow (EditorFixture& fixture, MorvDialog::PresetCalloutContent& content, int row)
{
    auto& list = content.getPresetList();
    list.scrollToEnsureRowIsOnscreen (row);
    const auto area = list.getRowPosition (row, true);
    fixture.window->click (fixture.window->getLocalPoint (&list, area.getCentre().toFloat()));
}
} // namespace veltrane::test::presetui
