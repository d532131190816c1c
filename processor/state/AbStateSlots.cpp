#include "processor/state/AbStateSlots.h"

#include "processor/Parameters.h"
#include "processor/presets/PresetManager.h"
#include "processor/state/SlotChunk.h"
#include "processor/state/SlotTreeFunctions.h"
#include "processor/state/StateMigration.h"
#include "processor/state/StateXml.h"

namespace
{
int clampSlotIndex (int slot) noexcept
{
    return slot < 0 ? 0 : (slot > 1 ? 1 : slot);
}

// The tree written as a slot blob; empty when the tree gives no XML.
juce::MemoryBlock writeBlob (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

// A tree that goes into a slot as it is now: marked as current and stripped to slot form.
void markAsSlotState (juce::ValueTree& tree)
{
    tree.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    stripNonSlotState (tree);
}

juce::uint64 packMuteWindow (juce::uint32 startMs, juce::uint32 lengthMs) noexcept
{
    return ((juce::uint64) startMs << 32) | lengthMs;
}

juce::uint32 muteWindowStart (juce::uint64 window) noexcept { return (juce::uint32) (window >> 32); }
juce::uint32 muteWindowLength (juce::uint64 window) noexcept { return (juce::uint32) window; }

// What is left of a window at `nowMs`: the time to its end, or 0 when none is open or it has
// ended. The unsigned difference is right across the counter's wrap. A clock read on another
// thread a moment before the window opened still finds it open (up to one length early), so a
// later end is never taken for one that has passed.
juce::uint32 muteWindowRemaining (juce::uint64 window, juce::uint32 nowMs) noexcept
{
    const auto length = muteWindowLength (window);
    const auto left = muteWindowStart (window) + length - nowMs;
    return left <= 2 * length ? left : 0;
}
} // namespace

//==============================================================================
// Both slots start on the default preset with a baseline of the initial values; the listener
// is registered last, so it never sees a half-built unit.
AbStateSlots::AbStateSlots (juce::AudioProcessorValueTreeState& parameterTree, const PresetManager* store,
                            Callbacks callbacksToUse)
    : parameters (parameterTree), presetStore (store), callbacks (std::move (callbacksToUse))
{
    jassert (callbacks.metadataChanged != nullptr && callbacks.contentChanged != nullptr && callbacks.edited != nullptr);

    for (int i = 0; i < kNumTrackedParams; ++i)
    {
        trackedParameterIds.add (TrackedValues::ids[(size_t) i]);
        trackedParameterIndex.emplace (trackedParameterIds[i], i);
        trackedParameters[(size_t) i] = parameters.getParameter (trackedParameterIds[i]);
    }

    const auto defaultId = getDefaultPresetId();
    for (int s = 0; s < 2; ++s)
    {
        slots[s].resetTracking();
        setPresetId (s, defaultId);
    }

    captureBaseline (0);
    captureBaseline (1);

    for (const auto& id : trackedParameterIds)
        parameters.addParameterListener (id, this);
}

AbStateSlots::~AbStateSlots()
{
    for (const auto& id : trackedParameterIds)
        parameters.removeParameterListener (id, this);
}

//==============================================================================
AbStateSlots::LiveSlotInfo AbStateSlots::getLiveSlotInfo() const
{
    LiveSlotInfo info;
    const juce::SpinLock::ScopedLockType lock (metaLock);
    info.index = liveSlotIndex();
    info.presetId = slots[info.index].presetId;
    info.dirtyMask = slots[info.index].dirtyMask.load();
    return info;
}

void AbStateSlots::setLiveSlot (int slot)
{
    const juce::SpinLock::ScopedLockType lock (metaLock);
    slotALive.store (slot == 0);
}

void AbStateSlots::setPresetId (int slot, const juce::String& id)
{
    juce::String copy (id);
    const juce::SpinLock::ScopedLockType lock (metaLock);
    slots[slot].presetId.swapWith (copy); // the old id is released outside the lock
}

juce::String AbStateSlots::getSlotPresetId (int slot) const
{
    const juce::SpinLock::ScopedLockType lock (metaLock);
    return slots[clampSlotIndex (slot)].presetId;
}

int AbStateSlots::getSlotDirtyMask (int slot) const noexcept
{
    return slots[clampSlotIndex (slot)].dirtyMask.load();
}

bool AbStateSlots::isSlotBaselineValid (int slot) const noexcept
{
    return slots[clampSlotIndex (slot)].baselineValid.load();
}

AbStateSlots::Baseline AbStateSlots::readBaseline (int slot) const noexcept
{
    Baseline values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = slots[slot].baseline[i].load();
    return values;
}

void AbStateSlots::getSlotBaseline (int slot, std::vector<float>& out) const
{
    const auto values = readBaseline (clampSlotIndex (slot));
    out.assign (values.begin(), values.end());
}

juce::MemoryBlock AbStateSlots::getStoredSlotBlob (int slot) const
{
    juce::MemoryBlock blob;
    const juce::SpinLock::ScopedLockType lock (blobLock);
    copyBlob (blob, slots[clampSlotIndex (slot)].stateBlob);
    return blob;
}

juce::String AbStateSlots::getDefaultPresetId() const
{
    const auto& factoryDefault = PresetManager::defaultPresetId;
    if (presetStore == nullptr)
        return factoryDefault;

    auto existsAsPreset = [this] (const juce::String& id)
    {
        const auto file = presetStore->resolvePresetFile (id);
        return file.getFullPathName().isNotEmpty() && file.existsAsFile();
    };

    if (existsAsPreset (factoryDefault))
        return factoryDefault;
    if (existsAsPreset ("Default"))
        return "Default";

    const auto ids = presetStore->getPresetIds();
    return ids.isEmpty() ? factoryDefault : ids[0];
}

//==============================================================================
// copyState() flushes parameter changes that have not reached the tree yet (JUCE moves them
// there only from a message-thread timer), so a change made just before a switch, save or copy
// is part of the capture.
bool AbStateSlots::captureLiveState (juce::MemoryBlock& dest)
{
    auto copy = parameters.copyState();
    markAsSlotState (copy);
    dest = writeBlob (copy);
    return ! dest.isEmpty();
}

bool AbStateSlots::applySlotBlob (const juce::MemoryBlock& blob)
{
    if (blob.isEmpty())
        return false;

    const ScopedOperation operation (*this);
    return applyStateTree (StateXml::readStateTree (blob));
}

bool AbStateSlots::applyStateTree (juce::ValueTree incoming)
{
    if (! incoming.isValid() || ! incoming.hasType (kParameterTreeType))
        return false;

    migrateStateTree (incoming);
    stripNonSlotState (incoming);
    replaceNonFiniteParamValues (incoming, parameters);

    // The bypass belongs to no slot: it stays as it is.
    giveCurrentBypassValue (incoming, parameters);

    parameters.replaceState (incoming);
    callbacks.contentChanged();
    return true;
}

void AbStateSlots::normaliseStateBlob (juce::MemoryBlock& blob)
{
    auto tree = StateXml::readStateTree (blob);
    if (! tree.isValid())
        return;

    migrateStateTree (tree);
    stripNonSlotState (tree);

    auto normalised = writeBlob (tree);
    if (! normalised.isEmpty())
        blob.swapWith (normalised);
}

bool AbStateSlots::isValidStateBlob (const juce::MemoryBlock& blob) const
{
    const auto tree = StateXml::readStateTree (blob);
    return tree.isValid() && tree.hasType (kParameterTreeType);
}

//==============================================================================
void AbStateSlots::switchToStateA() { switchToSlot (0); }
void AbStateSlots::switchToStateB() { switchToSlot (1); }

void AbStateSlots::switchToSlot (int entering)
{
    const ScopedOperation operation (*this);
    if (liveSlotIndex() == entering)
        return;

    const auto leaving = 1 - entering;
    suppressDirtyTracking (80);

    // Capture outside the blob lock (copyState takes the tree's lock), then store.
    juce::MemoryBlock captured;
    captureLiveState (captured);
    {
        const juce::SpinLock::ScopedLockType lock (blobLock);
        slots[leaving].stateBlob.swapWith (captured);
    }

    setLiveSlot (entering);
    settleLiveSlot (entering);
    callbacks.edited();
}

// The end of a switch or a host load, inside its mute window: the slot's stored blob becomes
// the parameters (an empty or unusable one leaves the values as they are, and they become this
// slot's settings), the slot gets a baseline if it has none, its mask is recomputed, and the
// window closes.
void AbStateSlots::settleLiveSlot (int live)
{
    const auto blob = getStoredSlotBlob (live);
    if (! blob.isEmpty())
        applySlotBlob (blob);

    ensureBaseline (live);
    recomputeDirtyMask (live);
    endDirtyTrackingSuppression();
}

// Hosts usually restore a project's state before they first prepare the plug-in; a slot that
// the restore has filled keeps its blob.
void AbStateSlots::seedInactiveSlot()
{
    // Later prepares (JUCE's wrappers may prepare again from the audio callback) return here,
    // before the operation lock.
    if (inactiveSlotSeeded.load())
        return;

    const ScopedOperation operation (*this);
    if (inactiveSlotSeeded.exchange (true))
        return;

    const auto inactive = 1 - liveSlotIndex();
    if (! getStoredSlotBlob (inactive).isEmpty())
        return;

    juce::MemoryBlock captured;
    captureLiveState (captured);

    const juce::SpinLock::ScopedLockType lock (blobLock);
    if (slots[inactive].stateBlob.isEmpty())
        slots[inactive].stateBlob.swapWith (captured);
}

//==============================================================================
// Dirty tracking: which parameters of the live slot differ from the preset it came from.
juce::RangedAudioParameter* AbStateSlots::getTrackedParameter (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, kNumTrackedParams) ? trackedParameters[(size_t) index] : nullptr;
}

