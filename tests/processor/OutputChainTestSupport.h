#pragma once

// Shared set-up for the output stage, auto gain, clipper and meter feed tests: a processor
// configured and prepared through its public API, and signal helpers.

#include "processor/PluginProcessor.h"
#include "support/TestHelpers.h"

#include <cmath>
#include <functional>
#include <vector>
#include <memory>
#include <cstring>
#include <utility>

namespace veltrane::test::output
{
using Settings = std::vector<std::pair<const char*, float>>;

// A processor with `channels` in and out, its parameters set before it is prepared (so that
// nothing ramps at the start), processing blocks of `blockSize`.
struct Rig
{
    Rig (int channels, double rate, int blockSize, const Settings& settings = {})
        : numChannels (channels), sampleRate (rate), block (blockSize)
    {
        processor = std::make_unique<MorvVeltraneAudioProcessor>();
        for (const auto& [id, value] : settings)
            set (id, value);
        processor->setPlayConfigDetails (channels, channels, rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
    }

    void set (const juce::String& id, float value) { setParameterValue (*processor, id, value); }

    // Sets a parameter to one end of its range (0 or 1 normalised), as a host automation would.
    void setNormalised (const juce::String& id, float normalised)
    {
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (ranged->getParameterID() == id)
                    ranged->setValueNotifyingHost (normalised);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    // Processes `input` in place, walking it in host blocks of `block` samples.
    void render (juce::AudioBuffer<float>& input)
    {
        const int total = input.getNumSamples();
        for (int start = 0; start < total; start += block)
        {
            const int length = juce::jmin (block, total - start);
            juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), input.getNumChannels(), start, length);
            process (view);
        }
    }

    VeltraneEngine& engine() { return processor->getEngine(); }

    std::unique_ptr<MorvVeltraneAudioProcessor> processor;
    int numChannels;
    double sampleRate;
    int block;
};

// `seconds` of audio on every channel from `generator` (sample index, channel) -> value.
inline juce::AudioBuffer<float> makeSignal (int channels, double rate, double seconds,
                                            const std::function<float (int, int)>& generator)
{
    const int n = (int) std::lround (seconds * rate);
    juce::AudioBuffer<float> buffer (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            buffer.setSample (c, i, generator (i, c));
    return buffer;
}

inline float sine (int i, double rate, double frequency, float amplitude)
{
    return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
}

// RMS in dB of channel `c` over samples [start, end).
inline double rmsDb (const juce::AudioBuffer<float>& b, int c, int start, int end)
{
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += (double) b.getSample (c, i) * b.getSample (c, i);
    return 10.0 * std::log10 (sum / juce::jmax (1, end - start) + 1.0e-30);
}

inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start = 0)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c, start), b.getReadPointer (c, start),
                         sizeof (float) * (size_t) (a.getNumSamples() - start)) != 0)
            return false;
    return true;
}
} // namespace veltrane::test::output
