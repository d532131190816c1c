// The A and B buttons, the state menu beside them and the process-wide state clipboard.

#include "editor/AbCompareTestSupport.h"
#include "editor/StateClipboard.h"
#include "processor/state/StateSlot.h"

#include <atomic>
#include <thread>

using namespace veltrane::test;

namespace
{
// Flags for the right mouse button; passed with a click, they make the window see a right-click.
const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

void rightClick (EditorFixture& fixture, juce::Component& component)
{
    // The click goes to the component's centre in window coordinates, so it passes through the
    // window's own hit-testing rather than reaching the component directly.
    fixture.window->click (fixture.centreInWindow (component), rightButton);
}

// Loads a factory preset into the live slot and moves the input gain away from it, so that the
// slot is dirty and differs from the defaults.
void makeLiveSlotDirty (EditorFixture& fixture, float inputGainDb)
{
    // A failed ASSERT here returns only from this helper; the calling test then goes on.
    ASSERT_TRUE (fixture.editor->getPresetBar().loadPresetById (someFactoryPresetOtherThanDefault (fixture.processor)));
    setParameterValue (fixture.processor, ParamIDs::inputGain, inputGainDb);
    ASSERT_TRUE (fixture.processor.getStateSlots().isSlotDirty (fixture.processor.getStateSlots().isStateA() ? 0 : 1));
}

std::vector<float> slotBaseline (MorvVeltraneAudioProcessor& processor, int slot)
{
    std::vector<float> baseline;
    processor.getStateSlots().getSlotBaseline (slot, baseline);
    return baseline;
}

void setClipboard (const juce::MemoryBlock& data)
{
    auto& clipboard = getStateClipboard();
    // The lock is held for both writes, so anyone taking the same lock sees the data and the
    // preset id change together.
    const juce::ScopedLock lock (clipboard.lock);
    copyBlob (clipboard.stateData, data); // (JUCE's own assignment copies from a null pointer when empty)
    clipboard.presetId = "Factory/Default";
}

juce::MemoryBlock binaryXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    // The text must parse, as the result is dereferenced; copyXmlToBinary then stores it in JUCE's
    // binary XML format.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}
} // namespace

//==============================================================================
TEST (AbButtons, ClickMakesThatSlotLiveAndSelectsOnlyItsButton)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    // Preparing gives the inactive slot stored settings (see
    // FailedCopyShowsNoFlashAndChangesNothing), so B has a state to load when it is clicked.
    fixture.processor.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (editor.stateAButton.selected);
    EXPECT_FALSE (editor.stateBButton.selected);

    // B gets its own sound and preset; A keeps the default.
    fixture.clickInWindow (editor.stateBButton);
    ASSERT_FALSE (fixture.processor.getStateSlots().isStateA());
    const auto presetB = someFactoryPresetOtherThanDefault (fixture.processor);
    ASSERT_TRUE (editor.getPresetBar().loadPresetById (presetB));
    setParameterValue (fixture.processor, ParamIDs::tubeMix, 37.0f);

    struct Step
    {
        BarButton* button;
        bool aLive;
        juce::String shownPreset;
    };
    // Clicking A a second time checks that a click on the live slot changes nothing; the last step
    // returns to B, whose preset must still be presetB after A was live in between.
    for (const auto& step : { Step { &editor.stateAButton, true, "Factory/Default" },
                              Step { &editor.stateAButton, true, "Factory/Default" }, // already live
                              Step { &editor.stateBButton, false, presetB } })
    {
        fixture.clickInWindow (*step.button);
        EXPECT_EQ (fixture.processor.getStateSlots().isStateA(), step.aLive);
        EXPECT_EQ (editor.stateAButton.selected, step.aLive);
        EXPECT_EQ (editor.stateBButton.selected, ! step.aLive);
        EXPECT_EQ (editor.presetDisplayButton.getTooltip(), step.shownPreset);
        expectWhiteFlashOver (editor, *step.button, 0.4f);
    }
    // The tube mix set while B was live comes back with B, so the switches stored and restored B's
    // values.
    EXPECT_NEAR (parameterValue (fixture.processor, ParamIDs::tubeMix), 37.0f, 0.01f);
}

