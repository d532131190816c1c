#include "processor/state/SlotChunk.h"

#include "processor/state/StateXml.h"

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

void readMetadata (const juce::XmlElement& meta, int s, SlotChunk::RestoredSlot& slot)
{
    using Source = SlotChunk::RestoredSlot::PresetIdSource;

    if (meta.hasAttribute (kSlotPathAttributes[s]))
    {
        slot.presetId = meta.getStringAttribute (kSlotPathAttributes[s]);
        slot.presetIdSource = isUsablePresetId (slot.presetId) ? Source::chunk : Source::keep;
    }

    if (auto* baselineElement = findChild (meta, kBaselineElementNames[s]))
        slot.baselineValid = SlotChunk::parseBaselineText (baselineElement->getAllSubText(), slot.baseline);

    // A slot without a usable baseline is untracked, and an untracked slot is never dirty.
    slot.dirtyMask = slot.baselineValid ? parseDirtyMask (meta.getStringAttribute (kDirtyMaskAttributes[s])) : 0;
}
} // namespace

namespace SlotChunk
{
void write (juce::XmlElement& root, bool slotALive, const std::array<SlotRecord, 2>& slots)
{
    root.setAttribute ("isStateA", slotALive ? 1 : 0);

    for (size_t s = 0; s < 2; ++s)
        root.createNewChildElement (kSlotElementNames[s])->addTextElement (slots[s].blob.toBase64Encoding());

    auto* meta = root.createNewChildElement ("PRESET_META");
    for (size_t s = 0; s < 2; ++s)
        meta->setAttribute (kSlotPathAttributes[s], slots[s].presetId);
    for (size_t s = 0; s < 2; ++s)
        meta->setAttribute (kDirtyMaskAttributes[s], slots[s].dirtyMask);
    for (size_t s = 0; s < 2; ++s)
        meta->createNewChildElement (kBaselineElementNames[s])->addTextElement (formatBaselineText (slots[s].baseline));
}

Restored read (const juce::XmlElement& root)
{
    Restored restored;
    restored.slotALive = root.getBoolAttribute ("isStateA", true);

    // An element whose text does not decode (for instance a byte count that does not match
    // its characters) is corrupt, and that slot keeps its blob.
    for (int s = 0; s < 2; ++s)
        if (auto* element = findChild (root, kSlotElementNames[s]))
            restored.slots[(size_t) s].hasBlob = StateXml::decodeBlobText (element->getAllSubText(),
                                                                           restored.slots[(size_t) s].blob);

    // Without PRESET_META both slots name the default preset and are untracked.
    if (auto* meta = findChild (root, "PRESET_META"))
        for (int s = 0; s < 2; ++s)
            readMetadata (*meta, s, restored.slots[(size_t) s]);

    return restored;
}

juce::String formatBaselineText (const std::array<float, kNumTrackedParams>& values)
{
    juce::StringArray fields;
    for (auto v : values)
        fields.add (juce::String (v, 9));
    return fields.joinIntoString (",");
}

bool parseBaselineText (const juce::String& text, std::array<float, kNumTrackedParams>& values)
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
} // namespace SlotChunk
