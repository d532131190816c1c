// The host state chunk: both A/B slots, their preset ids, dirty masks and baselines, which slot
// is live, the keyboard-shortcuts setting and the global bypass.

#include "processor/PluginProcessor.h"
#include "processor/StateXml.h"

#include <cmath>

namespace
{
const char* const kSlotElementNames[2] = { "STATE_A", "STATE_B" };
const char* const kSlotPathAttributes[2] = { "slotAPath", "slotBPath" };
const char* const kDirtyMaskAttributes[2] = { "dirtyMaskA", "dirtyMaskB" };
const char* const kBaselineElementNames[2] = { "BASELINE_A", "BASELINE_B" };

constexpr int kAllTrackedBits = (1 << kNumTrackedParams) - 1;

// Longest preset id taken from a chunk; ids are relative preset paths, far shorter than this.
constexpr int kMaxPresetIdLength = 1024;

// The first child element whose tag matches `name` ignoring case. (juce::XmlElement's own
// lookup asserts when the case differs, and chunks come from outside.)
const juce::XmlElement* findChild (const juce::XmlElement& parent, const char* name)
{
    for (auto* child : parent.getChildIterator())
        if (! child->isTextElement() && child->getTagName().equalsIgnoreCase (name))
            return child;
    return nullptr;
}

// A dirty mask written as a decimal integer. Anything that is not a plain number of at most
// ten digits reads as 0; only the bits of tracked parameters are kept.
int parseDirtyMask (const juce::String& text)
{
    auto t = text.trim();
    const bool negative = t.startsWithChar ('-');
    if (negative)
        t = t.substring (1);
    if (t.isEmpty() || t.length() > 10 || ! t.containsOnly ("0123456789"))
        return 0;

    juce::int64 value = 0;
    for (auto c : t)
        value = value * 10 + (c - '0');
    if (negative)
        value = -value;
    return (int) (value & kAllTrackedBits);
}

bool isUsablePresetId (const juce::String& id)
{
    if (id.length() > kMaxPresetIdLength)
        return false;
    for (auto c : id)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}
} // namespace

//==============================================================================
juce::String MorvVeltraneAudioProcessor::formatBaselineText (const std::array<float, kNumTrackedParams>& values)
{
    juce::StringArray fields;
    for (auto v : values)
        fields.add (juce::String (v, 9));
    return fields.joinIntoString (",");
}

bool MorvVeltraneAudioProcessor::parseBaselineText (const juce::String& text, std::array<float, kNumTrackedParams>& values)
{
    juce::StringArray fields;
    fields.addTokens (text, ",", "");
    if (fields.size() < kNumTrackedParams)
        return false;

    std::array<float, kNumTrackedParams> parsed {};
    for (int i = 0; i < kNumTrackedParams; ++i)
    {
        parsed[(size_t) i] = fields[i].getFloatValue();
        if (! std::isfinite (parsed[(size_t) i]))
            return false; // a baseline with NaN or infinity would compare as anything
    }

    values = parsed;
    return true;
}

//==============================================================================
void MorvVeltraneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root ("VeltraneState");
    root.setAttribute ("isStateA", isStateA.load() ? 1 : 0);
    root.setAttribute ("uiShortcutsEnabled", uiShortcutsEnabled.load() ? 1 : 0);
    root.setAttribute ("globalBypassOn", rawParameterValues[kBypassOn]->load() > 0.5f ? 1 : 0);

    // The live slot's blob is refreshed first, so the chunk holds the current parameters.
    juce::MemoryBlock captured;
    captureLiveStateInto (captured);

    juce::String blobTexts[2];
    {
        const juce::SpinLock::ScopedLockType lock (stateLock);
        slots[liveSlotIndex()].stateBlob.swapWith (captured);
        for (int s = 0; s < 2; ++s)
            blobTexts[s] = slots[s].stateBlob.toBase64Encoding();
    }
    for (int s = 0; s < 2; ++s)
        root.createNewChildElement (kSlotElementNames[s])->addTextElement (blobTexts[s]);

    auto* meta = root.createNewChildElement ("PRESET_META");
    for (int s = 0; s < 2; ++s)
        meta->setAttribute (kSlotPathAttributes[s], slots[s].getPresetId());
    for (int s = 0; s < 2; ++s)
        meta->setAttribute (kDirtyMaskAttributes[s], slots[s].dirtyMask.load());
    for (int s = 0; s < 2; ++s)
    {
        std::array<float, kNumTrackedParams> baseline {};
        for (size_t i = 0; i < baseline.size(); ++i)
            baseline[i] = slots[s].baseline[i].load();
        meta->createNewChildElement (kBaselineElementNames[s])->addTextElement (formatBaselineText (baseline));
    }

    root.setAttribute ("pluginVersion", "1.3.0");
    copyXmlToBinary (root, destData);
}