int AbStateSlots::getTrackedParameterIndex (const juce::String& id) const
{
    const auto found = trackedParameterIndex.find (id);
    return found != trackedParameterIndex.end() ? found->second : -1;
}

// The tracked parameters' current values as a baseline holds them; a parameter that does not
// exist keeps the slot's old value.
AbStateSlots::Baseline AbStateSlots::liveValuesAsBaseline (int slot) const
{
    auto values = readBaseline (slot);
    for (int i = 0; i < kNumTrackedParams; ++i)
        if (auto* p = getTrackedParameter (i))
            values[(size_t) i] = TrackedValues::quantise (TrackedValues::kindOf (trackedParameterIds[i]), p, p->getValue());
    return values;
}

void AbStateSlots::storeCleanBaseline (StateSlot& slot, const Baseline& values) noexcept
{
    for (size_t i = 0; i < values.size(); ++i)
        slot.baseline[i].store (values[i]);
    slot.dirtyMask.store (0);
    slot.baselineValid.store (true);
}

void AbStateSlots::captureBaseline (int slot)
{
    if (! juce::isPositiveAndBelow (slot, 2))
        return;

    const auto values = liveValuesAsBaseline (slot);
    {
        const juce::SpinLock::ScopedLockType lock (metaLock);
        storeCleanBaseline (slots[slot], values);
    }
    callbacks.metadataChanged();
}

