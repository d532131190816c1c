// Closing the window in every state it can be in (menus, an inline value edit, a dialog, fades
// under way), opening and closing it many times, and keeping a dialog's text field focused while
// the window re-stacks its layers. Run under AddressSanitizer by scripts/test.sh: a callback that
// reaches a deleted window fails there.

#include "EditorTestSupport.h"
#include "support/GestureRecorder.h"
#include "support/HostAudioThread.h"

#include "editor/KeyboardShortcuts.h"
#include "processor/Parameters.h"

#include <functional>
#include <vector>

using veltrane::test::EditorFixture;
using veltrane::test::pumpMessagesUntil;
using veltrane::test::setParameterValue;

namespace
{
using Editor = MorvVeltraneAudioProcessorEditor;

// What the window has open when it is closed.
struct OpenState
{
    const char* name;
    std::function<void (EditorFixture&)> open;
    std::function<bool (Editor&)> isOpen;
};

const std::vector<OpenState>& openStates()
{
    static const std::vector<OpenState> states {
        { "nothing", [] (EditorFixture&) {}, [] (Editor&) { return true; } },
        { "preset menu",
          [] (EditorFixture& f) { f.clickInWindow (f.editor->presetDisplayButton); },
          [] (Editor& e) { return e.getPresetMenu().isPresetMenuShowing(); } },
        { "state menu",
          [] (EditorFixture& f)
          { f.window->click (f.centreInWindow (f.editor->stateBButton), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)); },
          [] (Editor& e) { return e.getAbCompare().getBox() != nullptr && e.getAbCompare().getBox()->isShowing(); } },
        { "inline value edit",
          [] (EditorFixture& f) { f.window->doubleClick (f.centreInWindow (f.editor->neveMixKnob)); },
          [] (Editor& e) { return e.neveMixKnob.isInlineEditActive(); } },
        { "save dialog",
          [] (EditorFixture& f) { f.editor->getPresetSaveDelete().showSavePresetDialog(); },
          [] (Editor& e) { return e.getDialogs().getOpenDialogCount() == 1; } },
        { "panel and bypass fading",
          [] (EditorFixture& f)
          {
              f.clickInWindow (f.editor->extraPanelButton);
              setParameterValue (f.processor, ParamIDs::bypassOn, f.editor->bypassButton.getToggleState() ? 0.0f : 1.0f);
              setParameterValue (f.processor, ParamIDs::cleanMode, 2.0f);
              f.editor->handleUpdateNowIfNeeded();
          },
          [] (Editor& e) { return e.bypassOverlay.isTimerRunning() && e.mode2BackgroundOverlay.isFading(); } },
    };
    return states;
}

juce::TextEditor* findTextEditor (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            return editor;
        if (auto* found = findTextEditor (*child))
            return found;
    }
    return nullptr;
}

// A new editor in the fixture's window, as a host opens the plug-in's window again.
Editor& reopen (EditorFixture& fixture)
{
    if (fixture.window == nullptr)
        return fixture.open (true);

    fixture.editor = std::make_unique<Editor> (fixture.processor);
    fixture.window->addAndMakeVisible (*fixture.editor);
    fixture.editor->setTopLeftPosition (0, 0);
    return *fixture.editor;
}

// Whatever the window left behind once it is gone and the message loop has run.
void expectNothingLeft (EditorFixture& fixture)
{
    EditorFixture::pump (150);
    EXPECT_EQ (fixture.processor.getNumChangeListeners(), 0);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        EXPECT_EQ (juce::Desktop::getInstance().getComponent (i), fixture.window.get()) << "a component left on the desktop";
    EXPECT_EQ (fixture.window->getNumChildComponents(), 0);
}
} // namespace

