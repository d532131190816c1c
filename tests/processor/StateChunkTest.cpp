/*
 * Checks how the processor writes and reads its state chunk. The chunk is an XML root carrying the
 * slot choice, shortcut flag and bypass flag, the two slot trees STATE_A and STATE_B, and a
 * PRESET_META element with each slot's preset path, dirty mask and baseline. Most tests build a
 * source processor, save it with chunkOf, often edit the parsed XML, load it into a fresh target
 * and compare slots, masks and baselines. On load only the live slot's mask is recomputed, and the
 * inactive slot keeps its stored mask until a switch makes it live. The bypass sits outside the
 * slots and reaches the host only when a restore changes it.
 */
#include "SlotTestSupport.h"
#include "support/GestureRecorder.h"
#include "support/HostAudioThread.h"

#include <vector>

using namespace slot_test;

namespace
{
// The baseline of the default settings, in tracked order: gains, tone and depth sit mid-range,
// the low-cuts are OFF (0), the high-cuts OFF (1), "clipMode" is SAFE (1 of 0..2), "clarityOn"
// and "globalMix" are at their top.
const char* const kDefaultBaselineText =
    "0.500000000,0.000000000,0.500000000,1.000000000,0.500000000,0.500000000,0.000000000,"
    "0.000000000,0.000000000,0.000000000,0.000000000,0.000000000,0.500000000,0.000000000,"
    "0.000000000,1.000000000,1.000000000,0.000000000,1.000000000";

// Both slots with their own values, preset ids, baselines and masks; slot B live, bypass on,
// shortcuts off.
void makeInteresting (MorvVeltraneAudioProcessor& p)
{
    // Slot A changes twice, once on each side of the preset id, yet its recomputed mask later
    // reads 1 << 2, a single dirty field.
    set (p, "inputGain", 3.5f);
    p.getStateSlots().setActivePresetId ("User/Alpha");
    set (p, "toneTilt", -2.37f);
    // Slot B gets edits of its own. The slots never hold bypassOn, so of B's edits only sslMix,
    // set after the preset id, stays dirty: the round trip expects 1 << 9.
    p.getStateSlots().switchToStateB();
    set (p, "tubeMix", 40.0f);
    set (p, "outputLpf", 8000.0f);
    p.getStateSlots().setActivePresetId ("User/Beta");
    set (p, "sslMix", 12.5f);
    set (p, "bypassOn", 1.0f);
    p.setUiShortcutsEnabled (false);
}

// Copies the slot's stored baseline into a vector through the out-parameter of getSlotBaseline.
std::vector<float> baselineOf (MorvVeltraneAudioProcessor& p, int slot)
{
    std::vector<float> values;
    p.getStateSlots().getSlotBaseline (slot, values);
    return values;
}
} // namespace

