/*
 * Tests the processor's two state slots, A and B, as seen through getStateSlots(): switching
 * captures the live settings into the slot being left and applies the stored blob of the slot
 * being entered. Every test starts from a fresh processor and uses the slot_test helpers. The
 * tests check that each slot keeps its own values, preset id and dirty mask across round trips,
 * and that bypass stays global. They also check that the first prepareToPlay seeds the inactive
 * slot only once, and that blobs a host brings in are migrated, stripped to slot form, or refused
 * without touching the parameters.
 */
#include "SlotTestSupport.h"

using namespace slot_test;

namespace
{
// The fixture never calls prepareToPlay, so each test chooses whether and when the first prepare
// seeds the inactive slot; several tests depend on switching before it.
struct SlotSwitch : ::testing::Test
{
    MorvVeltraneAudioProcessor p;
};
} // namespace

TEST_F (SlotSwitch, RoundTripRestoresValuesPresetIdsAndDirtyStates)
{
    p.prepareToPlay (48000.0, 512);

    // Slot A: a preset with a few changes on top of it.
    set (p, "inputGain", 3.5f);
    set (p, "clipMode", 2.0f);
    // The id is set after inputGain and clipMode, so only the two changes that follow are expected
    // to mark slot 0 dirty.
    p.getStateSlots().setActivePresetId ("User/Alpha");
    set (p, "lowCutFreq", 120.0f);
    set (p, "toneTilt", -2.37f);
    // snapshot holds normalised values, so the later map equality needs every restored parameter
    // to come back with exactly the same float.
    const auto valuesA = snapshot (p);
    ASSERT_TRUE (p.getStateSlots().isSlotDirty (0));
    // Kept to show that leaving and re-entering A restores its stored mask rather than losing it.
    const auto maskA = p.getStateSlots().getSlotDirtyMask (0);

    p.getStateSlots().switchToStateB();
    EXPECT_FALSE (p.getStateSlots().isStateA());
    // B was seeded by the first prepare with the settings of that moment (the defaults).
    EXPECT_FLOAT_EQ (realValue (p, "inputGain"), 0.0f);
    EXPECT_FLOAT_EQ (realValue (p, "lowCutFreq"), 0.0f);

    // Slot B: a clean preset.
    set (p, "tubeMix", 40.0f);
    set (p, "outputLpf", 8000.0f);
    // Setting the id after the changes makes the current values B's clean baseline, so the
    // assertion below expects no dirty flag.
    p.getStateSlots().setActivePresetId ("User/Beta");
    const auto valuesB = snapshot (p);
    ASSERT_FALSE (p.getStateSlots().isSlotDirty (1));

    p.getStateSlots().switchToStateA();
    EXPECT_TRUE (p.getStateSlots().isStateA());
    EXPECT_EQ (snapshot (p), valuesA);
    EXPECT_EQ (p.getStateSlots().getSlotPresetId (0), "User/Alpha");
    // Each slot's id and mask belong to that slot, whichever one is live.
    EXPECT_EQ (p.getStateSlots().getSlotDirtyMask (0), maskA);
    EXPECT_EQ (p.getStateSlots().getSlotPresetId (1), "User/Beta");
    EXPECT_FALSE (p.getStateSlots().isSlotDirty (1));

    p.getStateSlots().switchToStateB();
    EXPECT_EQ (snapshot (p), valuesB);
    EXPECT_FALSE (p.getStateSlots().isSlotDirty (1));
    EXPECT_TRUE (p.getStateSlots().isSlotDirty (0));

    p.getStateSlots().switchToStateA();
    EXPECT_EQ (snapshot (p), valuesA);
}

