#pragma once

// Helpers for tests that drive the audio engine through the processor.

#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <thread>

namespace veltrane::test
{
// Prepares the processor as a host does: play configuration first, then prepareToPlay.
inline void prepareProcessor (MorvVeltraneAudioProcessor& p, double sampleRate, int blockSize, int channels = 2)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p.setBusesLayout (layout);
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
}

// True when two coefficient requests hold the same values.
inline bool sameRequest (const CoeffRequest& a, const CoeffRequest& b)
{
    return a.sampleRate == b.sampleRate && a.tapeDrive == b.tapeDrive && a.tapeAmount == b.tapeAmount
           && a.tubeAmount == b.tubeAmount && a.punchAmount == b.punchAmount && a.warmthAmount == b.warmthAmount;
}

// Waits until the builder thread has published at least `count` bundles since the processor
// was built. Returns false on timeout.
inline bool waitForPublishedBundles (MorvVeltraneAudioProcessor& p, int count, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (p.getEngine().getCoeffBuilder().getPublishedBundleCount() < count)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

// Waits for every posted coefficient request to be designed and published, then runs an empty
// block so that the newest bundle is installed. Use it as "process, settle, then measure".
inline bool settleCoefficients (MorvVeltraneAudioProcessor& p, int timeoutMs = 3000)
{
    auto& builder = p.getEngine().getCoeffBuilder();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        // Every request leads to a build; done once the newest one is installed.
        juce::AudioBuffer<float> empty (p.getTotalNumOutputChannels(), 0);
        juce::MidiBuffer midi;
        p.processBlock (empty, midi);
        const auto* installed = p.getEngine().getInstalledBundle();
        if (installed != nullptr && sameRequest (installed->designedFrom, builder.getLastPostedRequest()))
            return true;
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

// A deterministic test signal: a sine on the left, a different sine on the right.
inline void fillTestSignal (juce::AudioBuffer<float>& b, double sampleRate, int startSample = 0, float level = 0.5f)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const double f = c == 0 ? 440.0 : 1250.0;
            b.setSample (c, i, level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * (startSample + i) / sampleRate));
        }
}
} // namespace veltrane::test
