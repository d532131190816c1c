#include <gtest/gtest.h>

#include "components/EmbeddedDialogStack.h"
#include "components/EmbeddedFonts.h"
#include "support/TestHelpers.h"
#include "support/TestWindow.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace MorvDialog;

namespace
{
using veltrane::test::pumpMessagesUntil;

// A minimal stand-in for the editor: a focusable window-filling component that records the keys
// reaching it, with a button behind the dialogs and the dialog stack as its last member (so the
// stack goes first when it is destroyed, as in the editor).
struct StandInEditor : juce::Component
{
    StandInEditor()
    {
        setWantsKeyboardFocus (true);
        addAndMakeVisible (buttonBehind);
        buttonBehind.onClick = [this] { ++clicksBehind; };
    }

    void resized() override { buttonBehind.setBounds (10, 10, 120, 40); }

    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.push_back (key);
        return true;
    }

    juce::TextButton buttonBehind { "behind" };
    int clicksBehind = 0;
    std::vector<juce::KeyPress> keys;
    EmbeddedDialogStack dialogs { *this };
};

juce::KeyPress returnKey (juce::ModifierKeys mods = {})
{
    return juce::KeyPress (juce::KeyPress::returnKey, mods, '\r');
}

juce::KeyPress escapeKey()
{
    return juce::KeyPress (juce::KeyPress::escapeKey, {}, 27);
}

juce::KeyPress letter (char c)
{
    return juce::KeyPress (c, {}, (juce::juce_wchar) c);
}

class DialogWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<veltrane::test::TestWindow> (752, 608);
        editor = std::make_unique<StandInEditor>();
        window->addAndMakeVisible (*editor);
        editor->setBounds (window->getLocalBounds());

        ASSERT_TRUE (window->waitForFocus());
        editor->grabKeyboardFocus();
    }

    void TearDown() override
    {
        editor = nullptr;
        window = nullptr;
        // Hosts closed from inside a dialog callback are destroyed from the message loop.
        pumpMessagesUntil ([] { return false; }, 50);
    }

    EmbeddedDialogStack& dialogs() { return editor->dialogs; }

    // A key press as the window system delivers it: to the focused component, then up its parents.
    bool press (const juce::KeyPress& key) { return window->peer().handleKeyPress (key); }

    void type (const juce::String& text)
    {
        for (auto c : text)
            press (juce::KeyPress ((int) c, {}, c));
    }

    void click (juce::Component& target)
    {
        window->click (window->getLocalPoint (&target, target.getLocalBounds().getCentre().toFloat()));
    }

    EmbeddedDialogHost* topHost() { return dynamic_cast<EmbeddedDialogHost*> (dialogs().getTopDialog()); }

    template <typename Content>
    Content* topContent()
    {
        auto* host = topHost();
        return host != nullptr ? dynamic_cast<Content*> (host->getContent()) : nullptr;
    }

    // Waits for closed hosts (and their cards) to be destroyed.
    static bool waitUntilGone (const juce::Component::SafePointer<juce::Component>& watched)
    {
        return pumpMessagesUntil ([&] { return watched == nullptr; });
    }

    std::unique_ptr<veltrane::test::TestWindow> window;
    std::unique_ptr<StandInEditor> editor;
};
} // namespace

