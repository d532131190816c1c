/*
 * Tests dirty tracking for the two state slots, A (index 0) and B (index 1). Each slot holds a
 * baseline of the tracked parameter values and a mask with one bit per position in the tracked-id
 * list. A bit is set when the live value's displayed text differs from the baseline's. The preset
 * revision goes up once on each clean↔dirty transition, not on each bit. Mute windows,
 * active-preset changes and A/B switches reset or recompute this state, and TrackedValues supplies
 * the text formatting and quantising that the comparison relies on.
 */
#include "SlotTestSupport.h"

using namespace slot_test;

namespace
{
struct DirtyTracking : ::testing::Test
{
    MorvVeltraneAudioProcessor p;

    // Reads the mask of whichever slot is live, so tests work unchanged after a switch.
    int mask() const { return p.getStateSlots().getSlotDirtyMask (p.getStateSlots().isStateA() ? 0 : 1); }
};

} // namespace

TEST (DirtyTrackingSetup, BothSlotsStartCleanWithBaselinesOfTheInitialValues)
{
    MorvVeltraneAudioProcessor p;
    EXPECT_EQ (p.getPresetRevision(), 2);
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_TRUE (p.getStateSlots().isSlotBaselineValid (s));
        EXPECT_FALSE (p.getStateSlots().isSlotDirty (s));
        EXPECT_EQ (p.getStateSlots().getSlotPresetId (s), "Factory/Default");
    }

    // Bit numbers used below follow list positions: inputGain 0, lowCutFreq 1, tubeMix 6, fetMix
    // 8, ureiMix 10, cleanMode 14, clarityOn 15, outputLpf 18. Bypass has no bit.
    ASSERT_EQ (p.getStateSlots().getTrackedParameterIds().size(), kNumTrackedParams);
    EXPECT_FALSE (p.getStateSlots().getTrackedParameterIds().contains ("bypassOn"));
    EXPECT_EQ (p.getStateSlots().getTrackedParameterIds()[0], "inputGain");
    EXPECT_EQ (p.getStateSlots().getTrackedParameterIds()[8], "fetMix");
    EXPECT_EQ (p.getStateSlots().getTrackedParameterIds()[18], "outputLpf");
    for (int i = 0; i < kNumTrackedParams; ++i)
        EXPECT_EQ (p.getStateSlots().getTrackedParameterIndex (p.getStateSlots().getTrackedParameterIds()[i]), i);
}

TEST_F (DirtyTracking, SmallChangesStayCleanAndEachTransitionBumpsOnce)
{
    struct Step { float gain; bool dirty; int bumps; };
    const Step steps[] = {
        { 0.004f, false, 0 }, // "0.00" both ways
        { 0.01f, true, 1 },   // clean -> dirty
        { 0.02f, true, 0 },   // dirty -> dirty
        { 0.0f, false, 1 },   // dirty -> clean
        { -0.004f, false, 0 } // "-0.00" reads as "0.00"
    };

    for (const auto& s : steps)
    {
        const auto before = p.getPresetRevision();
        set (p, "inputGain", s.gain);
        EXPECT_EQ (p.getStateSlots().isSlotDirty (0), s.dirty) << s.gain;
        EXPECT_EQ (mask(), s.dirty ? 1 : 0) << s.gain;
        // The revision counts transitions only: the steps 0.01 and then 0.0 each bump once, and
        // 0.02 (already dirty) does not.
        EXPECT_EQ (p.getPresetRevision() - before, s.bumps) << s.gain;
    }
}

TEST_F (DirtyTracking, SecondDirtyBitBumpsNothingAndTheSlotStaysDirtyThroughTheFirst)
{
    set (p, "tubeMix", 20.0f);
    ASSERT_EQ (mask(), 1 << 6);

    const auto before = p.getPresetRevision();
    set (p, "fetMix", 5.0f);
    // Bits are independent: clearing fetMix's bit leaves tubeMix's bit set, so the slot never
    // passes through clean and the revision stays put.
    EXPECT_EQ (mask(), (1 << 6) | (1 << 8));
    set (p, "fetMix", 0.0f);
    EXPECT_EQ (mask(), 1 << 6);
    EXPECT_TRUE (p.getStateSlots().isSlotDirty (0));
    EXPECT_EQ (p.getPresetRevision(), before);
}

TEST_F (DirtyTracking, BypassNeverTouchesAMask)
{
    const auto before = p.getPresetRevision();
    set (p, "bypassOn", 1.0f);
    EXPECT_EQ (mask(), 0);
    // Setting clarityOn to 0 makes the slot dirty, so its baseline here is not 0. This is the only
    // transition in the test, which is why exactly one bump is expected.
    set (p, "clarityOn", 0.0f);
    ASSERT_EQ (mask(), 1 << 15);
    const auto dirtyRevision = p.getPresetRevision();
    set (p, "bypassOn", 0.0f);
    set (p, "bypassOn", 1.0f);
    EXPECT_EQ (mask(), 1 << 15);
    EXPECT_EQ (p.getPresetRevision(), dirtyRevision);
    EXPECT_EQ (dirtyRevision - before, 1);
}

