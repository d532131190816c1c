#include "PresetEditorTestSupport.h"

#include <gtest/gtest.h>

using namespace veltrane::test;
using namespace veltrane::test::presetui;

namespace
{
// The editor in a focused window on the virtual display: dialogs, keys and menus as in a host.
class EditorDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override { openInFocusedWindow (fixture); }

    MorvVeltraneAudioProcessorEditor& editor() { return *fixture.editor; }
    MorvDialog::EmbeddedDialogStack& dialogs() { return editor().getDialogs(); }
    bool bypassed() { return param (fixture.processor, ParamIDs::bypassOn) > 0.5f; }

    EditorFixture fixture;
};
} // namespace

TEST_F (EditorDialogsTest, ShowingADialogClosesTheOpenMenus)
{
    struct Case
    {
        const char* menu;
        std::function<void()> open;
        std::function<juce::CallOutBox*()> box;
    };
    const Case cases[] = {
        { "preset menu", [&] { editor().getPresetMenu().showPresetMenu(); }, [&] { return editor().getPresetMenu().getBox(); } },
        { "state menu", [&] { editor().getAbCompare().showStateMenu (0, editor().stateAButton); },
          [&] { return editor().getAbCompare().getBox(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.menu);
        c.open();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return c.box() != nullptr && c.box()->isShowing(); }));
        const juce::Component::SafePointer<juce::CallOutBox> box (c.box());

        dialogs().showConfirmDialog ("Title", "Message", "OK", {}, nullptr);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return box == nullptr; }));
        EXPECT_EQ (c.box(), nullptr);
        EXPECT_EQ (dialogs().getOpenDialogCount(), 1);
        answerTopDialog (editor(), true);
    }
}

// A result handler may open the next dialog: for a moment both are open, then the first closes
// and the new one is on top with the focus.
TEST_F (EditorDialogsTest, DialogOpenedFromAnotherDialogsHandlerEndsOnTop)
{
    int countInHandler = -1;
    juce::Component* firstHost = nullptr;
    dialogs().showConfirmDialog ("First", "one", "Next", "Cancel", [&] (int result)
    {
        EXPECT_EQ (result, 1);
        dialogs().showConfirmDialog ("Second", "two", "OK", {}, nullptr);
        countInHandler = dialogs().getOpenDialogCount();
    });
    firstHost = dialogs().getTopDialog();
    answerTopDialog (editor(), true);

    EXPECT_EQ (countInHandler, 2);
    EXPECT_EQ (dialogs().getOpenDialogCount(), 1);
    const auto top = topDialog (editor());
    ASSERT_TRUE (top);
    EXPECT_NE (top.host, firstHost);
    EXPECT_EQ (top.title(), "Second");
    EXPECT_TRUE (top.host->hasKeyboardFocus (true));
    EXPECT_EQ (editor().getIndexOfChildComponent (top.host), editor().getNumChildComponents() - 1);
}

// Closing the window with dialogs and the preset menu open, or just after a dialog was answered
// (its host is released from the message loop), destroys them without calling a handler; the
// sanitizer run shows that nothing is used after it is gone.
TEST_F (EditorDialogsTest, ClosingTheEditorWithDialogsOpenCallsNoHandler)
{
    struct Case
    {
        const char* what;
        bool answerOneFirst;
    };
    for (const auto& c : { Case { "two dialogs open", false }, Case { "one answered, its host not yet released", true } })
    {
        SCOPED_TRACE (c.what);
        int handlerCalls = 0;
        dialogs().showPresetNameDialog ("Save Preset", "Enter a name", "Name", [&] (int, const juce::String&) { ++handlerCalls; });
        dialogs().showConfirmDialog ("Question", "?", "Yes", "No", [&] (int) { ++handlerCalls; });
        editor().getPresetMenu().showPresetMenu(); // the preset menu open too
        ASSERT_TRUE (waitForMenu (editor()));
        const auto expectedCalls = c.answerOneFirst ? 1 : 0;
        if (c.answerOneFirst)
            topDialog (editor()).confirm->confirmButton.onClick();

        fixture.close();
        EditorFixture::pump (200);
        EXPECT_EQ (handlerCalls, expectedCalls);

        openInFocusedWindow (fixture);
    }
}

// The name dialog opens with its suggestion selected and the caret at the start, so typing
// replaces it. A letter typed there is text, not a shortcut (B would toggle the bypass), and a
// later re-stacking of the window's layers leaves the focus and the caret in the field.
TEST_F (EditorDialogsTest, NameFieldTakesTheKeysAndKeepsItsCaret)
{
    dialogs().showPresetNameDialog ("Save Preset", "Enter a name", "My Preset", nullptr);
    auto& field = topDialog (editor()).name->textEditor;
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 9));
    EXPECT_EQ (field.getCaretPosition(), 0);

    typeText (fixture, "b");
    EXPECT_EQ (field.getText(), "b");
    EXPECT_FALSE (bypassed());
    typeText (fixture, "ab");
    EXPECT_EQ (field.getText(), "bab");
    EXPECT_EQ (field.getCaretPosition(), 3);

    field.setCaretPosition (1);
    editor().getLayers().refreshPanelsAndOverlays();
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_EQ (field.getCaretPosition(), 1);
    typeText (fixture, "x");
    EXPECT_EQ (field.getText(), "bxab");

    EditorFixture::pump (100);
    EXPECT_FALSE (bypassed());
}

// With a question on screen the editor's shortcuts do nothing; without one, B toggles the bypass.
TEST_F (EditorDialogsTest, ShortcutsWaitUntilTheDialogIsAnswered)
{
    dialogs().showConfirmDialog ("Question", "?", "Yes", "No", nullptr);
    typeText (fixture, "bB");
    EditorFixture::pump (50);
    EXPECT_FALSE (bypassed());
    EXPECT_EQ (dialogs().getOpenDialogCount(), 1);

    answerTopDialog (editor(), false);
    editor().grabKeyboardFocus();
    typeText (fixture, "b");
    EXPECT_TRUE (bypassed());
}