//==============================================================================
TEST (StateMenu, RightClickOpensTheMenuOfThatButton)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);

    struct Case
    {
        int slot;
        const char* firstItem;
        int cardX;
    };
    // cardX is the expected left edge of the menu card for each button; the checks below tie it to
    // that button's centre.
    for (const auto& c : { Case { 0, "Copy A to B", 465 }, Case { 1, "Copy B to A", 499 } })
    {
        auto& button = slotButton (editor, c.slot);
        rightClick (fixture, button);
        auto* box = editor.getAbCompare().getBox();
        ASSERT_NE (box, nullptr);
        EXPECT_TRUE (box->isShowing());
        EXPECT_EQ (fixture.processor.getStateSlots().isStateA(), true) << "a right-click never switches";

        // Four 32-pixel items stacked over the whole 160 x 128 card; only the outer corners are round.
        const auto items = stateMenuItems (box);
        ASSERT_EQ (items.size(), 4u);
        const juce::StringArray texts { c.firstItem, "Copy state", "Paste state", "Reset to default" };
        // Corners per item in the order top-left, top-right, bottom-left, bottom-right: the first
        // item rounds its top, the last its bottom.
        const bool corners[4][4] = { { true, true, false, false }, { false, false, false, false },
                                     { false, false, false, false }, { false, false, true, true } };
        for (int i = 0; i < 4; ++i)
        {
            auto& item = *items[(size_t) i];
            EXPECT_EQ (item.getButtonText(), texts[i]);
            EXPECT_EQ (item.getBounds(), juce::Rectangle<int> (0, 32 * i, 160, 32));
            EXPECT_EQ (item.roundTopLeft, corners[i][0]) << i;
            EXPECT_EQ (item.roundTopRight, corners[i][1]) << i;
            EXPECT_EQ (item.roundBottomLeft, corners[i][2]) << i;
            EXPECT_EQ (item.roundBottomRight, corners[i][3]) << i;
            EXPECT_FLOAT_EQ (item.cornerRadius, 12.0f);
            EXPECT_EQ (item.textInset, 16);
            EXPECT_TRUE (item.brightText);
        }

        // The card hangs 4 px below the A/B pair, centred under its button, and covers neither
        // button; it is still there once the fade-in has ended.
        const auto cardInEditor = [&]
        {
            auto* card = box->getChildComponent (0);
            return editor.getLocalArea (card, card->getLocalBounds());
        };
        // 53 is the buttons' bottom plus 4; 128 is the four 32-pixel items.
        const juce::Rectangle<int> expectedCard (c.cardX, 53, 160, 128);
        EXPECT_EQ (cardInEditor(), expectedCard) << cardInEditor().toString();
        EXPECT_EQ (expectedCard.getCentreX(), button.getBounds().getCentreX());
        EXPECT_EQ (expectedCard.getY(), button.getBottom() + 4);
        // The position is checked again after the fade, so a card that shifts while fading in
        // still fails.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return box->getAlpha() >= 1.0f; }));
        EXPECT_EQ (cardInEditor(), expectedCard) << cardInEditor().toString();
        for (auto* slotButtonInBar : { &editor.stateAButton, &editor.stateBButton })
            EXPECT_FALSE (cardInEditor().intersects (slotButtonInBar->getBounds()));

        // Escape closes it again (with the mouse away from the button, or JUCE takes the key
        // for the tail of the click that opened it); nothing else is open.
        fixture.window->move ({ 300.0f, 580.0f });
        fixture.window->peer().handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        // The box is removed later on the message loop, so messages are pumped until getBox
        // reports none.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.getAbCompare().getBox() == nullptr; }, 2000));
    }
    EXPECT_EQ (countCallOutBoxes (editor), 0);
}

TEST (StateMenu, OnlyOneMenuAtATime)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    auto& ab = editor.getAbCompare();

    ab.showStateMenu (0, editor.stateAButton);
    // The SafePointer turns null once the box is deleted, so the test can watch the first box go
    // without holding a dangling pointer.
    juce::Component::SafePointer<juce::CallOutBox> first (ab.getBox());
    ASSERT_NE (first, nullptr);

    ab.showStateMenu (1, editor.stateBButton);
    auto* second = ab.getBox();
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first.getComponent());

    // The first box may go away only on a later message, so messages are pumped until the
    // SafePointer is null.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return first == nullptr; }, 2000)) << "the first menu stayed";
    EXPECT_EQ (ab.getBox(), second);
    EXPECT_EQ (countCallOutBoxes (editor), 1);
    // The first item names the copy direction, which tells which slot the menu belongs to.
    EXPECT_EQ (stateMenuItems (second).front()->getButtonText(), "Copy B to A");

    // An index out of range is clamped.
    ab.showStateMenu (7, editor.stateBButton);
    EXPECT_EQ (stateMenuItems (ab.getBox()).front()->getButtonText(), "Copy B to A");
    ab.showStateMenu (-2, editor.stateAButton);
    EXPECT_EQ (stateMenuItems (ab.getBox()).front()->getButtonText(), "Copy A to B");
    // Boxes replaced during the quick reopenings are deleted later; once they are, exactly one
    // remains.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return countCallOutBoxes (editor) == 1; }, 2000));
}

