// The keyboard shortcuts, pressed in a real window: the keys travel from the focused component
// up through its parents, as they do in a host.

#include "editor/AbCompareTestSupport.h"
#include "editor/ModeButtons.h"

using namespace veltrane::test;

namespace
{
// Builds a letter key press. The key code is always the upper-case letter, so 'a', 'A' and Shift+A
// share one code and differ only in the text character and the Shift flag. For example, letter
// ('b') gives code 'B' with text 'b', and letter ('B', true) gives code 'B' with Shift and text
// 'B'.
juce::KeyPress letter (char c, bool shift = false)
{
    const auto upper = (juce::juce_wchar) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) c);
    // With Shift the text character is upper case. Without Shift it is the character as passed, so
    // letter ('C') stands for a capital typed without Shift.
    return juce::KeyPress ((int) upper, shift ? juce::ModifierKeys::shiftModifier : 0, shift ? upper : (juce::juce_wchar) c);
}

juce::KeyPress arrow (int keyCode, bool shift)
{
    // Arrow keys carry no text character, only the key code and the optional Shift.
    return juce::KeyPress (keyCode, shift ? juce::ModifierKeys::shiftModifier : 0, 0);
}

// A processor and its editor in a real window, the editor holding the keyboard focus as after
// the user has clicked into it.
struct ShortcutFixture : EditorFixture
{
    // Bound in the initialiser list from open (true), so the constructor body can already use it.
    MorvVeltraneAudioProcessorEditor& editorInWindow;

    // Setup order matters. The processor is prepared first, a click puts the focus into the
    // editor, and queued messages are pumped. The record of keys that reached the window is
    // cleared last, so press() counts only the test's own keys.
    ShortcutFixture() : editorInWindow (open (true))
    {
        processor.prepareToPlay (48000.0, 256);
        // Same point as the later clicks that take the focus back into the editor after a menu or
        // dialog has closed.
        window->click ({ 700.0f, 590.0f });
        EXPECT_TRUE (editorInWindow.hasKeyboardFocus (true));
        pump (20);
        window->keysReceived.clear();
    }

    // True when the key was used by someone on its way (the editor, or a field, or a dialog).
    bool press (const juce::KeyPress& key)
    {
        // window->keysReceived collects the keys that reached the test window unused. If the count
        // is unchanged after the press, something along the way consumed the key. For example, 'x'
        // reaches the window, the count grows by one, and press() returns false.
        const auto before = window->keysReceived.size();
        window->peer().handleKeyPress (key);
        return window->keysReceived.size() == before;
    }

    // The parameter is read as a float, so anything above one half counts as on.
    bool bypassOn() { return parameterValue (processor, ParamIDs::bypassOn) > 0.5f; }
};

// Counts the change gestures the host is told about.
struct GestureCounter : juce::AudioProcessorListener
{
    // The bypass test expects these two counters to move in step: one begin and one end per key
    // press.
    int begun = 0, ended = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
};

// Every shortcut key, and a way to see whether it did anything: a snapshot of what the
// shortcuts can change.
const juce::KeyPress allShortcutKeys[] = { letter ('i'), letter ('a'), letter ('b'), letter ('c'), letter ('p'),
                                           letter ('m'), letter ('g'), arrow (juce::KeyPress::rightKey, true),
                                           arrow (juce::KeyPress::leftKey, true) };

// Holds everything a shortcut can change: all parameter values, the live slot, the live preset id,
// slot B's preset id (index 1), both panels' visibility, and whether a preset menu box exists. Two
// equal snapshots show that a key changed nothing.
struct EditorSnapshot
{
    std::map<juce::String, float> values;
    bool aLive;
    juce::String presetId;
    juce::String slotBPreset;
    bool extraOpen, v3Open, presetMenuOpen;

    // The aggregate is filled in the order of the fields above.
    static EditorSnapshot of (ShortcutFixture& f)
    {
        auto& e = f.editorInWindow;
        auto& slots = f.processor.getStateSlots();
        return { parameterValues (f.processor), slots.isStateA(), slots.getLiveSlotInfo().presetId, slots.getSlotPresetId (1),
                 e.extraControlsPanel.isVisible(), e.v3Panel.isVisible(), e.getPresetMenu().getBox() != nullptr };
    }

