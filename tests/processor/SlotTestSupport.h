#pragma once

#include "processor/PluginProcessor.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace slot_test
{
// Every parameter's normalised value, by id.
inline std::map<juce::String, float> snapshot (MorvVeltraneAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            values[ranged->getParameterID()] = ranged->getValue();
    return values;
}

inline float realValue (MorvVeltraneAudioProcessor& p, const juce::String& id)
{
    auto* param = p.getValueTreeState().getParameter (id);
    return param->convertFrom0to1 (param->getValue());
}

inline void set (MorvVeltraneAudioProcessor& p, const juce::String& id, float real)
{
    veltrane::test::setParameterValue (p, id, real);
}

// Switches to the slot that is not live.
inline void switchToOtherSlot (MorvVeltraneAudioProcessor& p)
{
    if (p.getStateSlots().isStateA())
        p.getStateSlots().switchToStateB();
    else
        p.getStateSlots().switchToStateA();
}

inline bool bypassOn (MorvVeltraneAudioProcessor& p)
{
    return p.getValueTreeState().getParameter ("bypassOn")->getValue() > 0.5f;
}

// The tree a slot blob holds (invalid when the blob does not parse).
inline juce::ValueTree blobTree (const juce::MemoryBlock& blob)
{
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        return juce::ValueTree::fromXml (*xml);
    return {};
}

inline juce::MemoryBlock treeBlob (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

inline juce::var paramInTree (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
        if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
            return child.getProperty ("value");
    return {};
}

// Counts the change broadcasts that reach a registered listener.
struct BroadcastCounter : juce::ChangeListener
{
    explicit BroadcastCounter (MorvVeltraneAudioProcessor& p) : processor (p) { processor.addChangeListener (this); }
    ~BroadcastCounter() override { processor.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    MorvVeltraneAudioProcessor& processor;
    int count = 0;
};

// Delivers every pending change broadcast.
inline void drainMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
} // namespace slot_test

namespace slot_test
{
inline juce::MemoryBlock chunkOf (MorvVeltraneAudioProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk;
}

inline std::unique_ptr<juce::XmlElement> chunkXml (const juce::MemoryBlock& chunk)
{
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

inline juce::MemoryBlock xmlChunk (const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    return chunk;
}

inline void load (MorvVeltraneAudioProcessor& p, const juce::MemoryBlock& chunk)
{
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

// Replaces the text of `element` (a child of the chunk root, or of PRESET_META).
inline void setText (juce::XmlElement& element, const juce::String& text)
{
    element.deleteAllTextElements();
    element.addTextElement (text);
}

// The tree held in the encoded text of a STATE_A or STATE_B element.
inline juce::ValueTree treeFromText (const juce::String& text)
{
    juce::MemoryBlock blob;
    if (! blob.fromBase64Encoding (text))
        return {};
    return blobTree (blob);
}

inline juce::String textFromTree (const juce::ValueTree& tree)
{
    return treeBlob (tree).toBase64Encoding();
}

inline void setParamInTree (juce::ValueTree& tree, const juce::String& id, const juce::var& value)
{
    for (auto child : tree)
        if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
            child.setProperty ("value", value, nullptr);
}

// Puts `blob` into the inactive slot the way a host does: a chunk of the processor's own
// state with only that slot's blob replaced. (The host load brings a blob that parses into
// slot form; one that does not parse is stored as it is.)
inline void plantInactiveBlob (MorvVeltraneAudioProcessor& p, const juce::MemoryBlock& blob)
{
    auto xml = chunkXml (chunkOf (p));
    setText (*xml->getChildByName (p.getStateSlots().isStateA() ? "STATE_B" : "STATE_A"), blob.toBase64Encoding());
    load (p, xmlChunk (*xml));
}
} // namespace slot_test
