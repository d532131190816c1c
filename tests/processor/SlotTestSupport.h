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
    auto* param = p.parameters.getParameter (id);
    return param->convertFrom0to1 (param->getValue());
}

inline void set (MorvVeltraneAudioProcessor& p, const juce::String& id, float real)
{
    veltrane::test::setParameterValue (p, id, real);
}

inline bool bypassOn (MorvVeltraneAudioProcessor& p)
{
    return p.parameters.getParameter ("bypassOn")->getValue() > 0.5f;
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