//==============================================================================
// Project data comes from outside: malformed data or another plug-in's chunk changes nothing,
// and no exception leaves this function.
void MorvVeltraneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    try
    {
        if (data == nullptr || sizeInBytes <= 0)
            return;

        const auto root = StateXml::readXmlFromBinary (data, (size_t) sizeInBytes);
        if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("VeltraneState"))
            return;

        restoreStateChunk (*root);
    }
    catch (...)
    {
        endDirtyTrackingSuppression();
    }
}

void MorvVeltraneAudioProcessor::restoreStateChunk (const juce::XmlElement& root)
{
    uiShortcutsEnabled.store (root.getBoolAttribute ("uiShortcutsEnabled", true));
    const auto bypass = root.getBoolAttribute ("globalBypassOn", false);

    // Slot blobs: an element whose text does not decode (for instance a byte count that does
    // not match its characters) is corrupt, and that slot keeps its blob.
    juce::MemoryBlock decoded[2];
    bool replace[2] = { false, false };
    for (int s = 0; s < 2; ++s)
        if (auto* element = findChild (root, kSlotElementNames[s]))
            if (StateXml::decodeBlobText (element->getAllSubText(), decoded[s]))
            {
                normaliseStateBlob (decoded[s]);
                replace[s] = true;
            }
    {
        const juce::SpinLock::ScopedLockType lock (stateLock);
        for (int s = 0; s < 2; ++s)
            if (replace[s])
                slots[s].stateBlob.swapWith (decoded[s]);
    }

    // Slot metadata. A slot without a usable baseline is untracked, and an untracked slot is
    // never dirty.
    if (auto* meta = findChild (root, "PRESET_META"))
    {
        for (int s = 0; s < 2; ++s)
        {
            auto& slot = slots[s];

            if (meta->hasAttribute (kSlotPathAttributes[s]))
            {
                const auto id = meta->getStringAttribute (kSlotPathAttributes[s]);
                if (isUsablePresetId (id))
                    slot.setPresetId (id);
            }
            else
            {
                slot.setPresetId (getDefaultPresetId());
            }

            auto mask = parseDirtyMask (meta->getStringAttribute (kDirtyMaskAttributes[s]));

            bool valid = false;
            if (auto* baselineElement = findChild (*meta, kBaselineElementNames[s]))
            {
                std::array<float, kNumTrackedParams> values {};
                valid = parseBaselineText (baselineElement->getAllSubText(), values);
                if (valid)
                    for (size_t i = 0; i < values.size(); ++i)
                        slot.baseline[i].store (values[i]);
            }

            if (! valid)
                mask = 0;
            slot.baselineValid.store (valid);
            slot.dirtyMask.store (mask);
        }
    }
    else
    {
        for (auto& slot : slots)
        {
            slot.setPresetId (getDefaultPresetId());
            slot.dirtyMask.store (0);
            slot.baselineValid.store (false);
        }
    }

    isStateA.store (root.getBoolAttribute ("isStateA", true));
    const auto live = liveSlotIndex();

    suppressDirtyTracking (100);

    juce::MemoryBlock liveBlob;
    {
        const juce::SpinLock::ScopedLockType lock (stateLock);
        copyBlob (liveBlob, slots[live].stateBlob);
    }
    if (! liveBlob.isEmpty())
        applySlotBlob (liveBlob);

    // The blobs never carry the bypass: restore it as a change the host sees.
    if (auto* bypassParameter = parameters.getParameter (ParamIDs::bypassOn))
    {
        bypassParameter->beginChangeGesture();
        bypassParameter->setValueNotifyingHost (bypass ? 1.0f : 0.0f);
        bypassParameter->endChangeGesture();
    }

    ensureBaseline (live);
    recomputeDirtyMask (live);
    endDirtyTrackingSuppression();
}