//==============================================================================
TEST_F (DialogWindow, StackShowsHostsInOrderAndClosesThem)
{
    std::vector<std::string> log;
    dialogs().onBeforeShow = [&] { log.push_back ("before " + std::to_string (dialogs().getOpenDialogCount())); };
    dialogs().onDialogsChanged = [&] { log.push_back ("changed " + std::to_string (dialogs().getOpenDialogCount())); };

    EXPECT_EQ (dialogs().showEmbeddedDialog (nullptr), nullptr);
    EXPECT_TRUE (log.empty());

    auto first = makeEmbeddedDialogHost (std::make_unique<ConfirmContent> ("One", "", "", ""));
    const juce::Component::SafePointer<juce::Component> a (first.get());
    EXPECT_EQ (dialogs().showEmbeddedDialog (std::move (first)), a.getComponent());

    EXPECT_EQ (a->getParentComponent(), editor.get());
    EXPECT_TRUE (a->isVisible());
    EXPECT_EQ (a->getBounds(), editor->getLocalBounds());
    EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), a.getComponent());
    EXPECT_TRUE (a->hasKeyboardFocus (false));
    EXPECT_EQ (dialogs().getOpenDialogCount(), 1);
    EXPECT_EQ (dialogs().getTopDialog(), a.getComponent());

    // Something the editor puts on top in between; the next dialog still goes above it.
    juce::Component panel;
    editor->addAndMakeVisible (panel);
    auto second = makeEmbeddedDialogHost (std::make_unique<ConfirmContent> ("Two", "", "", ""));
    const juce::Component::SafePointer<juce::Component> b (second.get());
    dialogs().showEmbeddedDialog (std::move (second));
    EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), b.getComponent());
    EXPECT_TRUE (b->hasKeyboardFocus (false));
    EXPECT_EQ (dialogs().getOpenDialogCount(), 2);
    EXPECT_EQ (dialogs().getTopDialog(), b.getComponent());

    // Hosts the stack does not own, and null, change nothing.
    juce::Component stranger;
    dialogs().closeEmbeddedDialog (&stranger);
    dialogs().closeEmbeddedDialog (nullptr);
    EXPECT_EQ (dialogs().getOpenDialogCount(), 2);

    // Closing the lower one outside any dialog callback destroys it at once.
    dialogs().closeEmbeddedDialog (a.getComponent());
    EXPECT_EQ (a.getComponent(), nullptr);
    EXPECT_EQ (dialogs().getOpenDialogCount(), 1);
    EXPECT_EQ (dialogs().getTopDialog(), b.getComponent());
    EXPECT_TRUE (b->hasKeyboardFocus (false));

    dialogs().closeEmbeddedDialog (b.getComponent());
    EXPECT_EQ (b.getComponent(), nullptr);
    EXPECT_EQ (dialogs().getOpenDialogCount(), 0);
    EXPECT_EQ (dialogs().getTopDialog(), nullptr);
    EXPECT_TRUE (editor->hasKeyboardFocus (false));
    dialogs().closeEmbeddedDialog (b.getComponent());
    EXPECT_EQ (dialogs().getOpenDialogCount(), 0);

    EXPECT_EQ (log, (std::vector<std::string> { "before 0", "changed 1", "before 1", "changed 2", "changed 1", "changed 0" }));
}

