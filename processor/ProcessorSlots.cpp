// The A/B slots: capture of the live parameter tree into a slot blob, applying a slot blob to
// the tree, switching between the slots and the one-time seeding of the inactive slot.

#include "processor/PluginProcessor.h"
#include "processor/SlotTreeFunctions.h"
#include "processor/StateXml.h"
#include "processor/TrackedValues.h"

//==============================================================================
// Constructor steps after the parameter pointers are cached: the tracked-parameter table,
// both slots on the default preset with a baseline of the initial values, then the listener.
void MorvVeltraneAudioProcessor::initialiseSlotsAndTracking()
{
    trackedParameterIds.clear();
    trackedParameterIndex.clear();
    for (int i = 0; i < kNumTrackedParams; ++i)
    {
        trackedParameterIds.add (TrackedValues::ids[(size_t) i]);
        trackedParameterIndex.emplace (trackedParameterIds[i], i);
        trackedParameters[(size_t) i] = parameters.getParameter (trackedParameterIds[i]);
    }

    for (int s = 0; s < 2; ++s)
    {
        slots[s].resetTracking();
        slots[s].setPresetId (getDefaultPresetId());
    }

    captureBaseline (0);
    captureBaseline (1);

    for (const auto& id : trackedParameterIds)
        parameters.addParameterListener (id, this);
}

void MorvVeltraneAudioProcessor::releaseSlotsAndTracking()
{
    for (const auto& id : trackedParameterIds)
        parameters.removeParameterListener (id, this);
}

//==============================================================================
// Writes the live tree in slot form into dest. copyState() flushes parameter changes that have
// not reached the tree yet (JUCE moves them there only from a message-thread timer), so a change
// made just before a switch, save or copy is part of the capture.
bool MorvVeltraneAudioProcessor::captureLiveStateInto (juce::MemoryBlock& dest)
{
    auto copy = parameters.copyState();
    copy.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    stripNonSlotState (copy);

    dest.reset();
    if (auto xml = copy.createXml())
    {
        copyXmlToBinary (*xml, dest);
        return true;
    }
    return false;
}

void MorvVeltraneAudioProcessor::captureLiveState (juce::MemoryBlock& dest)
{
    captureLiveStateInto (dest);
}

//==============================================================================
// Applies a parsed tree in slot form to the parameters, keeping the current bypass.
bool MorvVeltraneAudioProcessor::applyParsedStateTree (juce::ValueTree incoming)
{
    if (! incoming.isValid() || incoming.getType() != parameters.state.getType())
        return false;

    migrateStateTree (incoming);
    stripNonSlotState (incoming);
    replaceNonFiniteParamValues (incoming, parameters);

    // The bypass belongs to no slot: the incoming tree gets the parameter's current value
    // (not the tree's, which may lag behind until JUCE's timer flushes it).
    if (auto* bypass = parameters.getParameter (ParamIDs::bypassOn))
    {
        juce::ValueTree bypassChild ("PARAM");
        bypassChild.setProperty ("id", ParamIDs::bypassOn, nullptr);
        bypassChild.setProperty ("value", (double) bypass->convertFrom0to1 (bypass->getValue()), nullptr);
        incoming.appendChild (bypassChild, nullptr);
    }

    parameters.replaceState (incoming);
    requestChangeBroadcast();
    return true;
}

bool MorvVeltraneAudioProcessor::applySlotBlob (const juce::MemoryBlock& blob)
{
    if (blob.isEmpty())
        return false;
    return applyParsedStateTree (StateXml::readStateTree (blob));
}

void MorvVeltraneAudioProcessor::normaliseStateBlob (juce::MemoryBlock& blob)
{
    auto tree = StateXml::readStateTree (blob);
    if (! tree.isValid())
        return;

    migrateStateTree (tree);
    stripNonSlotState (tree);

    if (auto xml = tree.createXml())
    {
        juce::MemoryBlock normalised;
        copyXmlToBinary (*xml, normalised);
        blob.swapWith (normalised);
    }
}

//==============================================================================
void MorvVeltraneAudioProcessor::switchToStateA() { switchToSlot (0); }
void MorvVeltraneAudioProcessor::switchToStateB() { switchToSlot (1); }

void MorvVeltraneAudioProcessor::switchToSlot (int entering)
{
    if (liveSlotIndex() == entering)
        return;

    const auto leaving = 1 - entering;
    suppressDirtyTracking (80);

    // Capture outside the spin lock (copyState takes the tree's lock), then store.
    juce::MemoryBlock captured;
    captureLiveStateInto (captured);
    {
        const juce::SpinLock::ScopedLockType lock (stateLock);
        slots[leaving].stateBlob.swapWith (captured);
    }

    isStateA.store (entering == 0);

    juce::MemoryBlock incoming;
    {
        const juce::SpinLock::ScopedLockType lock (stateLock);
        copyBlob (incoming, slots[entering].stateBlob);
    }

    // An empty or unusable blob leaves the values as they are; they become this slot's settings.
    if (! incoming.isEmpty())
        applySlotBlob (incoming);

    ensureBaseline (entering);
    recomputeDirtyMask (entering);
    endDirtyTrackingSuppression();
}

//==============================================================================
// First step of prepareToPlay. Hosts usually restore a project's state before they first
// prepare the plug-in; a slot that the restore has filled keeps its blob.
void MorvVeltraneAudioProcessor::seedInactiveSlot()
{
    if (inactiveSlotSeeded.exchange (true))
        return;

    const auto inactive = 1 - liveSlotIndex();
    {
        const juce::SpinLock::ScopedLockType lock (stateLock);
        if (! slots[inactive].stateBlob.isEmpty())
            return;
    }

    juce::MemoryBlock captured;
    captureLiveStateInto (captured);

    const juce::SpinLock::ScopedLockType lock (stateLock);
    if (slots[inactive].stateBlob.isEmpty())
        slots[inactive].stateBlob.swapWith (captured);
}

//==============================================================================
juce::String MorvVeltraneAudioProcessor::getDefaultPresetId() const
{
    const juce::String factoryDefault ("Factory/Default");
    if (presetManager == nullptr)
        return factoryDefault;

    auto existsAsPreset = [this] (const juce::String& id)
    {
        const auto file = presetManager->resolvePresetFile (id);
        return file.getFullPathName().isNotEmpty() && file.existsAsFile();
    };

    if (existsAsPreset (factoryDefault))
        return factoryDefault;
    if (existsAsPreset ("Default"))
        return "Default";

    const auto ids = presetManager->getPresetIds();
    return ids.isEmpty() ? factoryDefault : ids[0];
}

//==============================================================================
juce::String MorvVeltraneAudioProcessor::getSlotPresetId (int slot) const
{
    return slots[clampSlotIndex (slot)].getPresetId();
}

bool MorvVeltraneAudioProcessor::isSlotDirty (int slot) const noexcept
{
    return slots[clampSlotIndex (slot)].dirtyMask.load() != 0;
}

bool MorvVeltraneAudioProcessor::isSlotBaselineValid (int slot) const noexcept
{
    return slots[clampSlotIndex (slot)].baselineValid.load();
}

void MorvVeltraneAudioProcessor::getSlotBaseline (int slot, std::vector<float>& out) const
{
    const auto& s = slots[clampSlotIndex (slot)];
    out.resize ((size_t) kNumTrackedParams);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = s.baseline[i].load();
}