    // Each failing comparison carries the key's description, so the report names the key that
    // acted.
    void expectSame (const EditorSnapshot& other, const juce::String& key) const
    {
        EXPECT_EQ (values, other.values) << key;
        EXPECT_EQ (aLive, other.aLive) << key;
        EXPECT_EQ (presetId, other.presetId) << key;
        EXPECT_EQ (slotBPreset, other.slotBPreset) << key;
        EXPECT_EQ (extraOpen, other.extraOpen) << key;
        EXPECT_EQ (v3Open, other.v3Open) << key;
        EXPECT_EQ (presetMenuOpen, other.presetMenuOpen) << key;
    }
};
} // namespace

//==============================================================================
TEST (KeyboardShortcuts, ASwitchesSlotsInEitherCaseAndWithShiftWithoutAFlash)
{
    ShortcutFixture f;
    auto& editor = f.editorInWindow;
    auto& slots = f.processor.getStateSlots();

    // B gets a preset of its own, so the display shows which slot is live.
    editor.getAbCompare().selectSlot (1);
    const auto presetB = someFactoryPresetOtherThanDefault (f.processor);
    ASSERT_TRUE (editor.getPresetBar().loadPresetById (presetB));
    editor.getAbCompare().selectSlot (0);
    // Waits until the flash from the setup clicks has faded, so the per-press check below cannot
    // be fooled by a flash that is still showing.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! editor.buttonFlashOverlay.isVisible(); }, 2000));

    struct Case
    {
        const char* name;
        juce::KeyPress key;
    };
    // Each press must toggle the slot, so the live slot alternates A→B→A→B. The tooltip alternates
    // too: "Factory/Default" while A is live, presetB while B is live. The A (Caps Lock) case is a
    // capital letter sent without the Shift flag.
    const Case cases[] = { { "a", letter ('a') }, { "A (Caps Lock)", juce::KeyPress ('A', 0, 'A') },
                           { "Shift+A", letter ('a', true) }, { "a again", letter ('a') } };
    for (const auto& c : cases)
    {
        // Read before the press so the toggle can be checked whichever slot starts live.
        const auto wasA = slots.isStateA();
        EXPECT_TRUE (f.press (c.key)) << c.name;
        EXPECT_NE (slots.isStateA(), wasA) << c.name;
        EXPECT_EQ (editor.stateAButton.selected, slots.isStateA()) << c.name;
        EXPECT_EQ (editor.stateBButton.selected, ! slots.isStateA()) << c.name;
        EXPECT_EQ (editor.presetDisplayButton.getTooltip(), slots.isStateA() ? juce::String ("Factory/Default") : presetB) << c.name;
        EXPECT_FALSE (editor.buttonFlashOverlay.isVisible()) << c.name << ": the switch key shows no click flash";
    }
}

TEST (KeyboardShortcuts, BTogglesTheBypassAsOneGesturePerPress)
{
    ShortcutFixture f;
    auto& editor = f.editorInWindow;
    // Registered before the first press so both counters start from zero for this test.
    GestureCounter gestures;
    f.processor.addListener (&gestures);

    EXPECT_FALSE (f.bypassOn());
    EXPECT_TRUE (f.press (letter ('b')));
    EXPECT_TRUE (f.bypassOn());
    EXPECT_TRUE (editor.bypassButton.getToggleState());
    // The dimming overlay becomes visible asynchronously, hence the pump.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.bypassOverlay.isVisible(); }, 2000)) << "the window dims";
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);

    // Shift+B toggles as well, and the second press adds exactly one more begin/end pair.
    EXPECT_TRUE (f.press (letter ('B', true)));
    EXPECT_FALSE (f.bypassOn());
    EXPECT_FALSE (editor.bypassButton.getToggleState());
    EXPECT_EQ (gestures.begun, 2);
    EXPECT_EQ (gestures.ended, 2);
    // gestures is declared after f and destroyed before it, so it is removed while the processor
    // is still alive.
    f.processor.removeListener (&gestures);
}