TEST (StateMenu, PasteIsEnabledOnlyForAStateOfThisPlugin)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    auto& ab = editor.getAbCompare();

    auto pasteEnabled = [&]
    {
        // The menu is reopened on each call, so the paste item's state reflects the clipboard as
        // it is now.
        ab.showStateMenu (0, editor.stateAButton);
        auto* paste = stateMenuItem (ab.getBox(), "Paste state");
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a lambda that returns a value.
        EXPECT_NE (paste, nullptr);
        return paste != nullptr && paste->isEnabled();
    };

    EXPECT_FALSE (pasteEnabled()) << "empty clipboard";

    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
    };
    // Each blob is rejected for a different reason: binary XML with another root element, bytes
    // that are not binary XML at all, and binary XML of a whole host state rather than one slot's.
    const Case foreign[] = {
        { "another plug-in's tree", binaryXml ("<OtherPluginState><PARAM id=\"inputGain\" value=\"3\"/></OtherPluginState>") },
        { "not binary XML", juce::MemoryBlock ("VeltraneParamsV2 but garbage", 28) },
        { "a whole host chunk", binaryXml ("<VeltraneState isStateA=\"1\"/>") },
    };
    for (const auto& c : foreign)
    {
        setClipboard (c.data);
        EXPECT_FALSE (pasteEnabled()) << c.name;
        // The direct call refuses too, not only the disabled menu item.
        EXPECT_FALSE (ab.pasteStateFromClipboard (0)) << c.name;
    }

    // A copy in this editor, then in another editor of the process.
    EXPECT_TRUE (ab.copyStateToClipboard (0));
    EXPECT_TRUE (pasteEnabled());

    // Emptying the clipboard first means the later enabled item can only come from the other
    // editor's copy.
    setClipboard ({});
    EditorFixture other;
    showOnDesktop (other.open());
    // The check reopens the first editor's menu; the clipboard is shared by the process, so the
    // copy made in the other editor enables its paste.
    EXPECT_FALSE (pasteEnabled());
    EXPECT_TRUE (other.editor->getAbCompare().copyStateToClipboard (0));
    EXPECT_TRUE (pasteEnabled());
}

