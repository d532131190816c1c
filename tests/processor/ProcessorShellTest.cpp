#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

Layout makeLayout (juce::AudioChannelSet in, juce::AudioChannelSet out)
{
    Layout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}
} // namespace

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    MorvVeltraneAudioProcessor p;
    struct Case { juce::AudioChannelSet in, out; bool ok; const char* what; };
    const Case cases[] = {
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true, "mono/mono" },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true, "stereo/stereo" },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false, "mono/stereo" },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false, "stereo/mono" },
        { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::disabled(), false, "disabled" },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled(), false, "output disabled" },
        { juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false, "three channels" },
        { juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(), false, "four channels" },
        { juce::AudioChannelSet::discreteChannels (2), juce::AudioChannelSet::stereo(), false, "two discrete to stereo" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (makeLayout (c.in, c.out)), c.ok) << c.what;
}
