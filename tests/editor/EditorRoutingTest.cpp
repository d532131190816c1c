// How the window hears the outside world: knobs and parameters in both directions, host changes
// of the bypass and the switches, the processor's change broadcasts and the 200 ms timer.

#include "EditorTestSupport.h"
#include "support/GestureRecorder.h"
#include "support/HostAudioThread.h"

#include "editor/KeyboardShortcuts.h"
#include "processor/Parameters.h"

#include <atomic>
#include <thread>
#include <vector>

using veltrane::test::EditorFixture;
using veltrane::test::GestureRecorder;
using veltrane::test::pumpMessagesUntil;
using veltrane::test::setParameterValue;

namespace
{
using Editor = MorvVeltraneAudioProcessorEditor;

struct AttachedKnob
{
    const char* id;
    InteractiveSlider Editor::*knob;
    float someValue; // a real value inside the range, away from the default
};

const AttachedKnob attachedKnobs[] = {
    { ParamIDs::fetMix, &Editor::fetMixKnob, 37.5f },
    { ParamIDs::tubeMix, &Editor::tubeMixKnob, 12.25f },
    { ParamIDs::tapeMix, &Editor::tapeMixKnob, 80.0f },
    { ParamIDs::sslMix, &Editor::sslMixKnob, 5.5f },
    { ParamIDs::ureiMix, &Editor::ureiMixKnob, 99.0f },
    { ParamIDs::neveMix, &Editor::neveMixKnob, 50.0f },
    { ParamIDs::inputGain, &Editor::inputGainKnob, 6.0f },
    { ParamIDs::lowCutFreq, &Editor::lowCutKnob, 120.0f },
    { ParamIDs::depthGain, &Editor::depthKnob, -3.5f },
    { ParamIDs::toneTilt, &Editor::toneTiltKnob, 2.0f },
    { ParamIDs::highCutFreq, &Editor::highCutKnob, 8000.0f },
    { ParamIDs::outputGain, &Editor::outputGainKnob, -7.0f },
    { ParamIDs::outputHpf, &Editor::outputHpfKnob, 45.0f },
    { ParamIDs::globalMix, &Editor::globalMixKnob, 60.0f },
    { ParamIDs::outputLpf, &Editor::outputLpfKnob, 12000.0f },
};

juce::RangedAudioParameter& parameter (MorvVeltraneAudioProcessor& processor, const char* id)
{
    return *processor.getValueTreeState().getParameter (id);
}

float realValue (MorvVeltraneAudioProcessor& processor, const char* id)
{
    auto& p = parameter (processor, id);
    return p.convertFrom0to1 (p.getValue());
}

// Puts a few layers out of place, so that a refresh can be seen.
void disturbZOrder (Editor& e)
{
    e.mode2BackgroundOverlay.toFront (false);
    e.levelMeter.toFront (false);
}

bool zOrderIsInPlace (Editor& e)
{
    return e.getIndexOfChildComponent (&e.mode2BackgroundOverlay) == 0
           && e.getIndexOfChildComponent (&e.levelMeter) < e.getIndexOfChildComponent (&e.prevPresetButton);
}
} // namespace

//==============================================================================
TEST (EditorAttachments, KnobsMoveTheirParametersAndHostChangesMoveTheKnobs)
{
    EditorFixture fixture;
    auto& e = fixture.open();
    GestureRecorder gestures (fixture.processor);

    for (const auto& k : attachedKnobs)
    {
        SCOPED_TRACE (k.id);
        auto& knob = e.*(k.knob);
        auto& p = parameter (fixture.processor, k.id);

        // Knob to parameter.
        knob.setValue (k.someValue, juce::sendNotificationSync);
        EXPECT_NEAR (realValue (fixture.processor, k.id), k.someValue, std::abs (k.someValue) * 1.0e-4f + 1.0e-3f);

        // Host to knob: the default, then back to the value.
        p.setValueNotifyingHost (p.getDefaultValue());
        EXPECT_NEAR (knob.getValue(), p.convertFrom0to1 (p.getDefaultValue()), 1.0e-3);
        setParameterValue (fixture.processor, k.id, k.someValue);
        EXPECT_NEAR (knob.getValue(), k.someValue, std::abs (k.someValue) * 1.0e-4f + 1.0e-3f);
    }

    // Each knob change reached the host inside a gesture of its own.
    for (int index = 0; index < kNumParams; ++index)
        EXPECT_EQ (gestures.begins[index], gestures.ends[index]) << index;
}