//==============================================================================
// Two plug-in instances with their editors in one process: "Copy state" in one, "Paste state" in
// the other, both through the menus.
TEST (StateClipboard, CopyInOneInstancePasteInAnother)
{
    EditorFixture source;
    auto& sourceEditor = source.open (true);
    // The input gain of 4.5 and fetMix of 63 make the copied slot differ from its preset, so the
    // dirty mark and baseline have something to carry.
    makeLiveSlotDirty (source, 4.5f);
    setParameterValue (source.processor, ParamIDs::fetMix, 63.0f);
    const auto sourceValues = trackedValues (source.processor);
    const auto sourcePreset = source.processor.getStateSlots().getSlotPresetId (0);
    const auto sourceBaseline = slotBaseline (source.processor, 0);

    rightClick (source, sourceEditor.stateAButton);
    auto* copy = stateMenuItem (sourceEditor.getAbCompare().getBox(), "Copy state");
    ASSERT_NE (copy, nullptr);
    source.clickInWindow (*copy);
    // The copy flashes white over A, the slot it was copied from.
    expectWhiteFlashOver (sourceEditor, sourceEditor.stateAButton, 0.3f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return sourceEditor.getAbCompare().getBox() == nullptr; }, 2000))
        << "the menu closes after its item";

    {
        auto& clipboard = getStateClipboard();
        const juce::ScopedLock lock (clipboard.lock);
        EXPECT_EQ (clipboard.presetId, sourcePreset);
        EXPECT_TRUE (clipboard.dirty);
        EXPECT_TRUE (clipboard.baselineValid);
        EXPECT_EQ (clipboard.baseline, sourceBaseline);
    }

    // The second instance is bypassed; a paste never changes that.
    EditorFixture target;
    // Bypass is set before the editor exists, so the editor starts from a bypassed processor.
    setParameterValue (target.processor, ParamIDs::bypassOn, 1.0f);
    auto& targetEditor = target.open();
    showOnDesktop (targetEditor);
    // Preparing stores the current settings into slot B; targetBValues keeps them for the
    // comparison further down.
    target.processor.prepareToPlay (44100.0, 128);
    const auto targetBValues = trackedValues (target.processor);

    // Opens the menu by call and presses the item with triggerClick, without the mouse; a failed
    // ASSERT leaves only this lambda.
    auto paste = [&] (int slot)
    {
        targetEditor.getAbCompare().showStateMenu (slot, slotButton (targetEditor, slot));
        auto* item = stateMenuItem (targetEditor.getAbCompare().getBox(), "Paste state");
        ASSERT_NE (item, nullptr);
        ASSERT_TRUE (item->isEnabled());
        item->triggerClick();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return targetEditor.getAbCompare().getBox() == nullptr; }, 2000));
        expectWhiteFlashOver (targetEditor, slotButton (targetEditor, slot), 0.35f);
    };

    // Into the live slot: the sound, the preset name and the dirty mark follow at once.
    paste (0);
    auto& slots = target.processor.getStateSlots();
    EXPECT_EQ (trackedValues (target.processor), sourceValues);
    EXPECT_EQ (parameterValue (target.processor, ParamIDs::bypassOn), 1.0f);
    EXPECT_EQ (slots.getSlotPresetId (0), sourcePreset);
    EXPECT_TRUE (slots.isSlotDirty (0));
    EXPECT_TRUE (slots.isSlotBaselineValid (0));
    EXPECT_EQ (slotBaseline (target.processor, 0), sourceBaseline);
    EXPECT_EQ (targetEditor.presetDisplayButton.getTooltip(), sourcePreset);
    // The preset display marks the pasted state dirty, as it was in the source.
    EXPECT_TRUE ((bool) targetEditor.presetDisplayButton.getProperties()["presetDirty"]);

    // Into the inactive slot: stored only; it sounds once it is switched to.
    setParameterValue (target.processor, ParamIDs::fetMix, 10.0f);
    const auto liveBefore = trackedValues (target.processor);
    paste (1);
    EXPECT_EQ (trackedValues (target.processor), liveBefore);
    EXPECT_EQ (slots.getSlotPresetId (1), sourcePreset);
    EXPECT_TRUE (slots.isSlotDirty (1));
    EXPECT_EQ (slotBaseline (target.processor, 1), sourceBaseline);
    // The live values differ from those at prepare time, so the check after switching to B below
    // tells the pasted state apart from B's old one.
    EXPECT_NE (trackedValues (target.processor), targetBValues);

    targetEditor.getAbCompare().selectSlot (1);
    EXPECT_EQ (trackedValues (target.processor), sourceValues);
    EXPECT_TRUE (slots.isSlotDirty (1));
    EXPECT_EQ (targetEditor.presetDisplayButton.getTooltip(), sourcePreset);
    EXPECT_EQ (parameterValue (target.processor, ParamIDs::bypassOn), 1.0f);
}

TEST (StateClipboard, PastedCleanStateIsCleanAndAnEmptyIdMeansTheDefaultPreset)
{
    EditorFixture source;
    auto& sourceEditor = source.open();
    ASSERT_TRUE (sourceEditor.getPresetBar().loadPresetById (someFactoryPresetOtherThanDefault (source.processor)));
    ASSERT_TRUE (sourceEditor.getAbCompare().copyStateToClipboard (0));
    {
        auto& clipboard = getStateClipboard();
        const juce::ScopedLock lock (clipboard.lock);
        // A preset loaded without changes is copied as clean.
        EXPECT_FALSE (clipboard.dirty);
        // Emptying the preset id under the lock gives a clipboard entry with no id.
        clipboard.presetId = {};
    }

    EditorFixture target;
    auto& targetEditor = target.open();
    // The target is made dirty first, so a clean paste has to clear the mark.
    setParameterValue (target.processor, ParamIDs::toneTilt, 2.0f);
    ASSERT_TRUE (target.processor.getStateSlots().isSlotDirty (0));

    EXPECT_TRUE (targetEditor.getAbCompare().pasteStateFromClipboard (0));
    EXPECT_EQ (trackedValues (target.processor), trackedValues (source.processor));
    EXPECT_EQ (target.processor.getStateSlots().getSlotPresetId (0), "Factory/Default");
    EXPECT_FALSE (target.processor.getStateSlots().isSlotDirty (0));
    EXPECT_FALSE ((bool) targetEditor.presetDisplayButton.getProperties()["presetDirty"]);
}