// A switch to the slot that is already live must leave no trace: no capture, no suppression
// deadline, no revision bump and no broadcast.
TEST_F (SlotSwitch, SwitchingToTheLiveSlotDoesNothing)
{
    BroadcastCounter counter (p);
    // Broadcasts queued by construction are delivered first, so the counter only sees what the
    // switch itself causes.
    drainMessages();
    counter.count = 0;
    const auto revision = p.getPresetRevision();

    p.getStateSlots().switchToStateA();

    // Zero means no dirty-tracking suppression window was opened.
    EXPECT_EQ (p.getStateSlots().getDirtyTrackingSuppressedUntilMs(), 0u);
    EXPECT_TRUE (p.getStateSlots().getStoredSlotBlob (0).isEmpty()) << "no capture";
    EXPECT_EQ (p.getPresetRevision(), revision);
    EXPECT_FALSE (p.isChangeBroadcastPending());
    drainMessages();
    EXPECT_EQ (counter.count, 0);

    p.getStateSlots().switchToStateB();
    drainMessages();
    counter.count = 0;
    // After the real switch, A's blob holds the capture; a second switchToStateB must leave it
    // byte for byte the same.
    const auto blobA = p.getStateSlots().getStoredSlotBlob (0);
    p.getStateSlots().switchToStateB();
    drainMessages();
    EXPECT_EQ (counter.count, 0);
    EXPECT_EQ (p.getStateSlots().getStoredSlotBlob (0), blobA);
}

TEST_F (SlotSwitch, ChangesMadeJustBeforeASwitchAreKept)
{
    // No message loop runs between the change and the switch, so JUCE's timer has not copied
    // the new values into the parameter tree yet.
    p.prepareToPlay (44100.0, 256);
    set (p, "inputGain", 6.25f);
    set (p, "neveMix", 33.0f);
    p.getStateSlots().switchToStateB();
    set (p, "inputGain", -4.0f);
    p.getStateSlots().switchToStateA();

    EXPECT_FLOAT_EQ (realValue (p, "inputGain"), 6.25f);
    EXPECT_FLOAT_EQ (realValue (p, "neveMix"), 33.0f);
    p.getStateSlots().switchToStateB();
    EXPECT_FLOAT_EQ (realValue (p, "inputGain"), -4.0f);
    // B was seeded by the prepare before any set, so neveMix there is still its default of 0 while
    // A keeps 33.
    EXPECT_FLOAT_EQ (realValue (p, "neveMix"), 0.0f);
}

// Bypass is a processor-wide setting, so it must pass through every switch unchanged instead of
// being restored from the slot.
TEST_F (SlotSwitch, BypassSurvivesEverySwitch)
{
    p.prepareToPlay (48000.0, 512);

    // Each step changes the bypass right before the switch, with no message loop in between;
    // the bypass that was set must be the one after the switch.
    const bool sequence[] = { true, true, false, true, false, false, true };
    for (auto on : sequence)
    {
        set (p, "bypassOn", on ? 1.0f : 0.0f);
        switchToOtherSlot (p);
        EXPECT_EQ (bypassOn (p), on);
    }

    // Slot blobs never carry the bypass.
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_TRUE (paramInTree (blobTree (p.getStateSlots().getStoredSlotBlob (slot)), "bypassOn").isVoid());
}

// Seeding copies the live settings at the first prepare: depthGain 2 ends up in B's blob, and a
// later prepare with another rate and block size leaves that blob alone.
TEST_F (SlotSwitch, FirstPrepareSeedsTheInactiveSlotOnce)
{
    EXPECT_TRUE (p.getStateSlots().getStoredSlotBlob (1).isEmpty());
    set (p, "depthGain", 2.0f);
    p.prepareToPlay (48000.0, 512);

    const auto seeded = p.getStateSlots().getStoredSlotBlob (1);
    ASSERT_FALSE (seeded.isEmpty());
    EXPECT_FLOAT_EQ ((float) paramInTree (blobTree (seeded), "depthGain"), 2.0f);
    EXPECT_TRUE (p.getStateSlots().getStoredSlotBlob (0).isEmpty()) << "the live slot's blob is not written";

    set (p, "depthGain", -3.0f);
    p.prepareToPlay (96000.0, 64);
    EXPECT_EQ (p.getStateSlots().getStoredSlotBlob (1), seeded);
}