TEST (KeyboardShortcuts, CCopiesTheLiveSlotToTheOtherAndFlashesItRedTwice)
{
    ShortcutFixture f;
    auto& editor = f.editorInWindow;
    auto& slots = f.processor.getStateSlots();

    // A non-default preset plus a changed output gain makes slot A's state distinct and dirty
    // before copying.
    ASSERT_TRUE (editor.getPresetBar().loadPresetById (someFactoryPresetOtherThanDefault (f.processor)));
    setParameterValue (f.processor, ParamIDs::outputGain, -4.0f);
    const auto aValues = trackedValues (f.processor);
    const auto display = editor.presetDisplayButton.getButtonText();

    // Each press copies A into B. Afterwards B has A's preset id and is marked dirty, A's own
    // values and display text are unchanged, and the red double flash shows over slot button index
    // 1.
    for (int press = 0; press < 2; ++press) // the second copy gives the same state
    {
        EXPECT_TRUE (f.press (letter ('c')));
        EXPECT_EQ (slots.getSlotPresetId (1), slots.getSlotPresetId (0));
        EXPECT_TRUE (slots.isSlotDirty (1));
        EXPECT_EQ (trackedValues (f.processor), aValues);
        EXPECT_EQ (editor.presetDisplayButton.getButtonText(), display);
        expectRedDoubleFlashOver (editor, 1);
    }

    // Switching to B must bring up exactly the values that were copied from A.
    editor.getAbCompare().selectSlot (1);
    EXPECT_EQ (trackedValues (f.processor), aValues);

    // With B live the copy goes the other way.
    setParameterValue (f.processor, ParamIDs::outputGain, 3.0f);
    // 'C' here has upper-case text without Shift. With B live it copies B into A, so the flash
    // moves to index 0 and A later shows B's gain of 3.
    EXPECT_TRUE (f.press (letter ('C')));
    expectRedDoubleFlashOver (editor, 0);
    editor.getAbCompare().selectSlot (0);
    EXPECT_NEAR (parameterValue (f.processor, ParamIDs::outputGain), 3.0f, 0.01f);
}

TEST (KeyboardShortcuts, POpensAndClosesThePresetMenu)
{
    ShortcutFixture f;
    auto& menu = f.editorInWindow.getPresetMenu();

    // From a closed menu, P opens the box and shows it.
    EXPECT_TRUE (f.press (letter ('p')));
    ASSERT_NE (menu.getBox(), nullptr);
    EXPECT_TRUE (menu.getBox()->isShowing());

    // The open menu takes the keys first (it is modal), and they reach the editor through it.
    EXPECT_TRUE (f.press (letter ('P')));
    // P pressed while the menu is open closes it and sets a reopen lock. The box disappears only
    // after messages run.
    EXPECT_TRUE (menu.isPresetMenuReopenLocked());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return menu.getBox() == nullptr; }, 2000));

    // Once the reopening lock has run out, P opens it again. (The virtual display's focus events
    // may hand the focus back to the test window when the menu closes: click into the editor.)
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! menu.isPresetMenuReopenLocked(); }, 2000));
    f.window->click ({ 700.0f, 590.0f });
    EXPECT_TRUE (f.press (letter ('p')));
    EXPECT_NE (menu.getBox(), nullptr);
}

TEST (KeyboardShortcuts, MCyclesTheCleanMode)
{
    ShortcutFixture f;
    auto& tree = f.processor.getValueTreeState();
    // Starts at index 0, so three presses walk 1, 2 and back to 0, with the button text following
    // each index.
    ASSERT_EQ (getChoiceParameterIndex (tree, ParamIDs::cleanMode), 0);

    for (const auto& expected : { std::make_pair (1, "VELTTER"), std::make_pair (2, "CLEAN"), std::make_pair (0, "VELT") })
    {
        EXPECT_TRUE (f.press (letter ('m')));
        EXPECT_EQ (getChoiceParameterIndex (tree, ParamIDs::cleanMode), expected.first);
        EXPECT_EQ (f.editorInWindow.cleanModeButton.getButtonText(), expected.second);
    }
}

