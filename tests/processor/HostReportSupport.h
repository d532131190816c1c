#pragma once

// What a host sees of the processor: its format's way of making it, and the non-parameter
// state-change reports (updateHostDisplay with nonParameterStateChanged) it hears.

#include "processor/PluginProcessor.h"
#include "support/MessagePump.h"

#include <atomic>
#include <memory>

namespace veltrane::test
{
// A host's listener: counts the reports, and notes any that did not come on the message thread
// or carried anything but the non-parameter state flag.
struct HostReportCounter : juce::AudioProcessorListener
{
    explicit HostReportCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostReportCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++offMessageThread;
        if (details.latencyChanged || details.parameterInfoChanged || details.programChanged)
            ++otherFlags;
        if (details.nonParameterStateChanged)
            ++reports;
    }

    juce::AudioProcessor& processor;
    std::atomic<int> reports { 0 };
    std::atomic<int> offMessageThread { 0 };
    std::atomic<int> otherFlags { 0 };
};

// A processor as the given format's wrapper creates it, prepared as a host does.
inline std::unique_ptr<MorvVeltraneAudioProcessor> makeProcessorAs (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto p = std::make_unique<MorvVeltraneAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    p->prepareToPlay (48000.0, 256); // the inactive slot is seeded, as in a host
    pumpMessagesFor (30);
    return p;
}
} // namespace veltrane::test
