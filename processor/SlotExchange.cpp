// Whole-slot operations behind the editor's A/B state menu: copy one slot onto the other, reset
// a slot to the defaults, export a slot's state and import one (the editor keeps the exported
// state, with the slot's preset id, dirty flag and baseline, in its state clipboard).
// None of them changes the global bypass.

#include "processor/PluginProcessor.h"
#include "processor/SlotTreeFunctions.h"
#include "processor/StateXml.h"
#include "processor/TrackedValues.h"

bool MorvVeltraneAudioProcessor::isValidStateBlob (const juce::MemoryBlock& blob) const
{
    const auto tree = StateXml::readStateTree (blob);
    return tree.isValid() && tree.getType() == parameters.state.getType();
}

bool MorvVeltraneAudioProcessor::getSlotStateBlob (int slot, juce::MemoryBlock& out)
{
    slot = clampSlotIndex (slot);

    if (slot == liveSlotIndex())
    {
        // The live slot's stored blob may lag behind the parameters: capture afresh.
        if (! captureLiveStateInto (out))
            return false;
        return isValidStateBlob (out);
    }

    {
        const juce::SpinLock::ScopedLockType lock (stateLock);
        copyBlob (out, slots[slot].stateBlob);
    }
    return isValidStateBlob (out);
}

bool MorvVeltraneAudioProcessor::loadSlotState (int slot, const juce::MemoryBlock& blob)
{
    slot = clampSlotIndex (slot);
    if (! isValidStateBlob (blob))
        return false;

    auto tree = StateXml::readStateTree (blob);
    migrateStateTree (tree);
    stripNonSlotState (tree);

    juce::MemoryBlock normalised;
    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, normalised);
    if (normalised.isEmpty())
        return false;

    {
        const juce::SpinLock::ScopedLockType lock (stateLock);
        slots[slot].stateBlob = normalised;
    }

    if (slot == liveSlotIndex())
        return applySlotBlob (normalised);

    requestChangeBroadcast();
    return true;
}

void MorvVeltraneAudioProcessor::setSlotMeta (int slot, const juce::String& id, bool dirty, bool valid,
                                              const std::vector<float>& values)
{
    slot = clampSlotIndex (slot);
    auto& s = slots[slot];

    s.setPresetId (id.isNotEmpty() ? id : getDefaultPresetId());

    for (int i = 0; i < kNumTrackedParams; ++i)
    {
        const auto v = (size_t) i < values.size() ? values[(size_t) i] : 0.0f;
        s.baseline[(size_t) i].store (TrackedValues::quantise (TrackedValues::kindOf (trackedParameterIds[i]),
                                                               getTrackedParameter (i), v));
    }
    s.baselineValid.store (valid);

    // The live slot's values are known: its mask is what they differ in from the new baseline,
    // so that changing parameters later can never show it clean while they still differ. An
    // inactive slot records the dirty flag as one bit until a switch recomputes it.
    if (valid && slot == liveSlotIndex())
        s.dirtyMask.store (computeDirtyMask (slot));
    else
        s.dirtyMask.store (valid && dirty ? 1 : 0);

    bumpPresetRevision();
}

bool MorvVeltraneAudioProcessor::copySlot (int from, int to)
{
    from = clampSlotIndex (from);
    to = clampSlotIndex (to);
    if (from == to)
        return true;

    juce::MemoryBlock blob;
    if (! getSlotStateBlob (from, blob))
        return false;

    std::vector<float> baseline;
    getSlotBaseline (from, baseline);
    const auto id = slots[from].getPresetId().trim();
    const auto dirty = slots[from].dirtyMask.load() != 0;
    const auto valid = slots[from].baselineValid.load();

    if (! loadSlotState (to, blob))
        return false;

    setSlotMeta (to, id.isNotEmpty() ? id : juce::String ("Factory/Default"), dirty, valid, baseline);
    return true;
}

bool MorvVeltraneAudioProcessor::resetSlotToDefault (int slot)
{
    slot = clampSlotIndex (slot);

    auto defaults = parameters.copyState();
    resetParamsToDefaults (defaults, parameters);
    defaults.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    stripNonSlotState (defaults);

    juce::MemoryBlock block;
    if (auto xml = defaults.createXml())
        copyXmlToBinary (*xml, block);
    if (block.isEmpty())
        return false;

    std::vector<float> baseline ((size_t) kNumTrackedParams, 0.0f);
    for (int i = 0; i < kNumTrackedParams; ++i)
        if (auto* p = getTrackedParameter (i))
            baseline[(size_t) i] = quantiseNormalisedValue (parameters, trackedParameterIds[i], p->getDefaultValue());

    if (! loadSlotState (slot, block))
        return false;

    setSlotMeta (slot, "Factory/Default", false, true, baseline);
    return true;
}