TEST (StateChunk, FreshInstanceWritesEveryAttributeBothSlotsAndTheDefaultBaselines)
{
    MorvVeltraneAudioProcessor p;

    // The same processor is saved twice, first unprepared and then prepared, so both forms of
    // STATE_B are covered.
    for (bool prepared : { false, true })
    {
        if (prepared)
            p.prepareToPlay (48000.0, 512);

        const auto xml = chunkXml (chunkOf (p));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "VeltraneState");

        const juce::StringArray rootAttributes { "isStateA", "uiShortcutsEnabled", "globalBypassOn", "pluginVersion" };
        // Attributes are read by index, so their order is checked as well as their count and
        // values: A live, shortcuts on, bypass off, then the version.
        const juce::StringArray rootValues { "1", "1", "0", "1.3.0" };
        ASSERT_EQ (xml->getNumAttributes(), rootAttributes.size());
        for (int i = 0; i < rootAttributes.size(); ++i)
        {
            EXPECT_EQ (xml->getAttributeName (i), rootAttributes[i]);
            EXPECT_EQ (xml->getAttributeValue (i), rootValues[i]);
        }

        ASSERT_EQ (xml->getNumChildElements(), 3);
        EXPECT_EQ (xml->getChildElement (0)->getTagName(), "STATE_A");
        EXPECT_EQ (xml->getChildElement (1)->getTagName(), "STATE_B");
        EXPECT_EQ (xml->getChildElement (2)->getTagName(), "PRESET_META");

        // STATE_A is the live tree in slot form; STATE_B stays empty until the first prepare.
        const auto a = treeFromText (xml->getChildByName ("STATE_A")->getAllSubText());
        ASSERT_TRUE (a.isValid());
        EXPECT_EQ (a.getType().toString(), "VeltraneParamsV2");
        EXPECT_EQ ((int) a.getProperty ("filterOffSentinelsVersion"), 1);
        // The bypass is not stored in a slot, but every tracked parameter is.
        EXPECT_TRUE (paramInTree (a, "bypassOn").isVoid());
        for (const auto& id : p.getStateSlots().getTrackedParameterIds())
            EXPECT_FALSE (paramInTree (a, id).isVoid()) << id;

        const auto textB = xml->getChildByName ("STATE_B")->getAllSubText();
        if (prepared)
            EXPECT_TRUE (a.isEquivalentTo (treeFromText (textB)));
        else
            EXPECT_EQ (textB, "0.");

        auto* meta = xml->getChildByName ("PRESET_META");
        const juce::StringArray metaAttributes { "slotAPath", "slotBPath", "dirtyMaskA", "dirtyMaskB" };
        // A fresh instance names the default preset in both slots, and neither slot has a dirty
        // field.
        const juce::StringArray metaValues { "Factory/Default", "Factory/Default", "0", "0" };
        ASSERT_EQ (meta->getNumAttributes(), metaAttributes.size());
        for (int i = 0; i < metaAttributes.size(); ++i)
        {
            EXPECT_EQ (meta->getAttributeName (i), metaAttributes[i]);
            EXPECT_EQ (meta->getAttributeValue (i), metaValues[i]);
        }
        ASSERT_EQ (meta->getNumChildElements(), 2);
        EXPECT_EQ (meta->getChildElement (0)->getTagName(), "BASELINE_A");
        EXPECT_EQ (meta->getChildElement (1)->getTagName(), "BASELINE_B");
        // Both baselines are written as nineteen values with nine decimals, matching the default
        // text exactly.
        EXPECT_EQ (meta->getChildElement (0)->getAllSubText(), kDefaultBaselineText);
        EXPECT_EQ (meta->getChildElement (1)->getAllSubText(), kDefaultBaselineText);
    }
}

TEST (StateChunk, RoundTripRestoresBothSlotsIntoAFreshInstance)
{
    MorvVeltraneAudioProcessor source;
    source.prepareToPlay (48000.0, 512);
    makeInteresting (source);
    // valuesB is captured while B is live, which is also how the chunk is saved.
    const auto valuesB = snapshot (source);
    const auto chunk = chunkOf (source);
    // Switching to A only reads its values. Switching back leaves the source as it was saved, so
    // its next chunk can be compared byte for byte at the restore below.
    source.getStateSlots().switchToStateA();
    const auto valuesA = snapshot (source);
    source.getStateSlots().switchToStateB();

    // Hosts restore before the first prepare as well as after it.
    for (bool restoreBeforePrepare : { true, false })
    {
        SCOPED_TRACE (restoreBeforePrepare ? "restored before the first prepare" : "restored after it");
        MorvVeltraneAudioProcessor target;
        if (! restoreBeforePrepare)
            target.prepareToPlay (44100.0, 128);
        load (target, chunk);
        if (restoreBeforePrepare)
            target.prepareToPlay (44100.0, 128);

        // Everything the chunk holds comes back, down to the bytes of the next save.
        EXPECT_EQ (chunkOf (target), chunkOf (source));
        EXPECT_FALSE (target.getStateSlots().isStateA());
        EXPECT_FALSE (target.getUiShortcutsEnabled());
        EXPECT_TRUE (bypassOn (target));
        EXPECT_EQ (snapshot (target), valuesB);
        for (int s = 0; s < 2; ++s)
        {
            EXPECT_EQ (target.getStateSlots().getSlotPresetId (s), source.getStateSlots().getSlotPresetId (s));
            EXPECT_EQ (target.getStateSlots().getSlotDirtyMask (s), source.getStateSlots().getSlotDirtyMask (s));
            EXPECT_TRUE (target.getStateSlots().isSlotBaselineValid (s));
            const auto expected = baselineOf (source, s);
            const auto actual = baselineOf (target, s);
            // Each failing element is reported with its slot and index.
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_NEAR (actual[i], expected[i], 1.0e-8) << s << " " << i;
        }
        EXPECT_EQ (target.getStateSlots().getSlotDirtyMask (1), 1 << 9);

        target.getStateSlots().switchToStateA();
        // A comes back with its own values except bypassOn. Since the bypass is global, it stays
        // on from B.
        EXPECT_EQ (snapshot (target), [&] { auto v = valuesA; v["bypassOn"] = 1.0f; return v; }());
        EXPECT_EQ (target.getStateSlots().getSlotPresetId (0), "User/Alpha");
        EXPECT_EQ (target.getStateSlots().getSlotDirtyMask (0), 1 << 2);
    }
}

