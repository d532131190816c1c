#include "SlotTestSupport.h"

using namespace slot_test;

namespace
{
// Slot A live and dirty on "inputGain" over "User/A"; slot B stored, clean over "User/B" with
// "tubeMix" at 30.
struct SlotExchange : ::testing::Test
{
    MorvVeltraneAudioProcessor p;

    void SetUp() override
    {
        p.prepareToPlay (48000.0, 512);
        p.getStateSlots().switchToStateB();
        set (p, "tubeMix", 30.0f);
        p.getStateSlots().setActivePresetId ("User/B");
        p.getStateSlots().switchToStateA();
        p.getStateSlots().setActivePresetId ("User/A");
        set (p, "inputGain", 4.0f);
    }

    std::vector<float> baseline (int slot)
    {
        std::vector<float> v;
        p.getStateSlots().getSlotBaseline (slot, v);
        return v;
    }
};

juce::MemoryBlock blobWith (MorvVeltraneAudioProcessor& p, std::function<void (juce::ValueTree&)> edit)
{
    auto tree = p.getValueTreeState().copyState();
    edit (tree);
    return treeBlob (tree);
}
} // namespace

TEST_F (SlotExchange, CopyWithEqualOrOutOfRangeIndices)
{
    const auto chunk = chunkOf (p);
    const auto revision = p.getPresetRevision();
    EXPECT_TRUE (p.getStateSlots().copySlot (0, 0));
    EXPECT_TRUE (p.getStateSlots().copySlot (-3, 0));
    EXPECT_TRUE (p.getStateSlots().copySlot (7, 1));
    EXPECT_EQ (p.getPresetRevision(), revision);
    EXPECT_EQ (chunkOf (p), chunk);

    // 5 means B: A is copied onto B.
    ASSERT_TRUE (p.getStateSlots().copySlot (0, 5));
    EXPECT_EQ (p.getStateSlots().getSlotPresetId (1), "User/A");
    EXPECT_FLOAT_EQ ((float) paramInTree (blobTree (p.getStateSlots().getStoredSlotBlob (1)), "inputGain"), 4.0f);
}

TEST_F (SlotExchange, CopyLiveToInactiveCapturesAfreshAndLeavesTheParameters)
{
    // The live slot's stored blob is stale (it was written by the last switch); the bypass
    // and a value change right before the copy have not reached the tree yet.
    set (p, "depthGain", -5.0f);
    set (p, "bypassOn", 1.0f);
    const auto values = snapshot (p);

    ASSERT_TRUE (p.getStateSlots().copySlot (0, 1));
    EXPECT_EQ (snapshot (p), values);
    const auto stored = blobTree (p.getStateSlots().getStoredSlotBlob (1));
    EXPECT_FLOAT_EQ ((float) paramInTree (stored, "depthGain"), -5.0f);
    EXPECT_FLOAT_EQ ((float) paramInTree (stored, "tubeMix"), 0.0f);
    EXPECT_TRUE (paramInTree (stored, "bypassOn").isVoid());

    EXPECT_EQ (p.getStateSlots().getSlotPresetId (1), "User/A");
    EXPECT_EQ (baseline (1), baseline (0));
    EXPECT_TRUE (p.getStateSlots().isSlotDirty (1));
    EXPECT_EQ (p.getStateSlots().getSlotDirtyMask (1), 1) << "one bit stands for dirty until B is entered";

    p.getStateSlots().switchToStateB();
    EXPECT_EQ (p.getStateSlots().getSlotDirtyMask (1), (1 << 0) | (1 << 4));
    EXPECT_TRUE (bypassOn (p));
}