TEST (EditorAttachmentsInWindow, DraggingAKnobIsOneGestureThatRaisesItsParameter)
{
    EditorFixture fixture;
    auto& e = fixture.open (true);
    GestureRecorder gestures (fixture.processor);

    const auto before = realValue (fixture.processor, ParamIDs::tapeMix);
    const auto centre = fixture.centreInWindow (e.tapeMixKnob);
    fixture.window->drag (centre, centre.translated (0.0f, -60.0f));
    EditorFixture::pump (30);

    EXPECT_GT (realValue (fixture.processor, ParamIDs::tapeMix), before + 5.0f);
    EXPECT_EQ (gestures.begins[kTapeMix], 1);
    EXPECT_EQ (gestures.ends[kTapeMix], 1);
    EXPECT_EQ (gestures.changesOutsideGestures[kTapeMix], 0);
    EXPECT_GT (gestures.changes[kTapeMix].size(), 1u);
    EXPECT_NEAR (e.tapeMixKnob.getValue(), realValue (fixture.processor, ParamIDs::tapeMix), 1.0e-3);
}

//==============================================================================
// Typing into a knob's value field, as a user does in a host: a double click, the keys, then
// Return, Escape or a click elsewhere. The host's audio thread plays meanwhile.
namespace
{
struct TypingFixture
{
    TypingFixture() : editor (fixture.open (true)) {}

    InteractiveSlider::InlineEditLabel::InlineConfirmTextEditor* open (InteractiveSlider& knob)
    {
        fixture.window->doubleClick (fixture.centreInWindow (knob));
        auto* label = knob.getInlineEditLabel();
        return label == nullptr ? nullptr
                                : dynamic_cast<InteractiveSlider::InlineEditLabel::InlineConfirmTextEditor*> (label->getCurrentTextEditor());
    }

    void press (const juce::KeyPress& key) { fixture.window->peer().handleKeyPress (key); }

    void type (const juce::String& text)
    {
        for (auto c : text)
            press (juce::KeyPress ((int) c, {}, c));
    }

    bool waitUntilClosed (InteractiveSlider& knob)
    {
        return pumpMessagesUntil ([&] { return ! knob.isInlineEditActive(); });
    }

    EditorFixture fixture;
    Editor& editor;
    veltrane::test::HostAudioThread audio { fixture.processor };
};
} // namespace

// A typed value reaches the host inside one gesture of its parameter, as a drag does, so that a
// host recording in touch or latch mode takes it. A value that changes nothing is not sent.
TEST (EditorAttachmentsThread, ATypedValueReachesTheHostInOneGesture)
{
    struct Case
    {
        const char* typed;
        const char* id;
        InteractiveSlider Editor::*knob;
        int index;
        float expected;
        bool changes;
    };
    const Case cases[] = {
        { "3", ParamIDs::inputGain, &Editor::inputGainKnob, kInputGain, 3.0f, true },
        { "off", ParamIDs::lowCutFreq, &Editor::lowCutKnob, kLowCutFreq, 0.0f, true },
        { "-2,5", ParamIDs::outputGain, &Editor::outputGainKnob, kOutputGain, -2.5f, true },
        { "40", ParamIDs::tubeMix, &Editor::tubeMixKnob, kTubeMix, 40.0f, false }, // already 40
    };

    TypingFixture t;
    setParameterValue (t.fixture.processor, ParamIDs::lowCutFreq, 80.0f);
    setParameterValue (t.fixture.processor, ParamIDs::tubeMix, 40.0f);
    EditorFixture::pump (50);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        auto& knob = t.editor.*(c.knob);
        ASSERT_NE (t.open (knob), nullptr);
        GestureRecorder host (t.fixture.processor);
        t.type (c.typed);
        t.press (juce::KeyPress (juce::KeyPress::returnKey, {}, '\r'));
        ASSERT_TRUE (t.waitUntilClosed (knob));
        EditorFixture::pump (30);

        EXPECT_FLOAT_EQ (realValue (t.fixture.processor, c.id), c.expected);
        EXPECT_EQ (host.changesOutsideGestures[c.index], 0);
        EXPECT_EQ (host.begins[c.index], c.changes ? 1 : 0);
        EXPECT_EQ (host.ends[c.index], host.begins[c.index]);
        EXPECT_EQ (host.changes[c.index].size(), c.changes ? 1u : 0u);
    }
}