TEST (StateChunk, LoadMutesTheListenerAndLeavesTheRecomputedMask)
{
    MorvVeltraneAudioProcessor source;
    source.prepareToPlay (48000.0, 512);
    makeInteresting (source);
    auto xml = chunkXml (chunkOf (source));

    // The stored mask of the live slot is replaced by the recomputed one; the inactive slot's
    // stays as stored until it becomes live.
    auto* meta = xml->getChildByName ("PRESET_META");
    // The stored masks are overwritten so that recomputed and kept values can be told apart.
    meta->setAttribute ("dirtyMaskB", 5);
    meta->setAttribute ("dirtyMaskA", 3);

    MorvVeltraneAudioProcessor target;
    load (target, xmlChunk (*xml));
    // Live B ignores the stored 5 and gets its recomputed 1 << 9. Inactive A keeps the stored 3.
    EXPECT_EQ (target.getStateSlots().getSlotDirtyMask (1), 1 << 9);
    EXPECT_EQ (target.getStateSlots().getSlotDirtyMask (0), 3);
    // A value of 0 means no window of suppressed dirty tracking remains after the load.
    EXPECT_EQ (target.getStateSlots().getDirtyTrackingSuppressedUntilMs(), 0u);

    target.getStateSlots().switchToStateA();
    // Becoming live replaces the stored 3 with the recomputed mask.
    EXPECT_EQ (target.getStateSlots().getSlotDirtyMask (0), 1 << 2);
}