TEST_F (SlotExchange, CopyInactiveOntoLiveReplacesTheTreeAndRecomputesTheMask)
{
    // B is dirty in "tubeMix" and "fetMix" when it is copied.
    p.getStateSlots().switchToStateB();
    set (p, "tubeMix", 45.0f);
    set (p, "fetMix", 10.0f);
    p.getStateSlots().switchToStateA();
    set (p, "bypassOn", 1.0f);

    ASSERT_TRUE (p.getStateSlots().copySlot (1, 0));
    EXPECT_FLOAT_EQ (realValue (p, "tubeMix"), 45.0f);
    EXPECT_FLOAT_EQ (realValue (p, "fetMix"), 10.0f);
    EXPECT_FLOAT_EQ (realValue (p, "inputGain"), 0.0f);
    EXPECT_TRUE (bypassOn (p));
    EXPECT_EQ (p.getStateSlots().getSlotPresetId (0), "User/B");
    EXPECT_EQ (baseline (0), baseline (1));

    // The mask says what differs from B's preset, not a stand-in bit: undoing one difference
    // must not make the slot look clean while the other remains.
    EXPECT_EQ (p.getStateSlots().getSlotDirtyMask (0), (1 << 6) | (1 << 8));
    set (p, "fetMix", 0.0f);
    EXPECT_TRUE (p.getStateSlots().isSlotDirty (0));
    set (p, "tubeMix", 30.0f);
    EXPECT_FALSE (p.getStateSlots().isSlotDirty (0));
}

TEST (SlotExchangeEmpty, CopyFromAnEmptyInactiveSlotFails)
{
    MorvVeltraneAudioProcessor p;
    set (p, "inputGain", 1.0f);
    const auto chunk = chunkOf (p);
    EXPECT_FALSE (p.getStateSlots().copySlot (1, 0));
    EXPECT_EQ (chunkOf (p), chunk);
    juce::MemoryBlock out;
    EXPECT_FALSE (p.getStateSlots().getSlotStateBlob (1, out));
}

TEST_F (SlotExchange, ResetInactiveSlotLeavesTheParametersAlone)
{
    const auto values = snapshot (p);
    ASSERT_TRUE (p.getStateSlots().resetSlotToDefault (1));
    EXPECT_EQ (snapshot (p), values);
    EXPECT_EQ (p.getStateSlots().getSlotPresetId (1), "Factory/Default");
    EXPECT_FALSE (p.getStateSlots().isSlotDirty (1));
    EXPECT_TRUE (p.getStateSlots().isSlotBaselineValid (1));

    p.getStateSlots().switchToStateB();
    EXPECT_FALSE (p.getStateSlots().isSlotDirty (1));
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            if (ranged->getParameterID() != "bypassOn")
            {
                EXPECT_FLOAT_EQ (ranged->getValue(), ranged->getDefaultValue()) << ranged->getParameterID();
            }
}

TEST_F (SlotExchange, ResetLiveSlotKeepsTheBypass)
{
    set (p, "bypassOn", 1.0f);
    set (p, "lowCutFreq", 300.0f);
    ASSERT_TRUE (p.getStateSlots().resetSlotToDefault (-1));
    EXPECT_TRUE (bypassOn (p));
    EXPECT_FLOAT_EQ (realValue (p, "lowCutFreq"), 0.0f);
    EXPECT_FLOAT_EQ (realValue (p, "inputGain"), 0.0f);
    EXPECT_FLOAT_EQ (realValue (p, "globalMix"), 100.0f);
    EXPECT_EQ (p.getStateSlots().getSlotPresetId (0), "Factory/Default");
    EXPECT_FALSE (p.getStateSlots().isSlotDirty (0));
    set (p, "inputGain", 0.5f);
    EXPECT_TRUE (p.getStateSlots().isSlotDirty (0));
}

// What the editor's state clipboard does: export a slot of one instance with its metadata, and
// import it into a slot of another.
TEST_F (SlotExchange, ExportAndImportBetweenInstances)
{
    juce::MemoryBlock blob;
    ASSERT_TRUE (p.getStateSlots().getSlotStateBlob (1, blob));
    std::vector<float> values;
    p.getStateSlots().getSlotBaseline (1, values);
    const auto id = p.getStateSlots().getSlotPresetId (1).trim();
    const auto dirty = p.getStateSlots().isSlotDirty (1);
    const auto valid = p.getStateSlots().isSlotBaselineValid (1);

    MorvVeltraneAudioProcessor other;
    other.prepareToPlay (44100.0, 256);
    set (other, "outputGain", -3.0f);
    const auto liveValues = snapshot (other);

    // Into the inactive slot: the live parameters do not move.
    ASSERT_TRUE (other.getStateSlots().loadSlotState (1, blob));
    other.getStateSlots().setSlotMeta (1, id, dirty, valid, values);
    EXPECT_EQ (snapshot (other), liveValues);
    EXPECT_EQ (other.getStateSlots().getSlotPresetId (1), "User/B");

    other.getStateSlots().switchToStateB();
    EXPECT_FLOAT_EQ (realValue (other, "tubeMix"), 30.0f);
    EXPECT_FALSE (other.getStateSlots().isSlotDirty (1));

    // Into the live slot, with a clean flag although the values differ from the baseline:
    // the mask follows the values.
    auto changed = blobTree (blob);
    setParamInTree (changed, "tubeMix", 55.0);
    const auto dirtyBlob = treeBlob (changed);
    ASSERT_TRUE (other.getStateSlots().loadSlotState (1, dirtyBlob));
    other.getStateSlots().setSlotMeta (1, id, false, true, values);
    EXPECT_FLOAT_EQ (realValue (other, "tubeMix"), 55.0f);
    EXPECT_EQ (other.getStateSlots().getSlotDirtyMask (1), 1 << 6);
}