TEST_F (DialogWindow, ConfirmDialogEndsOnceByButtonOrKey)
{
    enum class End { confirmButton, cancelButton, returnKey, escapeKey };

    struct Case
    {
        const char* name;
        const char* cancelText;
        End end;
        int result;
    };

    const Case cases[] = {
        { "confirm button", "Cancel", End::confirmButton, 1 },
        { "cancel button", "Cancel", End::cancelButton, 0 },
        { "Return", "Cancel", End::returnKey, 1 },
        { "Escape", "Cancel", End::escapeKey, 0 },
        { "message, OK button", "", End::confirmButton, 1 },
        { "message, Return", "", End::returnKey, 1 },
        { "message, Escape", "", End::escapeKey, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<int> results;
        dialogs().showConfirmDialog ("Delete preset", "Delete it?", "Delete", c.cancelText,
                                     [&] (int result) { results.push_back (result); });

        auto* host = topHost();
        auto* card = topContent<ConfirmContent>();
        ASSERT_NE (card, nullptr);
        const juce::Component::SafePointer<juce::Component> watchHost (host), watchCard (card);

        // The card is centred at its own size and draws with its own look.
        EXPECT_EQ (card->getBounds(), juce::Rectangle<int> ((752 - 480) / 2, (608 - 180) / 2, 480, 180));
        EXPECT_EQ (&host->getLookAndFeel(), &card->dialogLookAndFeel);
        EXPECT_EQ (&card->confirmButton.getLookAndFeel(), &card->dialogLookAndFeel);
        EXPECT_TRUE (host->hasKeyboardFocus (false));

        switch (c.end)
        {
            case End::confirmButton: click (card->confirmButton); break;
            case End::cancelButton:  click (card->cancelButton); break;
            case End::returnKey:     EXPECT_TRUE (press (returnKey())); break;
            case End::escapeKey:     EXPECT_TRUE (press (escapeKey())); break;
        }

        EXPECT_EQ (results, std::vector<int> { c.result });
        EXPECT_EQ (dialogs().getOpenDialogCount(), 0);
        EXPECT_EQ (dialogs().getTopDialog(), nullptr);
        EXPECT_TRUE (editor->keys.empty());

        // The dialog ended inside its own button or key handling: it is off screen at once, and
        // destroyed (card and look included) once that handling has returned.
        ASSERT_NE (watchHost.getComponent(), nullptr);
        EXPECT_EQ (watchHost->getParentComponent(), nullptr);
        EXPECT_TRUE (waitUntilGone (watchHost));
        EXPECT_EQ (watchCard.getComponent(), nullptr);

        // Nothing reports later.
        press (returnKey());
        EXPECT_EQ (results.size(), 1u);
        editor->keys.clear();
    }
}

TEST_F (DialogWindow, OtherKeysAndClicksBelowTheDialog)
{
    int results = 0;
    dialogs().showConfirmDialog ("Title", "Message", "", "Cancel", [&] (int) { ++results; });
    auto* host = topHost();
    ASSERT_NE (host, nullptr);

    // The host lets other keys go on to the editor (whose shortcuts decide about them).
    EXPECT_TRUE (press (letter ('b')));
    ASSERT_EQ (editor->keys.size(), 1u);
    EXPECT_EQ (editor->keys[0].getTextCharacter(), 'b');

    // A click on the dimmed area reaches nothing below and leaves the focus where it was.
    click (editor->buttonBehind);
    EXPECT_EQ (editor->clicksBehind, 0);
    EXPECT_TRUE (host->hasKeyboardFocus (false));
    EXPECT_EQ (results, 0);
    EXPECT_EQ (dialogs().getOpenDialogCount(), 1);
}

TEST_F (DialogWindow, PresetNameDialogTypesAndConfirmsInItsField)
{
    std::vector<std::pair<int, juce::String>> results;
    dialogs().showPresetNameDialog ("Save preset", "Name of the new preset", "My Preset",
                                    [&] (int result, const juce::String& text) { results.emplace_back (result, text); });

    auto* card = topContent<PresetNameContent>();
    ASSERT_NE (card, nullptr);
    auto& field = card->textEditor;

    EXPECT_EQ (card->getBounds(), juce::Rectangle<int> ((752 - 640) / 2, (608 - 224) / 2, 640, 224));
    EXPECT_FLOAT_EQ (card->promptLabel.getFont().getHeight(), 15.0f);
    EXPECT_EQ (card->promptLabel.getFont().getTypefacePtr(), getMontserratMediumTypeface());
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (24, 116, 592, 32));

    // The field has the focus with the suggested name selected, so typing replaces it, and
    // nothing typed reaches the editor.
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 9));
    type ("tape glue");
    EXPECT_EQ (field.getText(), "tape glue");
    EXPECT_TRUE (editor->keys.empty());

    // Escape belongs to the focused field and does not cancel.
    EXPECT_TRUE (press (escapeKey()));
    EXPECT_EQ (dialogs().getOpenDialogCount(), 1);
    EXPECT_TRUE (results.empty());

    // Return in the field confirms with the text as typed.
    EXPECT_TRUE (press (returnKey()));
    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0], std::make_pair (1, juce::String ("tape glue")));
    EXPECT_EQ (dialogs().getOpenDialogCount(), 0);
    EXPECT_TRUE (editor->keys.empty());

    // An emptied field still confirms, with an empty text; the cancel button gives 0.
    for (const bool confirm : { true, false })
    {
        results.clear();
        dialogs().showPresetNameDialog ("Save preset", "Name", "Old", [&] (int result, const juce::String& text)
                                        { results.emplace_back (result, text); });
        auto* next = topContent<PresetNameContent>();
        ASSERT_NE (next, nullptr);
        press (juce::KeyPress (juce::KeyPress::backspaceKey));
        click (confirm ? next->confirmButton : next->cancelButton);
        ASSERT_EQ (results.size(), 1u);
        EXPECT_EQ (results[0], std::make_pair (confirm ? 1 : 0, juce::String()));
    }
}

TEST_F (DialogWindow, MultiLineFieldTakesReturnAndCtrlReturnConfirms)
{
    auto content = std::make_unique<TextInputContent> ("Notes", "Write", "", false);
    auto* card = content.get();
    auto host = makeEmbeddedDialogHost (std::move (content));
    std::vector<int> results;
    host->setResultCallback ([&] (int result) { results.push_back (result); });
    host->setLookAndFeel (&card->dialogLookAndFeel);
    auto* shown = dialogs().showEmbeddedDialog (std::move (host));

    card->textEditor.grabKeyboardFocus();
    type ("ab");
    EXPECT_TRUE (press (returnKey()));
    type ("c");
    EXPECT_EQ (card->textEditor.getText(), "ab\nc");
    EXPECT_TRUE (results.empty());

    EXPECT_TRUE (press (returnKey (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier))));
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_EQ (card->textEditor.getText(), "ab\nc");
    EXPECT_TRUE (editor->keys.empty());

    shown->setLookAndFeel (nullptr);
    dialogs().closeEmbeddedDialog (shown);
}