TEST (StateChunk, MissingOrUnusableMetadataLeavesSlotsCleanOrUntracked)
{
    MorvVeltraneAudioProcessor source;
    source.prepareToPlay (48000.0, 512);
    makeInteresting (source);
    const auto original = chunkXml (chunkOf (source));

    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement& root, juce::XmlElement& meta)> edit;
        bool validA;      // after the load
        int storedMaskA;  // inactive A after the load: the chunk's 5, or 0 when A is untracked
        int maskB;        // live B after the load
        int enteredMaskA; // A after switching to it
    };
    // The original baseline texts are the raw material the cases below cut, extend or corrupt.
    const auto baselineB = original->getChildByName ("PRESET_META")->getChildByName ("BASELINE_B")->getAllSubText();
    const auto baselineA = original->getChildByName ("PRESET_META")->getChildByName ("BASELINE_A")->getAllSubText();

    // A baseline with the wrong number of fields, or with a non-finite value, leaves the slot
    // untracked with mask 0. One extra field is tolerated. 1e39 is beyond float's range of about
    // 3.4e38, so it reads as infinity.
    const Case cases[] = {
        { "eighteen fields for A", [&] (auto&, auto& meta) {
              setText (*meta.getChildByName ("BASELINE_A"), baselineA.upToLastOccurrenceOf (",", false, false)); },
          false, 0, 1 << 9, 0 },
        { "twenty fields for A", [&] (auto&, auto& meta) {
              setText (*meta.getChildByName ("BASELINE_A"), baselineA + ",0.7"); },
          true, 5, 1 << 9, 1 << 2 },
        { "NaN in A", [&] (auto&, auto& meta) {
              setText (*meta.getChildByName ("BASELINE_A"), "nan," + baselineA.fromFirstOccurrenceOf (",", false, false)); },
          false, 0, 1 << 9, 0 },
        { "infinity in A", [&] (auto&, auto& meta) {
              setText (*meta.getChildByName ("BASELINE_A"), baselineA.replace ("0.500000000", "1e39")); },
          false, 0, 1 << 9, 0 },
        { "no baseline for A", [&] (auto&, auto& meta) { meta.removeChildElement (meta.getChildByName ("BASELINE_A"), true); },
          false, 0, 1 << 9, 0 },
        // The live slot without a baseline gets one of the restored values at once: clean.
        { "no baseline for live B", [&] (auto&, auto& meta) { meta.removeChildElement (meta.getChildByName ("BASELINE_B"), true); },
          true, 5, 0, 1 << 2 },
        { "garbage baseline for live B", [&] (auto&, auto& meta) { setText (*meta.getChildByName ("BASELINE_B"), "a,b"); },
          true, 5, 0, 1 << 2 },
        // A field that is no number reads as 0: the high-cut, clarity and mix baselines drop
        // from their top to their bottom.
        { "text fields in live B", [&] (auto&, auto& meta) {
              // The fields that held 1.000000000 now read 0 and differ from the live values. That
              // adds bits 3, 15 and 16 beside the sslMix bit 9.
              setText (*meta.getChildByName ("BASELINE_B"), baselineB.replace ("1.000000000", "x")); },
          true, 5, (1 << 3) | (1 << 9) | (1 << 15) | (1 << 16), 1 << 2 },
        { "no PRESET_META", [&] (auto& root, auto& meta) { root.removeChildElement (&meta, true); },
          false, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // Every case starts from an untouched copy, so edits never pile up between cases.
        auto xml = std::make_unique<juce::XmlElement> (*original);
        // A stored mask of 5 for A shows whether a case keeps the stored value or drops it to 0
        // when A becomes untracked.
        xml->getChildByName ("PRESET_META")->setAttribute ("dirtyMaskA", 5);
        c.edit (*xml, *xml->getChildByName ("PRESET_META"));

        MorvVeltraneAudioProcessor target;
        load (target, xmlChunk (*xml));
        EXPECT_EQ (target.getStateSlots().isSlotBaselineValid (0), c.validA) << c.what;
        EXPECT_TRUE (target.getStateSlots().isSlotBaselineValid (1)) << c.what;
        EXPECT_EQ (target.getStateSlots().getSlotDirtyMask (0), c.storedMaskA) << c.what;
        EXPECT_EQ (target.getStateSlots().getSlotDirtyMask (1), c.maskB) << c.what;

        // Entering A recomputes its mask, or gives it a fresh baseline when it had none.
        target.getStateSlots().switchToStateA();
        EXPECT_TRUE (target.getStateSlots().isSlotBaselineValid (0)) << c.what;
        EXPECT_EQ (target.getStateSlots().getSlotDirtyMask (0), c.enteredMaskA) << c.what;
    }

    // Without PRESET_META both slots name the default preset.
    auto xml = std::make_unique<juce::XmlElement> (*original);
    xml->removeChildElement (xml->getChildByName ("PRESET_META"), true);
    MorvVeltraneAudioProcessor target;
    load (target, xmlChunk (*xml));
    EXPECT_EQ (target.getStateSlots().getSlotPresetId (0), target.getStateSlots().getDefaultPresetId());
    EXPECT_EQ (target.getStateSlots().getSlotPresetId (1), target.getStateSlots().getDefaultPresetId());
}