void AbStateSlots::ensureBaseline (int slot)
{
    if (! juce::isPositiveAndBelow (slot, 2) || slots[slot].baselineValid.load())
        return;

    if (getSlotPresetId (slot).isEmpty())
        setPresetId (slot, getDefaultPresetId());
    captureBaseline (slot);
}

// The mask of tracked parameters whose current value shows a different text than the baseline.
int AbStateSlots::computeDirtyMask (const Baseline& baseline) const
{
    int mask = 0;
    for (int i = 0; i < kNumTrackedParams; ++i)
    {
        auto* p = getTrackedParameter (i);
        if (p == nullptr)
            continue;

        const auto kind = TrackedValues::kindOf (trackedParameterIds[i]);
        const auto current = TrackedValues::quantise (kind, p, p->getValue());
        const auto base = TrackedValues::quantise (kind, p, baseline[(size_t) i]);
        if (! TrackedValues::match (kind, p, current, base))
            mask |= 1 << i;
    }
    return mask;
}

void AbStateSlots::recomputeDirtyMask (int slot)
{
    if (! juce::isPositiveAndBelow (slot, 2) || ! slots[slot].baselineValid.load())
        return;

    slots[slot].dirtyMask.store (computeDirtyMask (readBaseline (slot)));
    callbacks.metadataChanged();
}