//==============================================================================
TEST (StateMenu, ResetOfTheInactiveSlotLeavesTheLiveSoundAlone)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    fixture.processor.prepareToPlay (48000.0, 256);
    auto& slots = fixture.processor.getStateSlots();

    // B: a preset with changes; then A live with changes of its own.
    editor.getAbCompare().selectSlot (1);
    makeLiveSlotDirty (fixture, -3.0f);
    editor.getAbCompare().selectSlot (0);
    setParameterValue (fixture.processor, ParamIDs::depthGain, 2.5f);
    setParameterValue (fixture.processor, ParamIDs::bypassOn, 1.0f);
    // All parameter values, not only the tracked ones, must come through the reset of B unchanged.
    const auto liveValues = parameterValues (fixture.processor);
    const auto liveDisplay = editor.presetDisplayButton.getButtonText();

    rightClick (fixture, editor.stateBButton);
    auto* reset = stateMenuItem (editor.getAbCompare().getBox(), "Reset to default");
    ASSERT_NE (reset, nullptr);
    fixture.clickInWindow (*reset);

    expectWhiteFlashOver (editor, editor.stateBButton, 0.3f);
    // Resetting B, which is not live, leaves every live value, the live slot and the display as
    // they were.
    EXPECT_EQ (parameterValues (fixture.processor), liveValues);
    EXPECT_TRUE (slots.isStateA());
    EXPECT_EQ (editor.presetDisplayButton.getButtonText(), liveDisplay);
    EXPECT_EQ (slots.getSlotPresetId (1), "Factory/Default");
    EXPECT_FALSE (slots.isSlotDirty (1));

    // B now holds the defaults (and the bypass still stays where it was).
    editor.getAbCompare().selectSlot (1);
    // Each parameter but bypass must be at its default in B; values are compared in normalised
    // form.
    for (auto* p : fixture.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged->getParameterID() != ParamIDs::bypassOn)
        {
            EXPECT_NEAR (ranged->getValue(), ranged->getDefaultValue(), 1.0e-4f) << ranged->getParameterID();
        }
    }
    // Bypass stays on across the reset and the switch to B.
    EXPECT_EQ (parameterValue (fixture.processor, ParamIDs::bypassOn), 1.0f);
}

TEST (StateMenu, CopyToTheOtherSlotFlashesTheTargetRedTwice)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    fixture.processor.prepareToPlay (48000.0, 256);
    auto& slots = fixture.processor.getStateSlots();

    makeLiveSlotDirty (fixture, 6.0f);
    const auto aValues = trackedValues (fixture.processor);
    const auto aPreset = slots.getSlotPresetId (0);
    const auto display = editor.presetDisplayButton.getButtonText();

    rightClick (fixture, editor.stateAButton);
    auto* copy = stateMenuItem (editor.getAbCompare().getBox(), "Copy A to B");
    ASSERT_NE (copy, nullptr);
    fixture.clickInWindow (*copy);

    EXPECT_EQ (slots.getSlotPresetId (1), aPreset);
    EXPECT_TRUE (slots.isSlotDirty (1));
    // B takes A's baseline too, so its dirty mark is measured against the same reference as A's.
    EXPECT_EQ (slotBaseline (fixture.processor, 1), slotBaseline (fixture.processor, 0));
    EXPECT_EQ (trackedValues (fixture.processor), aValues);
    EXPECT_EQ (editor.presetDisplayButton.getButtonText(), display) << "B is not live: the display stays";
    // The red double flash marks slot 1, the copy's target.
    expectRedDoubleFlashOver (editor, 1);

    editor.getAbCompare().selectSlot (1);
    EXPECT_EQ (trackedValues (fixture.processor), aValues);
}