TEST (StateChunk, MissingAttributesTakeTheirDefaults)
{
    MorvVeltraneAudioProcessor source;
    source.prepareToPlay (48000.0, 512);
    makeInteresting (source);
    auto xml = chunkXml (chunkOf (source));
    for (auto* name : { "isStateA", "uiShortcutsEnabled", "globalBypassOn" })
        xml->removeAttribute (name);
    xml->getChildByName ("PRESET_META")->removeAttribute ("slotBPath");
    xml->getChildByName ("PRESET_META")->removeAttribute ("dirtyMaskA");

    MorvVeltraneAudioProcessor target;
    // The target starts away from the defaults, so the load has to set the defaults actively
    // rather than leave the current values in place.
    target.setUiShortcutsEnabled (false);
    set (target, "bypassOn", 1.0f);
    load (target, xmlChunk (*xml));

    // A missing isStateA reads as true, so A is live and its mask is the one recomputed.
    EXPECT_TRUE (target.getStateSlots().isStateA());
    EXPECT_TRUE (target.getUiShortcutsEnabled());
    EXPECT_FALSE (bypassOn (target));
    // slotAPath survives, and only the removed slotBPath falls back to the default id.
    EXPECT_EQ (target.getStateSlots().getSlotPresetId (0), "User/Alpha");
    EXPECT_EQ (target.getStateSlots().getSlotPresetId (1), target.getStateSlots().getDefaultPresetId());
    EXPECT_EQ (target.getStateSlots().getSlotDirtyMask (0), 1 << 2) << "recomputed for the live slot";
    EXPECT_FLOAT_EQ (realValue (target, "inputGain"), 3.5f);
}

// The slots never carry the bypass, so a restore sets it as a change the host hears, in a
// gesture of its own, and only when it is one: a host loading its project (the chunk's bypass
// as it already is) hears nothing of the bypass, however often it restores. The host's audio
// thread plays throughout.
TEST (StateChunkThread, RestoreBesideTheAudioThreadReportsBypassOnlyWhenItChanges)
{
    struct Case
    {
        bool before, inChunk;
    };
    // All four pairs of bypass before the load and bypass in the chunk are covered.
    for (const auto c : { Case { false, true }, Case { true, false }, Case { true, true }, Case { false, false } })
    {
        SCOPED_TRACE (juce::String ("bypass ") + (c.before ? "on" : "off") + ", chunk " + (c.inChunk ? "on" : "off"));
        // The slot blob was captured with the bypass off whatever the chunk says.
        MorvVeltraneAudioProcessor source;
        auto xml = chunkXml (chunkOf (source));
        // Only the root attribute says what the bypass should be after the load.
        xml->setAttribute ("globalBypassOn", c.inChunk ? 1 : 0);

        MorvVeltraneAudioProcessor target;
        // The bypass is set before the recorder exists, so this change is not counted.
        set (target, "bypassOn", c.before ? 1.0f : 0.0f);
        veltrane::test::HostAudioThread audio (target);
        // Loads happen only after the audio thread has processed at least 20 blocks.
        ASSERT_TRUE (audio.waitForBlocks (20));

        veltrane::test::GestureRecorder host (target);
        // Three restores: only the first can change the bypass. The later ones find it already
        // matching the chunk and must report nothing.
        for (int restore = 0; restore < 3; ++restore)
        {
            load (target, xmlChunk (*xml));
            EXPECT_EQ (bypassOn (target), c.inChunk);
        }

        // A change gives exactly one begin, one end and one value inside that gesture. No change
        // gives none of these.
        const auto changed = c.before != c.inChunk;
        EXPECT_EQ (host.begins[kBypassOn], changed ? 1 : 0);
        EXPECT_EQ (host.ends[kBypassOn], changed ? 1 : 0);
        EXPECT_EQ (host.changesOutsideGestures[kBypassOn], 0);
        EXPECT_EQ (host.changes[kBypassOn], changed ? std::vector<float> { c.inChunk ? 1.0f : 0.0f } : std::vector<float> {});
    }
}