//==============================================================================
TEST (EditorLifetimeInWindow, ClosingInEveryStateLeavesNothingBehind)
{
    for (const auto& state : openStates())
    {
        SCOPED_TRACE (state.name);
        EditorFixture fixture;
        auto& e = fixture.open (true);
        EditorFixture::pump (30);

        state.open (fixture);
        ASSERT_TRUE (state.isOpen (e));
        EditorFixture::pump (30);

        // The host closes the window; the processor lives on and keeps working.
        fixture.editor.reset();
        expectNothingLeft (fixture);
        setParameterValue (fixture.processor, ParamIDs::bypassOn, 0.0f);
        setParameterValue (fixture.processor, ParamIDs::cleanMode, 1.0f);
        fixture.processor.setV3Enabled (! fixture.processor.getV3Enabled());
        EditorFixture::pump (50);
    }
}

// A host may close the window while a knob is held, the mouse button still down: no release
// will ever reach the knob. The gesture it began still ends, before the window is gone, so a host
// recording in touch or latch mode stops writing; every value the drag sent lies inside it, and a
// pointer hidden for a velocity drag shows again. The host's audio thread plays meanwhile.
TEST (EditorLifetimeThread, ClosingTheWindowUnderAHeldKnobEndsItsGesture)
{
    using Keys = juce::ModifierKeys;
    struct Case
    {
        const char* what;
        Keys keys;       // held with the left button
        int movePixels;  // upwards, after the press
        bool releaseFirst;
    };
    const Case cases[] = {
        { "a drag held", {}, 40, false },
        { "a Ctrl drag held", Keys (Keys::ctrlModifier), 40, false },
        { "a press held", {}, 0, false },
        { "an Alt+click held", Keys (Keys::altModifier), 0, false },
        { "a drag let go before the close", {}, 40, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorFixture fixture;
        setParameterValue (fixture.processor, ParamIDs::tapeMix, 30.0f);
        auto& e = fixture.open (true);
        veltrane::test::HostAudioThread audio (fixture.processor);
        veltrane::test::GestureRecorder host (fixture.processor);

        const auto centre = fixture.centreInWindow (e.tapeMixKnob);
        const auto down = c.keys.withFlags (Keys::leftButtonModifier);
        fixture.window->move (centre);
        fixture.window->press (centre, down);
        for (int y = 4; y <= c.movePixels; y += 4)
            fixture.window->press (centre.translated (0.0f, (float) -y), down);
        if (c.releaseFirst)
            fixture.window->release (centre.translated (0.0f, (float) -c.movePixels), c.keys);
        EditorFixture::pump (20);
        if (c.movePixels > 0)
        {
            EXPECT_GT (host.changes[kTapeMix].size(), 0u) << "the drag moved the value";
        }

        fixture.editor.reset();
        EXPECT_EQ (host.ends[kTapeMix], host.begins[kTapeMix]);
        EXPECT_EQ (host.open[kTapeMix], 0);
        EXPECT_EQ (host.changesOutsideGestures[kTapeMix], 0);
        for (auto& source : juce::Desktop::getInstance().getMouseSources())
            EXPECT_FALSE (source.isUnboundedMouseMovementEnabled()) << "the pointer is shown again";

        // The button comes up over the window the editor has left.
        fixture.window->release (centre, {});
        juce::ModifierKeys::currentModifiers = {};
        EditorFixture::pump (30);
        EXPECT_EQ (host.ends[kTapeMix], host.begins[kTapeMix]);
    }
}

// A host that opens and closes the window a hundred times, with something open at every close.
TEST (EditorLifetimeInWindow, OpeningAndClosingAHundredTimes)
{
    EditorFixture fixture;
    const auto& states = openStates();

    for (int i = 0; i < 100; ++i)
    {
        const auto& state = states[(size_t) i % states.size()];
        SCOPED_TRACE (juce::String (i) + " " + state.name);

        auto& e = reopen (fixture);
        ASSERT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 752, 608));
        state.open (fixture);
        EditorFixture::pump (5);

        fixture.editor.reset();
        EditorFixture::pump (5);
        ASSERT_EQ (fixture.processor.getNumChangeListeners(), 0);
    }
    expectNothingLeft (fixture);
}