void AbStateSlots::setActivePresetId (const juce::String& id)
{
    const ScopedOperation operation (*this);
    auto presetId = id.isNotEmpty() ? id : getDefaultPresetId();
    bool changed = false;
    {
        const juce::SpinLock::ScopedLockType lock (metaLock);
        const auto live = liveSlotIndex();
        const auto values = liveValuesAsBaseline (live);
        changed = slots[live].presetId != presetId || slots[live].dirtyMask.load() != 0
                  || ! slots[live].baselineValid.load() || readBaseline (live) != values;
        slots[live].presetId.swapWith (presetId);
        storeCleanBaseline (slots[live], values);
    }
    callbacks.metadataChanged();
    if (changed)
        callbacks.edited();
    endDirtyTrackingSuppression();
}

void AbStateSlots::suppressDirtyTracking (int ms)
{
    const auto now = juce::Time::getMillisecondCounter();
    const auto length = (juce::uint32) juce::jmax (1, ms);
    const auto opened = packMuteWindow (now, length);
    auto current = stateSuppressWindow.load();

    // The end of the window only moves forward, so concurrent openers keep the later end.
    while (length > muteWindowRemaining (current, now))
        if (stateSuppressWindow.compare_exchange_weak (current, opened))
            break;
}

bool AbStateSlots::isDirtyTrackingSuppressed() const noexcept
{
    return muteWindowRemaining (stateSuppressWindow.load(), juce::Time::getMillisecondCounter()) > 0;
}

juce::uint32 AbStateSlots::getDirtyTrackingSuppressedUntilMs() const noexcept
{
    const auto window = stateSuppressWindow.load();
    return muteWindowLength (window) == 0 ? 0 : muteWindowStart (window) + muteWindowLength (window);
}

void AbStateSlots::endDirtyTrackingSuppression() noexcept
{
    stateSuppressWindow.store (0, std::memory_order_release);
}

// Runs on whichever thread changed the parameter, the host's audio or automation thread
// included: no lock, no allocation, no access to the parameter tree.
void AbStateSlots::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (isDirtyTrackingSuppressed())
        return;

    const auto found = trackedParameterIndex.find (parameterID);
    if (found == trackedParameterIndex.end())
        return;

    const auto index = found->second;
    auto& slot = slots[liveSlotIndex()];
    if (! slot.baselineValid.load())
        return;

    auto* p = getTrackedParameter (index);
    const auto kind = TrackedValues::kindOf (parameterID);
    const auto value = p != nullptr ? p->getValue() : juce::jlimit (0.0f, 1.0f, newValue);
    const auto matches = TrackedValues::match (kind, p, TrackedValues::quantise (kind, p, value),
                                               TrackedValues::quantise (kind, p, slot.baseline[(size_t) index].load()));

    const int bit = 1 << index;
    auto oldMask = slot.dirtyMask.load();
    int newMask = 0;
    do
    {
        newMask = matches ? (oldMask & ~bit) : (oldMask | bit);
        if (newMask == oldMask)
            return;
    } while (! slot.dirtyMask.compare_exchange_weak (oldMask, newMask));

    if ((oldMask == 0) != (newMask == 0))
        callbacks.metadataChanged();
}