TEST_F (SlotExchange, ImportedBlobsAreMigratedAndStrippedAndForeignOnesRefused)
{
    const auto old = blobWith (p, [] (juce::ValueTree& t)
    {
        t.removeProperty ("filterOffSentinelsVersion", nullptr);
        t.setProperty ("isStateA", false, nullptr);
        t.setProperty ("presetName", "Pasted", nullptr);
        setParamInTree (t, "lowCutFreq", 10.0);
    });

    ASSERT_TRUE (p.getStateSlots().loadSlotState (1, old));
    const auto stored = blobTree (p.getStateSlots().getStoredSlotBlob (1));
    EXPECT_EQ ((int) stored.getProperty ("filterOffSentinelsVersion"), 1);
    EXPECT_FALSE (stored.hasProperty ("isStateA"));
    EXPECT_FALSE (stored.hasProperty ("presetName"));
    EXPECT_DOUBLE_EQ ((double) paramInTree (stored, "lowCutFreq"), 0.0);

    // A tree of another type, garbage, or nothing: refused, nothing changes.
    juce::ValueTree foreign ("OtherParams");
    foreign.appendChild (juce::ValueTree ("PARAM"), nullptr);
    const juce::MemoryBlock refused[] = { treeBlob (foreign), juce::MemoryBlock ("\x01\x02", 2), {} };
    const auto chunk = chunkOf (p);
    for (const auto& blob : refused)
    {
        EXPECT_FALSE (p.getStateSlots().isValidStateBlob (blob));
        EXPECT_FALSE (p.getStateSlots().loadSlotState (0, blob));
        EXPECT_FALSE (p.getStateSlots().loadSlotState (1, blob));
    }
    EXPECT_EQ (chunkOf (p), chunk);

    // A foreign tree that got into the inactive slot cannot be exported.
    plantInactiveBlob (p, treeBlob (foreign));
    juce::MemoryBlock out;
    EXPECT_FALSE (p.getStateSlots().getSlotStateBlob (1, out));
    EXPECT_FALSE (p.getStateSlots().copySlot (1, 0));
}

TEST_F (SlotExchange, SlotMetaIsClampedQuantisedAndNeverDirtyWithoutABaseline)
{
    // Dirty without a valid baseline is clean.
    p.getStateSlots().setSlotMeta (1, "User/X", true, false, {});
    EXPECT_FALSE (p.getStateSlots().isSlotDirty (1));
    EXPECT_FALSE (p.getStateSlots().isSlotBaselineValid (1));

    // An empty vector gives every parameter the quantised bottom of its range; out-of-range
    // values are clamped; an empty id names the default preset.
    const auto revision = p.getPresetRevision();
    p.getStateSlots().setSlotMeta (9, {}, true, true, { 2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() });
    EXPECT_EQ (p.getPresetRevision(), revision + 1);
    EXPECT_EQ (p.getStateSlots().getSlotPresetId (1), p.getStateSlots().getDefaultPresetId());
    EXPECT_EQ (p.getStateSlots().getSlotDirtyMask (1), 1);
    const auto b = baseline (1);
    EXPECT_EQ (b[0], 1.0f);
    EXPECT_EQ (b[1], 0.0f);
    EXPECT_EQ (b[2], 0.0f);
    for (int i = 3; i < kNumTrackedParams; ++i)
        EXPECT_EQ (b[(size_t) i], TrackedValues::quantiseNormalisedValue (p.getValueTreeState(), p.getStateSlots().getTrackedParameterIds()[i], 0.0f));
}