TEST (KeyboardShortcuts, IAndGShareThePanelPlace)
{
    ShortcutFixture f;
    auto& editor = f.editorInWindow;

    EXPECT_TRUE (f.press (letter ('i')));
    EXPECT_TRUE (editor.extraControlsPanel.isVisible());
    EXPECT_EQ (editor.extraPanelButton.getButtonText(), "-");
    expectWhiteFlashOver (editor, editor.extraPanelButton, 0.4f);

    // G shows the v3 panel in the same place. It hides the extra controls and resets their button
    // to "+" and untoggled, so only one panel is open at a time.
    EXPECT_TRUE (f.press (letter ('g')));
    EXPECT_TRUE (editor.v3Panel.isVisible());
    EXPECT_FALSE (editor.extraControlsPanel.isVisible());
    EXPECT_EQ (editor.extraPanelButton.getButtonText(), "+");
    EXPECT_FALSE (editor.extraPanelButton.getToggleState());

    EXPECT_TRUE (f.press (letter ('I')));
    EXPECT_TRUE (editor.extraControlsPanel.isVisible());
    EXPECT_FALSE (editor.v3Panel.isVisible());

    EXPECT_TRUE (f.press (letter ('i')));
    EXPECT_FALSE (editor.extraControlsPanel.isVisible());
    EXPECT_TRUE (f.press (letter ('G')));
    EXPECT_TRUE (editor.v3Panel.isVisible());
    EXPECT_TRUE (f.press (letter ('g')));
    EXPECT_FALSE (editor.v3Panel.isVisible());
}

TEST (KeyboardShortcuts, ShiftArrowsStepPresetsLikeTheButtonsAndPlainArrowsPassOn)
{
    ShortcutFixture f;
    auto& editor = f.editorInWindow;
    const auto first = f.processor.getStateSlots().getLiveSlotInfo().presetId;

    // Plain arrows must return false, reaching the window so a host can use them, and leave the
    // preset unchanged.
    EXPECT_FALSE (f.press (arrow (juce::KeyPress::rightKey, false)));
    EXPECT_FALSE (f.press (arrow (juce::KeyPress::leftKey, false)));
    EXPECT_EQ (f.processor.getStateSlots().getLiveSlotInfo().presetId, first);

    // Shift+Right steps to the next preset, shows its id in the tooltip, and flashes the ">"
    // button. Shift+Left returns to the first preset with the "<" flash.
    EXPECT_TRUE (f.press (arrow (juce::KeyPress::rightKey, true)));
    const auto next = f.processor.getStateSlots().getLiveSlotInfo().presetId;
    EXPECT_NE (next, first);
    EXPECT_EQ (editor.presetDisplayButton.getTooltip(), next);
    expectWhiteFlashOver (editor, editor.nextPresetButton, 0.4f);

    EXPECT_TRUE (f.press (arrow (juce::KeyPress::leftKey, true)));
    EXPECT_EQ (f.processor.getStateSlots().getLiveSlotInfo().presetId, first);
    expectWhiteFlashOver (editor, editor.prevPresetButton, 0.4f);

    // ">" clicked goes where Shift+Right went.
    f.clickInWindow (editor.nextPresetButton);
    EXPECT_EQ (f.processor.getStateSlots().getLiveSlotInfo().presetId, next);
}

//==============================================================================
// The guards: with shortcuts off, while typing into a field, while a dialog is open.
TEST (KeyboardShortcutsGuards, SwitchedOffEveryKeyIsIgnoredAndPassedOn)
{
    ShortcutFixture f;
    // The setting lives on the processor, so the editor must read it on every key.
    f.processor.setUiShortcutsEnabled (false);
    const auto before = EditorSnapshot::of (f);

    for (const auto& key : allShortcutKeys)
    {
        EXPECT_FALSE (f.press (key)) << key.getTextDescription();
        EditorSnapshot::of (f).expectSame (before, key.getTextDescription());
    }
    // All nine keys reached the window, so none was consumed silently.
    EXPECT_EQ (f.window->keysReceived.size(), std::size (allShortcutKeys));

    // The "+" button and the hit box still work.
    f.clickInWindow (f.editorInWindow.extraPanelButton);
    EXPECT_TRUE (f.editorInWindow.extraControlsPanel.isVisible());
    f.clickInWindow (f.editorInWindow.optionsToggleButton);
    EXPECT_TRUE (f.editorInWindow.optionsPanel.isVisible());

    // Switched on again with the SHORTCUTS button, they act.
    f.clickInWindow (f.editorInWindow.shortcutsButton);
    EXPECT_TRUE (f.processor.getUiShortcutsEnabled());
    EXPECT_TRUE (f.press (letter ('a')));
    EXPECT_FALSE (f.processor.getStateSlots().isStateA());
}