//==============================================================================
// Whole-slot operations. None of them changes the global bypass.
bool AbStateSlots::getSlotStateBlob (int slot, juce::MemoryBlock& out)
{
    slot = clampSlotIndex (slot);
    const ScopedOperation operation (*this);

    // The live slot's stored blob may lag behind the parameters: capture afresh.
    if (slot == liveSlotIndex())
    {
        if (! captureLiveState (out))
            return false;
    }
    else
    {
        out = getStoredSlotBlob (slot);
    }
    return isValidStateBlob (out);
}

bool AbStateSlots::loadSlotState (int slot, const juce::MemoryBlock& blob)
{
    slot = clampSlotIndex (slot);
    if (! isValidStateBlob (blob))
        return false;

    auto tree = StateXml::readStateTree (blob);
    migrateStateTree (tree);
    stripNonSlotState (tree);

    const auto normalised = writeBlob (tree);
    if (normalised.isEmpty())
        return false;

    const ScopedOperation operation (*this);
    {
        const juce::SpinLock::ScopedLockType lock (blobLock);
        slots[slot].stateBlob = normalised;
    }

    // The stored blob is part of the host state even when applying it fails.
    callbacks.edited();

    if (slot == liveSlotIndex())
        return applySlotBlob (normalised);

    callbacks.contentChanged();
    return true;
}

void AbStateSlots::setSlotMeta (int slot, const juce::String& id, bool dirty, bool valid, const std::vector<float>& values)
{
    slot = clampSlotIndex (slot);
    const auto presetId = id.isNotEmpty() ? id : getDefaultPresetId();

    Baseline baseline {};
    for (int i = 0; i < kNumTrackedParams; ++i)
    {
        const auto v = (size_t) i < values.size() ? values[(size_t) i] : 0.0f;
        baseline[(size_t) i] = TrackedValues::quantise (TrackedValues::kindOf (trackedParameterIds[i]), getTrackedParameter (i), v);
    }

    const ScopedOperation operation (*this);

    // The live slot's values are known: its mask is what they differ in from the new baseline,
    // so that changing parameters later can never show it clean while they still differ. An
    // inactive slot records the dirty flag as one bit until a switch recomputes it.
    const auto liveMask = computeDirtyMask (baseline);
    {
        juce::String copy (presetId);
        const juce::SpinLock::ScopedLockType lock (metaLock);
        auto& s = slots[slot];
        s.presetId.swapWith (copy);
        for (size_t i = 0; i < baseline.size(); ++i)
            s.baseline[i].store (baseline[i]);
        s.baselineValid.store (valid);
        s.dirtyMask.store (! valid ? 0 : (slot == liveSlotIndex() ? liveMask : (dirty ? 1 : 0)));
    }

    callbacks.metadataChanged();
    callbacks.edited();
}

bool AbStateSlots::copySlot (int from, int to)
{
    from = clampSlotIndex (from);
    to = clampSlotIndex (to);
    if (from == to)
        return true;

    const ScopedOperation operation (*this);

    juce::MemoryBlock blob;
    if (! getSlotStateBlob (from, blob))
        return false;

    std::vector<float> baseline;
    getSlotBaseline (from, baseline);
    const auto id = getSlotPresetId (from).trim();
    const auto dirty = isSlotDirty (from);
    const auto valid = isSlotBaselineValid (from);

    if (! loadSlotState (to, blob))
        return false;

    setSlotMeta (to, id.isNotEmpty() ? id : PresetManager::defaultPresetId, dirty, valid, baseline);
    return true;
}

