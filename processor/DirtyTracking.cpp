// Dirty tracking: which parameters of the live slot differ from the preset it came from.

#include "processor/PluginProcessor.h"
#include "processor/TrackedValues.h"

juce::RangedAudioParameter* MorvVeltraneAudioProcessor::getTrackedParameter (int index) const noexcept
{
    // An index outside 0..kNumTrackedParams-1 gives nullptr, and every loop below skips it.
    return juce::isPositiveAndBelow (index, kNumTrackedParams) ? trackedParameters[(size_t) index] : nullptr;
}

//==============================================================================
float MorvVeltraneAudioProcessor::quantiseNormalisedValue (const juce::AudioProcessorValueTreeState& apvts,
                                                           const juce::String& id, float x)
{
    return TrackedValues::quantise (TrackedValues::kindOf (id), apvts.getParameter (id), x);
}

juce::String MorvVeltraneAudioProcessor::formatTrackedValue (const juce::String& id, double v)
{
    return TrackedValues::format (TrackedValues::kindOf (id), v).toString();
}

bool MorvVeltraneAudioProcessor::valuesMatchAsText (const juce::AudioProcessorValueTreeState& apvts,
                                                    const juce::String& id, float a, float b)
{
    return TrackedValues::match (TrackedValues::kindOf (id), apvts.getParameter (id), a, b);
}

//==============================================================================
void MorvVeltraneAudioProcessor::captureBaseline (int slot)
{
    // Only slots 0 and 1 exist; any other index is ignored.
    if (! juce::isPositiveAndBelow (slot, 2))
        return;

    auto& s = slots[slot];
    for (int i = 0; i < kNumTrackedParams; ++i)
        if (auto* p = getTrackedParameter (i))
            s.baseline[(size_t) i].store (TrackedValues::quantise (TrackedValues::kindOf (trackedParameterIds[i]), p, p->getValue()));

    s.dirtyMask.store (0);
    s.baselineValid.store (true);
    // The revision bump lets observers notice that the slot turned clean.
    bumpPresetRevision();
}

void MorvVeltraneAudioProcessor::ensureBaseline (int slot)
{
    if (! juce::isPositiveAndBelow (slot, 2))
        return;

    auto& s = slots[slot];
    // A valid baseline is kept, so this never overwrites one taken when a preset was loaded.
    if (s.baselineValid.load())
        return;

    // A slot with no preset id is given the default preset's id before its baseline is taken.
    if (s.getPresetId().isEmpty())
        s.setPresetId (getDefaultPresetId());
    captureBaseline (slot);
}

// The mask of tracked parameters whose current value shows a different text than the slot's
// baseline value.
int MorvVeltraneAudioProcessor::computeDirtyMask (int slot) const
{
    const auto& s = slots[slot];
    int mask = 0;
    for (int i = 0; i < kNumTrackedParams; ++i)
    {
        auto* p = getTrackedParameter (i);
        if (p == nullptr)
            continue;

        const auto kind = TrackedValues::kindOf (trackedParameterIds[i]);
        const auto current = TrackedValues::quantise (kind, p, p->getValue());
        const auto base = TrackedValues::quantise (kind, p, s.baseline[(size_t) i].load());
        // Bit i stands for tracked parameter i; for example, with only parameters 0 and 3
        // differing, the mask is 0b1001 = 9.
        if (! TrackedValues::match (kind, p, current, base))
            mask |= 1 << i;
    }
    return mask;
}

void MorvVeltraneAudioProcessor::recomputeDirtyMask (int slot)
{
    if (! juce::isPositiveAndBelow (slot, 2))
        return;

    auto& s = slots[slot];
    // Without a baseline there is nothing to compare with, and the mask is left as it is.
    if (! s.baselineValid.load())
        return;

    s.dirtyMask.store (computeDirtyMask (slot));
    bumpPresetRevision();
}

void MorvVeltraneAudioProcessor::setActivePresetId (const juce::String& id)
{
    const auto live = liveSlotIndex();
    // An empty id falls back to the default preset, so the live slot always names one.
    slots[live].setPresetId (id.isNotEmpty() ? id : getDefaultPresetId());
    captureBaseline (live);
    // Capturing the new baseline has already cleared the mask, so changes from now on count again.
    endDirtyTrackingSuppression();
}

//==============================================================================
void MorvVeltraneAudioProcessor::suppressDirtyTracking (int ms)
{
    // A request of 0 or less still opens at least 1 ms; for example, a counter at 5000 and ms 200
    // give an end of 5200.
    const auto target = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (1, ms);
    auto current = stateSuppressUntilMs.load();

    // The end of the window only moves forward, so concurrent openers keep the later end.
    while (target > current)
        if (stateSuppressUntilMs.compare_exchange_weak (current, target))
            break;
}

bool MorvVeltraneAudioProcessor::isDirtyTrackingSuppressed() const noexcept
{
    // endDirtyTrackingSuppression stores 0, after which this is false for any counter value.
    return juce::Time::getMillisecondCounter() < stateSuppressUntilMs.load();
}

void MorvVeltraneAudioProcessor::endDirtyTrackingSuppression() noexcept
{
    stateSuppressUntilMs.store (0, std::memory_order_release);
}

//==============================================================================
// Runs on whichever thread changed the parameter, the host's audio or automation thread
// included: no lock, no allocation, no access to the parameter tree.
void MorvVeltraneAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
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
    // The parameter's own current value is preferred; without a parameter, newValue is clamped to
    // 0..1.
    const auto value = p != nullptr ? p->getValue() : juce::jlimit (0.0f, 1.0f, newValue);
    const auto matches = TrackedValues::match (kind, p, TrackedValues::quantise (kind, p, value),
                                               TrackedValues::quantise (kind, p, slot.baseline[(size_t) index].load()));

    const int bit = 1 << index;
    auto oldMask = slot.dirtyMask.load();
    int newMask = 0;
    do
    {
        // On each retry the new mask is rebuilt from the latest oldMask, so a bit set by another
        // thread is not lost; an unchanged mask returns without a store.
        newMask = matches ? (oldMask & ~bit) : (oldMask | bit);
        if (newMask == oldMask)
            return;
    } while (! slot.dirtyMask.compare_exchange_weak (oldMask, newMask));

    // The revision is bumped only when the slot turns between clean and dirty: 0 to 4 bumps, 4 to
    // 6 does not.
    if ((oldMask == 0) != (newMask == 0))
        bumpPresetRevision();
}