// A freshly inserted instance that the host has not prepared yet has nothing stored in its
// inactive slot: copying that slot fails, and the menu must not pretend otherwise.
TEST (StateMenu, FailedCopyShowsNoFlashAndChangesNothing)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    auto& slots = fixture.processor.getStateSlots();
    // Not yet prepared, so slot B has no stored state.
    ASSERT_TRUE (slots.getStoredSlotBlob (1).isEmpty());

    makeLiveSlotDirty (fixture, 2.0f);
    const auto aValues = trackedValues (fixture.processor);
    const auto aPreset = slots.getSlotPresetId (0);
    // Waits until any earlier flash has ended, so a visible overlay after the copy could only come
    // from the copy.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! editor.buttonFlashOverlay.isVisible(); }, 2000));

    rightClick (fixture, editor.stateBButton);
    auto* copy = stateMenuItem (editor.getAbCompare().getBox(), "Copy B to A");
    ASSERT_NE (copy, nullptr);
    fixture.clickInWindow (*copy);

    EXPECT_FALSE (editor.buttonFlashOverlay.isVisible());
    EXPECT_EQ (trackedValues (fixture.processor), aValues);
    EXPECT_EQ (slots.getSlotPresetId (0), aPreset);
    EXPECT_TRUE (slots.isSlotDirty (0));
    // Calling the copy directly also fails and shows no flash.
    EXPECT_FALSE (editor.getAbCompare().copySlotToOther (1));
    EXPECT_FALSE (editor.buttonFlashOverlay.isVisible());

    // Once the host prepares the instance, B holds the live settings and the copy works.
    fixture.processor.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (editor.getAbCompare().copySlotToOther (1));
    expectRedDoubleFlashOver (editor, 0);
}

TEST (StateMenu, ClosingTheEditorClosesItsMenu)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    editor.getAbCompare().showStateMenu (0, editor.stateAButton);
    auto* box = editor.getAbCompare().getBox();
    ASSERT_NE (box, nullptr);

    // The host closes the window while the menu is open: the box goes with it.
    juce::Component::SafePointer<juce::CallOutBox> safeBox (box);
    fixture.close();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return safeBox == nullptr; }, 2000));
    EXPECT_TRUE (fixture.processor.getStateSlots().isStateA());
}

// Escape hides a box at once but JUCE deletes it a moment later. A menu opened in between, and
// the window closed before that moment, must leave nothing of the editor in the old box.
TEST (StateMenu, AHiddenMenuWaitingForDeletionLetsGoOfTheEditor)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    auto& ab = editor.getAbCompare();

    ab.showStateMenu (0, editor.stateAButton);
    juce::Component::SafePointer<juce::CallOutBox> first (ab.getBox());
    ASSERT_NE (first, nullptr);
    // The mouse moves off the button first, for the reason given in
    // RightClickOpensTheMenuOfThatButton.
    fixture.window->move ({ 300.0f, 580.0f });
    fixture.window->peer().handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    // After Escape the box is hidden but still exists, the case this test needs.
    ASSERT_NE (first, nullptr);
    ASSERT_FALSE (first->isVisible());

    ab.showStateMenu (1, editor.stateBButton);
    // The hidden box must no longer use the editor's call-out look and feel once a newer menu is
    // open.
    EXPECT_NE (&first->getLookAndFeel(), editor.getLayers().getCalloutLookAndFeel());

    fixture.close();
    // Closing the window must then let the hidden box be deleted.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return first == nullptr; }, 2000));
}

// JUCE's Linux VST3 wrapper makes and destroys the editor on the host's thread while holding
// JUCE's message lock. An open state menu must still be closed and let go of the editor.
TEST (StateMenuThread, EditorClosedByAHostThreadHoldingTheMessageLockClosesItsMenu)
{
    EditorFixture fixture;
    auto& editor = fixture.open (true);
    editor.getAbCompare().showStateMenu (0, editor.stateAButton);
    juce::Component::SafePointer<juce::CallOutBox> box (editor.getAbCompare().getBox());
    ASSERT_NE (box, nullptr);

    // Atomic, since the host thread writes it while the test thread reads it.
    std::atomic<bool> closed { false };
    std::thread host ([&]
    {
        // MessageManagerLock waits for the message thread; the test thread keeps pumping messages
        // below, which lets the lock be granted.
        const juce::MessageManagerLock lock;
        // Destroys the editor on this thread with its menu still open.
        fixture.editor.reset();
        closed = true;
    });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return closed.load(); }, 5000));
    // Joined only after closed is seen, since joining at once would stop the message pumping the
    // lock waits on.
    host.join();
    // The box may be deleted only later on the message loop, so messages are pumped until it is
    // gone.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return box == nullptr; }, 2000));
}