TEST_F (DirtyTracking, FilterValuesCompareAsWholeHertzOrOff)
{
    // Moving a cut filter between values that show the same text leaves it clean.
    set (p, "lowCutFreq", 0.0f);
    EXPECT_EQ (mask(), 0) << "OFF against an OFF baseline";
    set (p, "lowCutFreq", 150.0f);
    EXPECT_EQ (mask(), 1 << 1);
    set (p, "lowCutFreq", 0.0f);
    EXPECT_EQ (mask(), 0);

    set (p, "outputLpf", 20000.0f);
    // The baseline outputLpf reads as OFF. 20000 Hz formats as a frequency and differs, while
    // 20001 formats as OFF and matches again.
    EXPECT_EQ (mask(), 1 << 18) << "20000 Hz is a frequency, not OFF";
    set (p, "outputLpf", 20001.0f);
    EXPECT_EQ (mask(), 0);
}

TEST (TrackedValueText, ShowsEachKindAtItsResolution)
{
    struct Case { const char* id; double v; const char* text; };
    // Filters round to whole hertz. Below 10 Hz reads OFF (9.4 → 9 → OFF, 9.6 → 10), and above
    // 20000 reads OFF (20000.6 → 20001 → OFF). Gains and mixes show two decimals, globalMix shows
    // whole numbers, and choices and switches show integers; "-0.00" is printed as "0.00".
    const Case cases[] = {
        { "lowCutFreq", 9.4, "OFF" },       { "lowCutFreq", 9.6, "10" },
        { "outputHpf", 0.0, "OFF" },        { "highCutFreq", 20000.4, "20000" },
        { "highCutFreq", 20000.6, "OFF" },  { "outputLpf", 20001.0, "OFF" },
        { "inputGain", -0.004, "0.00" },    { "inputGain", 1.234, "1.23" },
        { "toneTilt", -11.996, "-12.00" },  { "tubeMix", 99.999, "100.00" },
        { "globalMix", 99.6, "100" },       { "clipMode", 2.0, "2" },
        { "autoGainOn", 1.0, "1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TrackedValues::formatTrackedValue (c.id, c.v), juce::String (c.text)) << c.id << " " << c.v;
}

TEST (TrackedValueText, QuantisedValuesMatchWhenTheirTextsMatch)
{
    MorvVeltraneAudioProcessor p;
    auto& apvts = p.getValueTreeState();
    auto norm = [&] (const char* id, float real) { return apvts.getParameter (id)->convertTo0to1 (real); };

    // A "highCutFreq" baseline of OFF matches any value above 20000 Hz.
    const auto off = TrackedValues::quantiseNormalisedValue (apvts, "highCutFreq", 1.0f);
    // Quantising the top of the highCutFreq range gives 20001 Hz, the value that stands for OFF.
    EXPECT_FLOAT_EQ (apvts.getParameter ("highCutFreq")->convertFrom0to1 (off), 20001.0f);
    EXPECT_TRUE (TrackedValues::valuesMatchAsText (apvts, "highCutFreq", off, 0.999f));
    EXPECT_FALSE (TrackedValues::valuesMatchAsText (apvts, "highCutFreq", off, norm ("highCutFreq", 20000.0f)));

    // Quantising snaps to the shown text and is stable; out-of-range input is clamped.
    const auto q = TrackedValues::quantiseNormalisedValue (apvts, "toneTilt", norm ("toneTilt", 1.236f));
    // 1.236 dB snaps to the text "1.24", and quantising that result again leaves it unchanged.
    EXPECT_NEAR (apvts.getParameter ("toneTilt")->getNormalisableRange().convertFrom0to1 (q), 1.24f, 1.0e-5f);
    EXPECT_EQ (TrackedValues::quantiseNormalisedValue (apvts, "toneTilt", q), q);
    EXPECT_EQ (TrackedValues::quantiseNormalisedValue (apvts, "globalMix", -3.0f), 0.0f);
    EXPECT_EQ (TrackedValues::quantiseNormalisedValue (apvts, "globalMix", 7.0f), 1.0f);
    // An unknown id passes its value through unquantised, and matching then falls back to a small
    // numeric tolerance: a difference of 5e-7 matches, while 1e-4 does not.
    EXPECT_EQ (TrackedValues::quantiseNormalisedValue (apvts, "noSuchParameter", 0.25f), 0.25f);
    EXPECT_TRUE (TrackedValues::valuesMatchAsText (apvts, "noSuchParameter", 0.25f, 0.2500005f));
    EXPECT_FALSE (TrackedValues::valuesMatchAsText (apvts, "noSuchParameter", 0.25f, 0.2501f));
}

TEST_F (DirtyTracking, SlotsWithoutAValidBaselineAreLeftAlone)
{
    // After this call, changes leave slot 0's mask at zero, and even an explicit recompute keeps
    // it there.
    p.getStateSlots().setSlotMeta (0, "Factory/Default", false, false, {});
    set (p, "depthGain", 4.0f);
    set (p, "globalMix", 50.0f);
    EXPECT_EQ (mask(), 0);

    p.getStateSlots().recomputeDirtyMask (0);
    EXPECT_EQ (mask(), 0);

    // Slot indices outside 0..1 do nothing.
    const auto revision = p.getPresetRevision();
    // Out-of-range slot indices are ignored without touching the revision.
    p.getStateSlots().captureBaseline (2);
    p.getStateSlots().recomputeDirtyMask (-1);
    p.getStateSlots().ensureBaseline (5);
    EXPECT_EQ (p.getPresetRevision(), revision);
}

TEST_F (DirtyTracking, SettingTheActivePresetMakesTheLiveSlotClean)
{
    set (p, "outputGain", -6.0f);
    ASSERT_TRUE (p.getStateSlots().isSlotDirty (0));
    // Opens a 10 s mute window; setting the active preset must close it.
    p.getStateSlots().suppressDirtyTracking (10000);

    p.getStateSlots().setActivePresetId ("User/Loud");
    EXPECT_FALSE (p.getStateSlots().isSlotDirty (0));
    EXPECT_EQ (p.getStateSlots().getSlotPresetId (0), "User/Loud");
    EXPECT_EQ (p.getStateSlots().getDirtyTrackingSuppressedUntilMs(), 0u) << "ends any mute window";

    set (p, "outputGain", 0.0f);
    // The values present when the preset was set, including −6 dB, become the baseline, so going
    // back to 0 dB is now dirty.
    EXPECT_TRUE (p.getStateSlots().isSlotDirty (0)) << "the loaded values are the new baseline";

    p.getStateSlots().setActivePresetId ({});
    // An empty id falls back to the default preset id and also re-baselines the slot.
    EXPECT_EQ (p.getStateSlots().getSlotPresetId (0), p.getStateSlots().getDefaultPresetId());
    EXPECT_FALSE (p.getStateSlots().isSlotDirty (0));
}

TEST_F (DirtyTracking, MuteWindowsOnlyMoveForward)
{
    const auto now = juce::Time::getMillisecondCounter();
    p.getStateSlots().suppressDirtyTracking (0);
    const auto oneMs = p.getStateSlots().getDirtyTrackingSuppressedUntilMs();
    // Even a zero-length request mutes for at least one millisecond beyond the current counter.
    EXPECT_GE (oneMs, now + 1);
    EXPECT_LE (oneMs, juce::Time::getMillisecondCounter() + 1);

    p.getStateSlots().suppressDirtyTracking (5000);
    const auto later = p.getStateSlots().getDirtyTrackingSuppressedUntilMs();
    EXPECT_TRUE (p.getStateSlots().isDirtyTrackingSuppressed());
    p.getStateSlots().suppressDirtyTracking (10);
    // A shorter request never pulls an existing window's end earlier.
    EXPECT_EQ (p.getStateSlots().getDirtyTrackingSuppressedUntilMs(), later);

    set (p, "inputGain", 5.0f);
    EXPECT_EQ (mask(), 0) << "muted";

    p.getStateSlots().endDirtyTrackingSuppression();
    EXPECT_FALSE (p.getStateSlots().isDirtyTrackingSuppressed());
    set (p, "inputGain", 6.0f);
    EXPECT_EQ (mask(), 1);
}

TEST_F (DirtyTracking, TreeReplacementDuringASwitchLeavesExactlyTheRecomputedMask)
{
    p.prepareToPlay (48000.0, 512);
    set (p, "ureiMix", 10.0f);
    // Switching replaces the parameter tree with B's stored values and recomputes against B's
    // baseline. Both come from the defaults, so ureiMix returns to its default and B is clean.
    p.getStateSlots().switchToStateB();
    // B was seeded with the defaults and has the construction baseline: the replaced tree
    // changed "ureiMix" back, and B is clean.
    EXPECT_EQ (p.getStateSlots().getSlotDirtyMask (1), 0);
    set (p, "cleanMode", 2.0f);
    EXPECT_EQ (p.getStateSlots().getSlotDirtyMask (1), 1 << 14);

    p.getStateSlots().switchToStateA();
    // A's mask is recomputed on return: its ureiMix change (bit 10) is still there.
    EXPECT_EQ (p.getStateSlots().getSlotDirtyMask (0), 1 << 10);
    EXPECT_EQ (p.getStateSlots().getSlotDirtyMask (1), 1 << 14) << "the slot left keeps its mask";
    // A switch ends any mute window it used while the tree was replaced.
    EXPECT_EQ (p.getStateSlots().getDirtyTrackingSuppressedUntilMs(), 0u);
}