// The field changes nothing before Return, so Escape and a click outside the window (the focus
// goes to another window) close it without sending anything: a value that the host's automation
// set while it was open stays, and the host hears only its own change.
TEST (EditorAttachmentsThread, ClosingAValueFieldUntypedLeavesTheHostsValue)
{
    struct Case
    {
        const char* what;
        bool escape;     // else a click into another window
        bool automation; // the host moves INPUT to +3 dB while the field is open
    };
    const Case cases[] = {
        { "Escape after automation", true, true },
        { "click outside after automation", false, true },
        { "Escape", true, false },
        { "click outside", false, false },
    };

    TypingFixture t;
    auto& input = parameter (t.fixture.processor, ParamIDs::inputGain);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setParameterValue (t.fixture.processor, ParamIDs::inputGain, -6.0f);
        ASSERT_TRUE (t.fixture.window->waitForFocus());
        ASSERT_NE (t.open (t.editor.inputGainKnob), nullptr);
        GestureRecorder host (t.fixture.processor);

        if (c.automation)
        {
            std::thread automation ([&] { input.setValueNotifyingHost (input.convertTo0to1 (3.0f)); });
            automation.join();
            ASSERT_TRUE (pumpMessagesUntil ([&] { return t.editor.inputGainKnob.getValue() == 3.0; }));
        }
        t.type ("12");

        if (c.escape)
            t.press (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            ASSERT_TRUE (t.fixture.window->loseWindowFocus());
        ASSERT_TRUE (t.waitUntilClosed (t.editor.inputGainKnob));
        EditorFixture::pump (30);

        const auto expected = c.automation ? 3.0f : -6.0f;
        EXPECT_FLOAT_EQ (realValue (t.fixture.processor, ParamIDs::inputGain), expected);
        EXPECT_EQ (t.editor.inputGainKnob.getValue(), (double) expected);
        EXPECT_EQ (host.begins[kInputGain], 0);
        EXPECT_EQ (host.changes[kInputGain].size(), c.automation ? 1u : 0u) << "only the automation's own change";
    }
}

// Host automation runs on a thread of its own; the knobs and buttons follow on the message
// thread, and the window's listener only carries flags across.
TEST (EditorAttachmentsThread, HostAutomationFromAnotherThreadReachesTheWindow)
{
    EditorFixture fixture;
    auto& e = fixture.open();

    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        auto& tree = fixture.processor.getValueTreeState();
        for (int i = 0; i < 400; ++i)
        {
            const auto x = (float) (i % 10) / 10.0f;
            tree.getParameter (ParamIDs::fetMix)->setValueNotifyingHost (x);
            tree.getParameter (ParamIDs::bypassOn)->setValueNotifyingHost (i % 2 == 0 ? 1.0f : 0.0f);
            tree.getParameter (ParamIDs::cleanMode)->setValueNotifyingHost ((float) (i % 3) / 2.0f);
            tree.getParameter (ParamIDs::clarityOn)->setValueNotifyingHost (i % 2 == 0 ? 0.0f : 1.0f);
            std::this_thread::yield();
        }
        // The end state: FET at 0.25, bypassed, CLEAN, TILT, SAFE.
        tree.getParameter (ParamIDs::fetMix)->setValueNotifyingHost (0.25f);
        tree.getParameter (ParamIDs::bypassOn)->setValueNotifyingHost (1.0f);
        tree.getParameter (ParamIDs::cleanMode)->setValueNotifyingHost (1.0f);
        tree.getParameter (ParamIDs::clarityOn)->setValueNotifyingHost (0.0f);
        done = true;
    });

    pumpMessagesUntil ([&] { return done.load(); }, 20000);
    host.join();

    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        return e.fetMixKnob.getValue() == 25.0 && e.cleanModeButton.getButtonText() == "CLEAN"
               && e.clarityButton.getButtonText() == "TILT" && e.bypassButton.getToggleState()
               && e.bypassOverlay.isVisible() && ! e.bypassOverlay.isTimerRunning()
               && e.mode2BackgroundOverlay.getOpacity() == 1.0f;
    }, 2000));
    EXPECT_FLOAT_EQ (e.bypassOverlay.getAlpha(), 0.8f);
    EXPECT_FLOAT_EQ (e.mode1BackgroundOverlay.getOpacity(), 0.0f);
    EXPECT_FALSE (e.clarityButton.getToggleState());
}