TEST (KeyboardShortcutsGuards, TypingIntoAKnobsValueFieldRunsNoShortcut)
{
    ShortcutFixture f;
    auto& knob = f.editorInWindow.inputGainKnob;
    // A double-click opens the knob's inline value editor. The field must hold the focus before
    // typing starts.
    f.window->doubleClick (f.centreInWindow (knob));
    ASSERT_TRUE (knob.isInlineEditActive());
    auto* field = knob.getInlineEditLabel() != nullptr ? knob.getInlineEditLabel()->getCurrentTextEditor() : nullptr;
    ASSERT_NE (field, nullptr);
    ASSERT_TRUE (field->hasKeyboardFocus (false));
    EXPECT_TRUE (isTextEditorFocused());
    // Cleared so the final text is exactly the typed letters.
    field->setText ({}, false);

    // Taken after the field opened, so only changes made by the typed keys count.
    const auto before = EditorSnapshot::of (f);
    for (const char c : { 'a', 'b', 'p', 'g', 'i', 'm', 'c' })
        EXPECT_TRUE (f.press (letter (c)));
    EXPECT_TRUE (f.press (arrow (juce::KeyPress::leftKey, true)));
    EditorSnapshot::of (f).expectSame (before, "while the field has the focus");
    // The letters arrive in order and unaltered, so none was swallowed as a shortcut.
    EXPECT_EQ (field->getText(), "abpgimc");
}

TEST (KeyboardShortcutsGuards, TypingAPresetNameRunsNoShortcut)
{
    ShortcutFixture f;
    juce::String typed;
    f.editorInWindow.getDialogs().showPresetNameDialog ("Save Preset", "Name", "Init",
                                                        [&] (int result, const juce::String& text) { typed = result == 1 ? text : "cancelled"; });
    const auto before = EditorSnapshot::of (f);
    EXPECT_TRUE (isTextEditorFocused());

    for (const char c : { 'a', 'b', 'p' })
        EXPECT_TRUE (f.press (letter (c)));
    EditorSnapshot::of (f).expectSame (before, "while the name field has the focus");

    EXPECT_TRUE (f.press (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return typed.isNotEmpty(); }, 2000));
    // "abp" rather than "Init…" shows that the typed letters replaced the initial name.
    EXPECT_EQ (typed, "abp");
    EXPECT_FALSE (isTextEditorFocused());
}

// A confirmation dialog has the focus but no text field: the letters reach the editor's key
// listener. They must not act behind the question (a P, arrows or A there changed which preset a
// pending delete was about).
TEST (KeyboardShortcutsGuards, NoShortcutActsWhileAConfirmationIsOpen)
{
    ShortcutFixture f;
    int result = -1;
    f.editorInWindow.getDialogs().showConfirmDialog ("Delete Preset", "Delete it?", "Delete", "Cancel",
                                                     [&] (int r) { result = r; });
    ASSERT_EQ (f.editorInWindow.getDialogs().getOpenDialogCount(), 1);
    const auto before = EditorSnapshot::of (f);

    // Unlike the text fields, the dialog does not consume the letters: each returns false and
    // passes on, and nothing changes.
    for (const auto& key : allShortcutKeys)
    {
        EXPECT_FALSE (f.press (key)) << key.getTextDescription();
        EditorSnapshot::of (f).expectSame (before, key.getTextDescription());
    }
    // Neither the dialog count nor the callback result moves while the shortcut keys are pressed.
    EXPECT_EQ (f.editorInWindow.getDialogs().getOpenDialogCount(), 1);
    EXPECT_EQ (result, -1);

    // The dialog's own keys still work, and once it is closed the shortcuts are back.
    EXPECT_TRUE (f.press (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return f.editorInWindow.getDialogs().getOpenDialogCount() == 0; }, 2000));
    EXPECT_EQ (result, 0);
    // The focus is taken back into the editor before checking that the shortcuts act again.
    f.window->click ({ 700.0f, 590.0f });
    EXPECT_TRUE (f.press (letter ('a')));
    EXPECT_FALSE (f.processor.getStateSlots().isStateA());
}