// The switch before any prepare captures fetMix 12 into A; the prepare must not overwrite that
// blob with the live 55.
TEST_F (SlotSwitch, SeedingKeepsAnInactiveSlotThatIsAlreadyFilled)
{
    // Before the first prepare: a switch fills A's blob, and A becomes the inactive slot.
    set (p, "fetMix", 12.0f);
    p.getStateSlots().switchToStateB();
    set (p, "fetMix", 55.0f);
    const auto blobA = p.getStateSlots().getStoredSlotBlob (0);
    ASSERT_FALSE (blobA.isEmpty());

    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.getStateSlots().getStoredSlotBlob (0), blobA);
    EXPECT_TRUE (p.getStateSlots().isInactiveSlotSeeded());

    p.getStateSlots().switchToStateA();
    EXPECT_FLOAT_EQ (realValue (p, "fetMix"), 12.0f);
}

TEST_F (SlotSwitch, SwitchToAnEmptySlotKeepsValuesAndComparesWithTheConstructionBaseline)
{
    struct Case { bool change; bool dirtyAfter; };
    // Without a prior prepare B is empty, so the switch keeps the live values and compares them
    // with the construction defaults. An untouched processor stays clean, while sslMix at 25 sets
    // bit 9.
    for (auto c : { Case { false, false }, Case { true, true } })
    {
        MorvVeltraneAudioProcessor fresh;
        if (c.change)
            set (fresh, "sslMix", 25.0f);
        const auto before = snapshot (fresh);

        fresh.getStateSlots().switchToStateB();
        EXPECT_EQ (snapshot (fresh), before);
        EXPECT_FALSE (fresh.getStateSlots().getStoredSlotBlob (0).isEmpty());
        EXPECT_TRUE (fresh.getStateSlots().isSlotBaselineValid (1));
        EXPECT_EQ (fresh.getStateSlots().isSlotDirty (1), c.dirtyAfter) << "changed: " << c.change;
        EXPECT_EQ (fresh.getStateSlots().getSlotDirtyMask (1), c.change ? 1 << 9 : 0);
    }
}

TEST_F (SlotSwitch, AppliedBlobsAreMigratedAndStoredBlobsAreInSlotForm)
{
    p.prepareToPlay (48000.0, 512);

    // An older state that a host brings into slot B: no migration marker, filters at their old "out of the way"
    // values, properties that do not belong in a slot.
    auto old = p.getValueTreeState().copyState();
    // Without the marker, the applied tree is treated as old: low cut and output high-pass at 10
    // come back as 0, and high cut at 20000 comes back as 20001.
    old.removeProperty ("filterOffSentinelsVersion", nullptr);
    old.setProperty ("isStateA", true, nullptr);
    old.setProperty ("presetName", "Old", nullptr);
    for (auto child : old)
    {
        const auto id = child.getProperty ("id").toString();
        if (id == "lowCutFreq" || id == "outputHpf")
            child.setProperty ("value", 10.0, nullptr);
        if (id == "highCutFreq")
            child.setProperty ("value", 20000.0, nullptr);
        if (id == "outputLpf")
            child.setProperty ("value", 12000.0, nullptr);
    }
    // The tree is brought in through a full chunk load, as a host would do, with only B's blob
    // replaced.
    plantInactiveBlob (p, treeBlob (old));

    p.getStateSlots().switchToStateB();
    EXPECT_FLOAT_EQ (realValue (p, "lowCutFreq"), 0.0f);
    EXPECT_FLOAT_EQ (realValue (p, "outputHpf"), 0.0f);
    EXPECT_FLOAT_EQ (realValue (p, "highCutFreq"), 20001.0f);
    EXPECT_FLOAT_EQ (realValue (p, "outputLpf"), 12000.0f);

    // These properties are put on the live tree just before the switch so the test can check that
    // the captured blob of slot 1 drops them.
    p.getValueTreeState().state.setProperty ("presetName", "Live", nullptr);
    p.getValueTreeState().state.setProperty ("isStateA", false, nullptr);
    p.getStateSlots().switchToStateA();
    const auto stored = blobTree (p.getStateSlots().getStoredSlotBlob (1));
    ASSERT_TRUE (stored.isValid());
    EXPECT_EQ (stored.getType().toString(), "VeltraneParamsV2");
    EXPECT_EQ ((int) stored.getProperty ("filterOffSentinelsVersion"), 1);
    EXPECT_FALSE (stored.hasProperty ("isStateA"));
    EXPECT_FALSE (stored.hasProperty ("presetName"));
    EXPECT_TRUE (paramInTree (stored, "bypassOn").isVoid());
}