//==============================================================================
// The window re-stacks its layers on many occasions (switch changes, flashes, broadcasts). None of
// them may take the keyboard focus away from the text field of an open dialog: letters typed into
// a preset name would otherwise fire shortcuts.
TEST (EditorFocusInWindow, RestackingKeepsTheFocusInTheDialogsTextField)
{
    EditorFixture fixture;
    auto& e = fixture.open (true);
    e.getPresetSaveDelete().showSavePresetDialog();

    auto* dialog = e.getDialogs().getTopDialog();
    ASSERT_NE (dialog, nullptr);
    auto* field = findTextEditor (*dialog);
    ASSERT_NE (field, nullptr);

    // The dialog gives its field the focus. The display's own focus events (the new window being
    // mapped and focused) come later, and other test processes on the display may move the focus
    // meanwhile: wait until the window has the display's focus and the field has the window's.
    // From here on the message loop does not run, so no event of the display interferes.
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        if (! field->hasKeyboardFocus (false))
        {
            fixture.window->toFront (true);
            field->grabKeyboardFocus();
        }
        return field->hasKeyboardFocus (false) && fixture.window->peer().isFocused();
    }, 5000));
    EditorFixture::pump (100);
    ASSERT_TRUE (field->hasKeyboardFocus (false));
    field->selectAll();

    auto type = [&fixture] (const char* text)
    {
        for (auto* c = text; *c != 0; ++c)
            fixture.window->peer().handleKeyPress (juce::KeyPress ((int) *c, {}, (juce::juce_wchar) *c));
    };

    // The name is selected, so typing replaces it.
    type ("mb");
    EXPECT_EQ (field->getText(), "mb");
    EXPECT_FALSE (isParameterOn (fixture.processor.getValueTreeState(), ParamIDs::bypassOn));
    const std::vector<std::function<void()>> restacks {
        [&] { e.getLayers().refreshPanelsAndOverlays(); },
        [&] { setParameterValue (fixture.processor, ParamIDs::clarityOn, 0.0f); e.handleUpdateNowIfNeeded(); },
        [&] { setParameterValue (fixture.processor, ParamIDs::clipMode, 0.0f); e.handleUpdateNowIfNeeded(); },
        [&] { setParameterValue (fixture.processor, ParamIDs::bypassOn, 1.0f); e.handleUpdateNowIfNeeded(); },
        [&]
        {
            fixture.processor.bumpFeatureRevision();
            fixture.processor.handleUpdateNowIfNeeded();
            fixture.processor.dispatchPendingMessages(); // the broadcast, delivered at once
        },
        [&] { e.getLayers().flashButtonOverlay (e.stateAButton, 0.3f); },
    };
    for (size_t i = 0; i < restacks.size(); ++i)
    {
        SCOPED_TRACE (i);
        restacks[i]();
        EXPECT_TRUE (field->hasKeyboardFocus (false));
        EXPECT_EQ (e.getIndexOfChildComponent (dialog), e.getNumChildComponents() - 1) << "the dialog stays on top";
        type ("m");
    }

    // Every letter went into the name; none reached the shortcuts (M cycles the mode, B bypasses).
    EXPECT_EQ (field->getText(), "mb" + juce::String::repeatedString ("m", (int) restacks.size()));
    EXPECT_EQ (getChoiceParameterIndex (fixture.processor.getValueTreeState(), ParamIDs::cleanMode), 0);
    EXPECT_EQ (e.getDialogs().getOpenDialogCount(), 1);

    // When the focus has left the dialog, a re-stack hands it back.
    fixture.window->grabKeyboardFocus();
    ASSERT_FALSE (field->hasKeyboardFocus (false));
    e.getLayers().refreshPanelsAndOverlays();
    EXPECT_TRUE (dialog->hasKeyboardFocus (true));
}