//==============================================================================
// Later bypass changes fade the overlay; a change and its undo within one message-loop turn
// leave it as it was.
TEST (EditorBypass, HostChangesFadeTheOverlayInAndOut)
{
    EditorFixture fixture;
    auto& e = fixture.open();
    auto& overlay = e.bypassOverlay;

    setParameterValue (fixture.processor, ParamIDs::bypassOn, 1.0f);
    e.handleUpdateNowIfNeeded();
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (overlay.isTimerRunning()) << "faded in, not shown at once";
    EXPECT_LT (overlay.getAlpha(), 0.8f);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! overlay.isTimerRunning(); }, 3000));
    EXPECT_FLOAT_EQ (overlay.getAlpha(), 0.8f);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (e.bypassButton.getToggleState());

    setParameterValue (fixture.processor, ParamIDs::bypassOn, 0.0f);
    e.handleUpdateNowIfNeeded();
    EXPECT_TRUE (overlay.isTimerRunning()) << "faded out, not hidden at once";
    EXPECT_GT (overlay.getAlpha(), 0.0f);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! overlay.isVisible(); }, 3000));
    EXPECT_FLOAT_EQ (overlay.getAlpha(), 0.0f);
    EXPECT_FALSE (e.bypassButton.getToggleState());
}

TEST (EditorBypass, OnAndOffWithinOneTurnChangesNothing)
{
    for (const auto startBypassed : { false, true })
    {
        SCOPED_TRACE (startBypassed ? "bypassed" : "running");
        EditorFixture fixture;
        setParameterValue (fixture.processor, ParamIDs::bypassOn, startBypassed ? 1.0f : 0.0f);
        auto& e = fixture.open();
        auto& overlay = e.bypassOverlay;

        setParameterValue (fixture.processor, ParamIDs::bypassOn, startBypassed ? 0.0f : 1.0f);
        setParameterValue (fixture.processor, ParamIDs::bypassOn, startBypassed ? 1.0f : 0.0f);
        EditorFixture::pump (200);

        EXPECT_EQ (overlay.isVisible(), startBypassed);
        EXPECT_FALSE (overlay.isTimerRunning());
        EXPECT_FLOAT_EQ (overlay.getAlpha(), startBypassed ? 0.8f : 0.0f);
    }
}