TEST_F (SlotSwitch, UnusableBlobsStillSwitchAndKeepTheValues)
{
    p.prepareToPlay (48000.0, 512);
    set (p, "tapeMix", 70.0f);

    juce::ValueTree foreign ("SomeOtherPlugin");
    foreign.setProperty ("x", 1, nullptr);
    // One tree of another type and seven raw bytes that do not parse; both must still change the
    // live index without touching the values.
    const juce::MemoryBlock blobs[] = { treeBlob (foreign), juce::MemoryBlock ("garbage", 7) };
    for (const auto& blob : blobs)
    {
        plantInactiveBlob (p, blob);
        p.getStateSlots().switchToStateB();
        EXPECT_FALSE (p.getStateSlots().isStateA());
        EXPECT_FLOAT_EQ (realValue (p, "tapeMix"), 70.0f);
        // Switching back each time lets the next plant target B again.
        p.getStateSlots().switchToStateA();
    }
}

TEST_F (SlotSwitch, NonFiniteValuesInABlobDoNotReachTheParameters)
{
    p.prepareToPlay (48000.0, 512);
    set (p, "inputGain", 1.5f);
    auto tree = p.getValueTreeState().copyState();
    for (auto child : tree)
        if (child.getProperty ("id").toString() == "inputGain")
            child.setProperty ("value", "nan", nullptr);
        else if (child.getProperty ("id").toString() == "outputGain")
            child.setProperty ("value", "1e999", nullptr);
    plantInactiveBlob (p, treeBlob (tree));

    p.getStateSlots().switchToStateB();
    EXPECT_FLOAT_EQ (realValue (p, "inputGain"), 1.5f);
    EXPECT_FLOAT_EQ (realValue (p, "outputGain"), 0.0f);
    for (const auto& [id, v] : snapshot (p))
        EXPECT_TRUE (std::isfinite (v)) << id;
}

TEST_F (SlotSwitch, LiveSlotInfoFollowsTheLiveSlot)
{
    p.prepareToPlay (48000.0, 512);
    auto& slots = p.getStateSlots();
    slots.setActivePresetId ("User/Alpha");
    set (p, "tapeMix", 15.0f);
    slots.switchToStateB();
    slots.setActivePresetId ("User/Beta");

    struct Expected { int index; const char* id; int mask; };
    // getLiveSlotInfo returns the live index together with that slot's own id and mask.
    auto check = [&] (Expected e)
    {
        const auto info = slots.getLiveSlotInfo();
        EXPECT_EQ (info.index, e.index);
        EXPECT_EQ (info.presetId, e.id);
        EXPECT_EQ (info.dirtyMask, e.mask);
    };

    check ({ 1, "User/Beta", 0 });
    set (p, "fetMix", 5.0f);
    // fetMix changed after B's id was set, giving bit 8; A's earlier tapeMix change, made after
    // its id was set, shows as bit 7 once A is live again.
    check ({ 1, "User/Beta", 1 << 8 });
    slots.switchToStateA();
    check ({ 0, "User/Alpha", 1 << 7 });
}