//==============================================================================
// A project reload while the window is open: the A/B buttons and SHORTCUTS show what the host
// state says.
TEST (KeyboardShortcutsHostState, HostStateLoadUpdatesTheSlotButtonsAndShortcuts)
{
    ShortcutFixture f;
    auto& editor = f.editorInWindow;

    // Builds a host state chunk from a separate processor with the chosen live slot and shortcut
    // setting, as a saved project would hold it.
    auto chunkOf = [] (bool aLive, bool shortcutsOn)
    {
        MorvVeltraneAudioProcessor other;
        if (! aLive)
            other.getStateSlots().switchToStateB();
        other.setUiShortcutsEnabled (shortcutsOn);
        juce::MemoryBlock chunk;
        other.getStateInformation (chunk);
        return chunk;
    };

    const auto bLiveShortcutsOff = chunkOf (false, false);
    f.processor.setStateInformation (bLiveShortcutsOff.getData(), (int) bLiveShortcutsOff.getSize());
    // The editor picks up the loaded state asynchronously, hence the pump before checking the
    // buttons.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.stateBButton.selected; }, 2000));
    EXPECT_FALSE (editor.stateAButton.selected);
    EXPECT_FALSE (editor.shortcutsButton.getToggleState());
    // The off state also sets the button's fill colour and the hover colour stored in its
    // properties to the values given here.
    EXPECT_EQ (editor.shortcutsButton.customFill, juce::Colour (0xff2d2d2d));
    EXPECT_EQ ((int) editor.shortcutsButton.getProperties()["hoverARGB"], (int) 0xff4c4c4c);

    // The keys obey the loaded setting.
    EXPECT_FALSE (f.press (letter ('a')));
    EXPECT_FALSE (f.processor.getStateSlots().isStateA());

    const auto aLiveShortcutsOn = chunkOf (true, true);
    f.processor.setStateInformation (aLiveShortcutsOn.getData(), (int) aLiveShortcutsOn.getSize());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.stateAButton.selected; }, 2000));
    EXPECT_FALSE (editor.stateBButton.selected);
    EXPECT_TRUE (editor.shortcutsButton.getToggleState());
    // With shortcuts on, the fill changes, and 'a' switches to B with the B button following.
    EXPECT_EQ (editor.shortcutsButton.customFill, juce::Colour (0xffd368ac));
    EXPECT_TRUE (f.press (letter ('a')));
    EXPECT_FALSE (f.processor.getStateSlots().isStateA());
    EXPECT_TRUE (editor.stateBButton.selected);
}

TEST (KeyboardShortcuts, OtherKeysAndCommandIdsAreNotTheEditors)
{
    ShortcutFixture f;
    const auto before = EditorSnapshot::of (f);
    // A letter that is no shortcut, a shifted letter that is no shortcut, Shift+Up and Space must
    // all pass on. The count of 4 confirms that each reached the window.
    for (const auto& key : { letter ('x'), letter ('z', true), arrow (juce::KeyPress::upKey, true),
                             juce::KeyPress (juce::KeyPress::spaceKey, 0, ' ') })
        EXPECT_FALSE (f.press (key)) << key.getTextDescription();
    EXPECT_EQ (f.window->keysReceived.size(), 4u);

    // None of these ids is handled as a command. Sending each as a command message must leave the
    // snapshot unchanged as well.
    for (const int id : { 0xA5C5, 0xA5C9, 0xA5CF, 0 })
    {
        EXPECT_FALSE (f.editorInWindow.getKeyboardShortcuts().handleCommand (id)) << id;
        f.editorInWindow.handleCommandMessage (id);
    }
    EditorSnapshot::of (f).expectSame (before, "other keys");
}