TEST (EditorBypassInWindow, BypClickSwitchesTheParameterInOneGestureAndFadesTheOverlay)
{
    EditorFixture fixture;
    auto& e = fixture.open (true);
    GestureRecorder gestures (fixture.processor);

    fixture.clickInWindow (e.bypassButton);
    EXPECT_GT (realValue (fixture.processor, ParamIDs::bypassOn), 0.5f);
    EXPECT_EQ (gestures.begins[kBypassOn], 1);
    EXPECT_EQ (gestures.ends[kBypassOn], 1);
    EXPECT_EQ (e.buttonFlashOverlay.getBounds(), e.bypassButton.getBounds()) << "the click is flashed";

    ASSERT_TRUE (pumpMessagesUntil ([&] { return e.bypassOverlay.isVisible() && ! e.bypassOverlay.isTimerRunning(); }, 3000));
    EXPECT_FLOAT_EQ (e.bypassOverlay.getAlpha(), 0.8f);

    // The overlay dims the knobs and the meter, never the top bar or the flash.
    auto index = [&e] (juce::Component& c) { return e.getIndexOfChildComponent (&c); };
    EXPECT_GT (index (e.bypassOverlay), index (e.levelMeter));
    EXPECT_GT (index (e.bypassOverlay), index (e.fetMixKnob));
    EXPECT_LT (index (e.bypassOverlay), index (e.bypassButton));
    EXPECT_LT (index (e.bypassOverlay), index (e.buttonFlashOverlay));

    // And it lets clicks through to the knobs.
    setParameterValue (fixture.processor, ParamIDs::fetMix, 40.0f);
    fixture.window->click (fixture.centreInWindow (e.fetMixKnob),
                           juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_FLOAT_EQ (realValue (fixture.processor, ParamIDs::fetMix), 0.0f);
}

//==============================================================================
// A change of the clarity switch alone still re-applies the z-order. The listener is called as
// the parameter calls it from a host thread (the attachment's own echo, which flashes the
// button, is left out).
TEST (EditorRouting, SwitchChangeRefreshesTheZOrder)
{
    EditorFixture fixture;
    auto& e = fixture.open();
    auto& clarity = parameter (fixture.processor, ParamIDs::clarityOn);

    disturbZOrder (e);
    ASSERT_FALSE (zOrderIsInPlace (e));
    clarity.setValue (0.0f);
    e.parameterChanged (ParamIDs::clarityOn, 0.0f);
    ASSERT_FALSE (zOrderIsInPlace (e)) << "nothing before the asynchronous update";
    e.handleUpdateNowIfNeeded();
    EXPECT_TRUE (zOrderIsInPlace (e));
    EXPECT_EQ (e.clarityButton.getButtonText(), "TILT");

    // A parameter the window does not listen to triggers nothing.
    disturbZOrder (e);
    e.parameterChanged (ParamIDs::depthGain, 4.0f);
    EditorFixture::pump (100);
    EXPECT_FALSE (zOrderIsInPlace (e));
}

// The processor's broadcasts: a new preset revision refreshes the display, a new feature
// revision the layers; a broadcast with neither does nothing.
TEST (EditorRouting, ChangeBroadcastsActOnlyOnNewRevisions)
{
    EditorFixture fixture;
    auto& e = fixture.open();
    auto& processor = fixture.processor;
    EditorFixture::pump (100); // broadcasts caused by opening the window change nothing

    disturbZOrder (e);
    processor.requestChangeBroadcast();
    EditorFixture::pump (100);
    EXPECT_FALSE (zOrderIsInPlace (e)) << "no new revision: nothing to do";

    processor.bumpFeatureRevision();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return zOrderIsInPlace (e); }, 3000));

    // A new preset in the live slot (as a host state load or a preset load brings) is shown.
    disturbZOrder (e);
    processor.getStateSlots().setActivePresetId ("Factory/Crunchy");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return e.presetDisplayButton.getProperties()["presetName"].toString() == "Crunchy"; }, 3000));
    EXPECT_TRUE (zOrderIsInPlace (e));
}

// After a host state load the A/B buttons show the live slot the state brought.
TEST (EditorRouting, HostStateLoadIsFollowedByTheSlotButtons)
{
    juce::MemoryBlock state;
    {
        MorvVeltraneAudioProcessor other;
        other.getStateSlots().switchToStateB();
        other.getStateInformation (state);
    }

    EditorFixture fixture;
    auto& e = fixture.open();
    ASSERT_TRUE (e.stateAButton.selected);

    fixture.processor.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return e.stateBButton.selected; }, 3000));
    EXPECT_FALSE (e.stateAButton.selected);
}

//==============================================================================
// The auto-gain read-out in the V3 panel is refreshed five times a second, only while the panel
// is visible.
TEST (EditorTimer, AutoGainTextFollowsOnlyWhileTheV3PanelIsVisible)
{
    EditorFixture fixture;
    auto& e = fixture.open();
    auto& label = e.autoGainDebugLabel;
    const auto processorText = fixture.processor.getAutoGainDebugText();
    ASSERT_TRUE (processorText.isNotEmpty());

    EditorFixture::pump (450);
    EXPECT_TRUE (label.getText().isEmpty()) << "hidden panel: no refresh";

    e.handleCommandMessage (EditorCommands::toggleV3Panel);
    ASSERT_TRUE (e.v3Panel.isVisible());
    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return label.getText() == processorText; }, 3000));
    EXPECT_LE (juce::Time::getMillisecondCounter() - start, 500u);

    // A stale text is replaced within a tick while the panel shows...
    label.setText ("stale", juce::dontSendNotification);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return label.getText() == processorText; }, 3000));

    // ...and kept once the panel is hidden.
    e.handleCommandMessage (EditorCommands::toggleV3Panel);
    ASSERT_FALSE (e.v3Panel.isVisible());
    label.setText ("stale", juce::dontSendNotification);
    EditorFixture::pump (450);
    EXPECT_EQ (label.getText(), "stale");
}