TEST_F (DialogWindow, FieldOutlineShowsOnlyWhileFocused)
{
    dialogs().showPresetNameDialog ("Save preset", "Name", "My Preset", {});
    auto* card = topContent<PresetNameContent>();
    ASSERT_NE (card, nullptr);
    auto& field = card->textEditor;
    ASSERT_TRUE (field.hasKeyboardFocus (false));

    // The left edge at mid-height: the white 2 px outline over the fill while focused, the bare
    // fill otherwise. Further in, the fill either way.
    const auto edgeAndInside = [&field]
    {
        const auto image = veltrane::test::renderComponent (field);
        return std::make_pair (image.getPixelAt (0, 16).getARGB(), image.getPixelAt (4, 16).getARGB());
    };

    EXPECT_EQ (edgeAndInside(), std::make_pair (0xFFFFFFFFu, 0xFF2D2D2Du));
    topHost()->grabKeyboardFocus();
    EXPECT_EQ (edgeAndInside(), std::make_pair (0xFF2D2D2Du, 0xFF2D2D2Du));

    // With the host focused, Escape cancels.
    EXPECT_TRUE (press (escapeKey()));
    EXPECT_EQ (dialogs().getOpenDialogCount(), 0);
}

//==============================================================================
TEST_F (DialogWindow, DialogOpenedFromAnotherDialogsHandlerEndsOnTop)
{
    std::vector<std::string> log;
    juce::Component::SafePointer<juce::Component> firstCard;

    dialogs().showPresetNameDialog ("Save preset", "Name", "Tape", [&] (int result, const juce::String& name)
    {
        log.push_back ("name " + std::to_string (result) + " " + name.toStdString());
        dialogs().showConfirmDialog ("Overwrite", "Replace it?", "Overwrite", "Cancel",
                                     [&] (int answer) { log.push_back ("overwrite " + std::to_string (answer)); });

        // Both are open for the moment; the new one is on top with the focus.
        EXPECT_EQ (dialogs().getOpenDialogCount(), 2);
        EXPECT_NE (topContent<ConfirmContent>(), nullptr);
        EXPECT_TRUE (topHost()->hasKeyboardFocus (false));
        // The first card is still alive while its handler runs.
        EXPECT_NE (firstCard.getComponent(), nullptr);
    });

    firstCard = topContent<PresetNameContent>();
    ASSERT_NE (firstCard.getComponent(), nullptr);
    EXPECT_TRUE (press (returnKey()));

    EXPECT_EQ (dialogs().getOpenDialogCount(), 1);
    auto* second = topHost();
    ASSERT_NE (topContent<ConfirmContent>(), nullptr);
    EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), second);
    EXPECT_TRUE (second->hasKeyboardFocus (false));
    EXPECT_TRUE (waitUntilGone (firstCard));

    EXPECT_TRUE (press (escapeKey()));
    EXPECT_EQ (log, (std::vector<std::string> { "name 1 Tape", "overwrite 0" }));
    EXPECT_EQ (dialogs().getOpenDialogCount(), 0);
    EXPECT_TRUE (editor->keys.empty());
}

TEST_F (DialogWindow, ClosingTheEditorWithDialogsOpenCallsNoHandler)
{
    int handlerCalls = 0, wirings = 0;
    DialogResultCallback keptFinish;

    launchDialog<ConfirmContent> (
        &dialogs(), [] { return new ConfirmContent ("One", "", "", "Cancel"); },
        [&] (ConfirmContent* content, juce::Component* host, DialogResultCallback finish)
        {
            ++wirings;
            keptFinish = finish;
            wireConfirmContent (content, host, std::move (finish));
        },
        [&] (ConfirmContent*, int) { ++handlerCalls; });
    dialogs().showPresetNameDialog ("Two", "Name", "x", [&] (int, const juce::String&) { ++handlerCalls; });

    const juce::Component::SafePointer<juce::Component> nameCard (topContent<PresetNameContent>());
    ASSERT_NE (nameCard.getComponent(), nullptr);
    ASSERT_EQ (wirings, 1);

    editor = nullptr;

    // Cards and hosts are gone at once (the editor did not close from inside a dialog), and a
    // finish step that outlives the editor does nothing.
    EXPECT_EQ (nameCard.getComponent(), nullptr);
    keptFinish (1);
    keptFinish (0);
    pumpMessagesUntil ([] { return false; }, 50);
    EXPECT_EQ (handlerCalls, 0);
}