bool AbStateSlots::resetSlotToDefault (int slot)
{
    slot = clampSlotIndex (slot);
    const ScopedOperation operation (*this);

    auto defaults = parameters.copyState();
    resetParamsToDefaults (defaults, parameters);
    markAsSlotState (defaults);

    const auto block = writeBlob (defaults);
    if (block.isEmpty())
        return false;

    std::vector<float> baseline ((size_t) kNumTrackedParams, 0.0f);
    for (int i = 0; i < kNumTrackedParams; ++i)
        if (auto* p = getTrackedParameter (i))
            baseline[(size_t) i] = TrackedValues::quantiseNormalisedValue (parameters, trackedParameterIds[i], p->getDefaultValue());

    if (! loadSlotState (slot, block))
        return false;

    setSlotMeta (slot, PresetManager::defaultPresetId, false, true, baseline);
    return true;
}

//==============================================================================
void AbStateSlots::writeToChunk (juce::XmlElement& root)
{
    const ScopedOperation operation (*this);
    std::array<SlotChunk::SlotRecord, 2> records;
    int live = 0;
    {
        const juce::SpinLock::ScopedLockType lock (metaLock);
        live = liveSlotIndex();
        for (int s = 0; s < 2; ++s)
        {
            records[(size_t) s].presetId = slots[s].presetId;
            records[(size_t) s].dirtyMask = slots[s].dirtyMask.load();
        }
    }
    for (int s = 0; s < 2; ++s)
        records[(size_t) s].baseline = readBaseline (s);

    // The live slot's blob is refreshed first, so the chunk holds the current parameters.
    juce::MemoryBlock captured;
    captureLiveState (captured);
    {
        const juce::SpinLock::ScopedLockType lock (blobLock);
        slots[live].stateBlob.swapWith (captured);
        for (int s = 0; s < 2; ++s)
            copyBlob (records[(size_t) s].blob, slots[s].stateBlob);
    }

    SlotChunk::write (root, live == 0, records);
}

void AbStateSlots::restoreFromChunk (const juce::XmlElement& root)
{
    auto chunk = SlotChunk::read (root);

    // Blobs: a decodable one replaces the slot's, in slot form when it parses.
    for (auto& s : chunk.slots)
        if (s.hasBlob)
            normaliseStateBlob (s.blob);

    const ScopedOperation operation (*this);
    {
        const juce::SpinLock::ScopedLockType lock (blobLock);
        for (int s = 0; s < 2; ++s)
            if (chunk.slots[(size_t) s].hasBlob)
                slots[s].stateBlob.swapWith (chunk.slots[(size_t) s].blob);
    }

    // Metadata and the live slot, published together so that no reader sees one slot's id with
    // the other slot live. The default id may read the preset folder: it is looked up first.
    using Source = SlotChunk::RestoredSlot::PresetIdSource;
    juce::String defaultId;
    for (auto& s : chunk.slots)
        if (s.presetIdSource == Source::defaultPreset)
        {
            if (defaultId.isEmpty())
                defaultId = getDefaultPresetId();
            s.presetId = defaultId;
        }
    {
        const juce::SpinLock::ScopedLockType lock (metaLock);
        for (int s = 0; s < 2; ++s)
        {
            auto& from = chunk.slots[(size_t) s];
            auto& slot = slots[s];

            if (from.presetIdSource != Source::keep)
                slot.presetId.swapWith (from.presetId); // the old id is released outside the lock

            if (from.baselineValid)
                for (size_t i = 0; i < from.baseline.size(); ++i)
                    slot.baseline[i].store (from.baseline[i]);
            slot.baselineValid.store (from.baselineValid);
            slot.dirtyMask.store (from.dirtyMask);
        }
        slotALive.store (chunk.slotALive);
    }

    suppressDirtyTracking (100);
    settleLiveSlot (chunk.slotALive ? 0 : 1);
}