TEST (StateChunk, OlderStatesAreMigratedOnLoadAndMarkedStatesAreNot)
{
    MorvVeltraneAudioProcessor source;
    source.prepareToPlay (48000.0, 512);
    auto xml = chunkXml (chunkOf (source));

    auto tree = treeFromText (xml->getChildByName ("STATE_A")->getAllSubText());
    // Raw values written into the slot tree, to see which ones a load rewrites.
    setParamInTree (tree, "highCutFreq", 20000.0);
    setParamInTree (tree, "outputHpf", 10.00005);
    setParamInTree (tree, "lowCutFreq", 10.01);
    setParamInTree (tree, "outputLpf", 19999.0);

    struct Case { const char* what; juce::var marker; float highCut, outputHpf; };
    // Without the marker the state is migrated: a high-cut of 20000 comes back as 20001 and
    // outputHpf 10.00005 as 0. Any marker at all, even 0 or text, skips the migration and leaves
    // 20000 and 10.
    const Case cases[] = {
        { "no marker", {}, 20001.0f, 0.0f },
        { "marker 1", 1, 20000.0f, 10.0f },
        { "marker 0", 0, 20000.0f, 10.0f },
        { "marker text", "x", 20000.0f, 10.0f },
    };

    for (const auto& c : cases)
    {
        // Each case edits a fresh copy, so removing or setting the marker never carries over to
        // the next case.
        auto state = tree.createCopy();
        if (c.marker.isVoid())
            state.removeProperty ("filterOffSentinelsVersion", nullptr);
        else
            state.setProperty ("filterOffSentinelsVersion", c.marker, nullptr);

        // The same state in both slots: A is applied, B is stored.
        setText (*xml->getChildByName ("STATE_A"), textFromTree (state));
        setText (*xml->getChildByName ("STATE_B"), textFromTree (state));

        MorvVeltraneAudioProcessor target;
        load (target, xmlChunk (*xml));
        EXPECT_FLOAT_EQ (realValue (target, "highCutFreq"), c.highCut) << c.what;
        EXPECT_FLOAT_EQ (realValue (target, "outputHpf"), c.outputHpf) << c.what;
        EXPECT_NEAR (realValue (target, "lowCutFreq"), 10.0f, 1.0e-3f) << c.what; // 10.01 is a frequency
        EXPECT_FLOAT_EQ (realValue (target, "outputLpf"), 19999.0f) << c.what;

        // The stored B blob is marked after every load, and its high-cut follows the same
        // migration as the applied values. lowCutFreq stays at the raw 10.01 there, while the
        // applied parameter reads about 10.
        const auto storedB = blobTree (target.getStateSlots().getStoredSlotBlob (1));
        EXPECT_TRUE (storedB.hasProperty ("filterOffSentinelsVersion")) << c.what;
        EXPECT_FLOAT_EQ ((float) paramInTree (storedB, "highCutFreq"), c.highCut) << c.what;
        EXPECT_FLOAT_EQ ((float) paramInTree (storedB, "lowCutFreq"), 10.01f) << c.what;
    }
}

TEST (StateChunk, PresetIdsWithAnyPrintableTextSurviveTheRoundTrip)
{
    // Everything the XML writer escapes must get through the reader's checks.
    const juce::String ids[] = {
        "User/Rock & Roll <Live> \"take\" 'two'",
        juce::String (juce::CharPointer_UTF8 ("User/Stra\xc3\x9f" "e \xe2\x80\x94 \xf0\x9f\x8e\xb8")),
        "User/and;semicolon #1 &amp; 100%",
    };

    for (const auto& id : ids)
    {
        MorvVeltraneAudioProcessor source;
        // The id is set on the live slot A of an unprepared source, and the source's chunk is
        // loaded into the target directly.
        source.getStateSlots().setActivePresetId (id);
        MorvVeltraneAudioProcessor target;
        load (target, chunkOf (source));
        EXPECT_EQ (target.getStateSlots().getSlotPresetId (0), id);
    }
}