TEST_F (DialogWindow, HandlerThatClosesTheEditorIsSafe)
{
    int handlerCalls = 0;
    juce::Component::SafePointer<juce::Component> card;

    dialogs().showConfirmDialog ("Quit", "Close?", "Close", "Cancel", [&] (int)
    {
        ++handlerCalls;
        editor = nullptr;
        // The card whose button is still being clicked stays alive until the click is over.
        EXPECT_NE (card.getComponent(), nullptr);
    });

    card = topContent<ConfirmContent>();
    ASSERT_NE (card.getComponent(), nullptr);
    click (dynamic_cast<ConfirmContent*> (card.getComponent())->confirmButton);

    EXPECT_EQ (handlerCalls, 1);
    EXPECT_EQ (editor, nullptr);
    EXPECT_TRUE (waitUntilGone (card));
}

//==============================================================================
TEST_F (DialogWindow, LaunchOrderAndTheFinishStepsGuards)
{
    std::vector<std::string> log;
    DialogResultCallback keptFinish;
    juce::Component::SafePointer<ConfirmContent> card;

    launchDialog<ConfirmContent> (
        &dialogs(),
        [&]
        {
            log.push_back ("factory");
            auto* content = new ConfirmContent ("T", "M", "", "Cancel");
            card = content;
            return content;
        },
        [&] (ConfirmContent* content, juce::Component* host, DialogResultCallback finish)
        {
            // The wiring runs after the host is shown and has the focus.
            log.push_back ("wiring " + std::to_string (dialogs().getOpenDialogCount()));
            EXPECT_EQ (content, card.getComponent());
            EXPECT_EQ (host, dialogs().getTopDialog());
            EXPECT_TRUE (host->hasKeyboardFocus (false));
            keptFinish = std::move (finish);
        },
        [&] (ConfirmContent* content, int result)
        {
            // The dialog is still shown while its handler runs.
            EXPECT_EQ (content, card.getComponent());
            EXPECT_EQ (dialogs().getOpenDialogCount(), 1);
            log.push_back ("handler " + std::to_string (result));
        });

    EXPECT_EQ (log, (std::vector<std::string> { "factory", "wiring 1" }));

    // Left unwired, the buttons do nothing.
    click (card->confirmButton);
    EXPECT_EQ (dialogs().getOpenDialogCount(), 1);

    // The first result ends the dialog; any later one, by key or by a kept finish step, is
    // ignored.
    keptFinish (0);
    keptFinish (1);
    press (returnKey());
    EXPECT_EQ (log, (std::vector<std::string> { "factory", "wiring 1", "handler 0" }));
    EXPECT_EQ (dialogs().getOpenDialogCount(), 0);
}

TEST_F (DialogWindow, LaunchWithoutOwnerContentOrHandler)
{
    int factoryCalls = 0, wirings = 0, handlerCalls = 0;
    const DialogContentWiring<ConfirmContent> wiring = [&] (ConfirmContent*, juce::Component*, DialogResultCallback) { ++wirings; };
    const DialogContentResultHandler<ConfirmContent> handler = [&] (ConfirmContent*, int) { ++handlerCalls; };

    // No owner: not even the factory runs. No content, or no factory: nothing is shown.
    launchDialog<ConfirmContent> (nullptr, [&] { ++factoryCalls; return new ConfirmContent ("T", "M", "", ""); }, wiring, handler);
    launchDialog<ConfirmContent> (&dialogs(), [&]() -> ConfirmContent* { ++factoryCalls; return nullptr; }, wiring, handler);
    launchDialog<ConfirmContent> (&dialogs(), {}, wiring, handler);
    EXPECT_EQ (factoryCalls, 1);
    EXPECT_EQ (wirings, 0);
    EXPECT_EQ (dialogs().getOpenDialogCount(), 0);

    // No handler: the dialog still closes.
    launchDialog<ConfirmContent> (&dialogs(), [] { return new ConfirmContent ("T", "M", "", ""); }, wireConfirmContent, {});
    EXPECT_TRUE (press (escapeKey()));
    EXPECT_EQ (dialogs().getOpenDialogCount(), 0);

    // A card deleted by someone else: the handler is skipped and the host still closes.
    DialogResultCallback keptFinish;
    launchDialog<ConfirmContent> (
        &dialogs(), [] { return new ConfirmContent ("T", "M", "", ""); },
        [&] (ConfirmContent*, juce::Component*, DialogResultCallback finish) { keptFinish = std::move (finish); }, handler);
    delete topHost()->getContent();
    keptFinish (1);
    EXPECT_EQ (handlerCalls, 0);
    EXPECT_EQ (dialogs().getOpenDialogCount(), 0);
}
