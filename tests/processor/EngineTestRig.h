#pragma once

// A processor prepared for one rate and block size, driven through its public JUCE API, with
// the signals and measurements the DSP tests share.

#include "EngineTestSupport.h"
#include "processor/PluginProcessor.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace veltrane::test
{
struct EngineRig
{
    EngineRig (double rate = 48000.0, int block = 512, int channelCount = 2)
        : sampleRate (rate), blockSize (block), channels (channelCount),
          processor (std::make_unique<MorvVeltraneAudioProcessor>())
    {
        const auto layout = channelCount == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        processor->setBusesLayout (buses);
        processor->setPlayConfigDetails (channelCount, channelCount, rate, block);
        set (ParamIDs::clipMode, 0.0f); // no clipper unless a test asks for one
    }

    void set (const char* id, float value) { setParameterValue (*processor, id, value); }

    void prepare() { processor->prepareToPlay (sampleRate, blockSize); }

    // Processes `buffer` in place in host blocks of `blockSize` samples.
    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        const int total = buffer.getNumSamples();
        for (int start = 0; start < total; start += blockSize)
        {
            const int length = juce::jmin (blockSize, total - start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            processor->processBlock (view, midi);
        }
    }

    // Processes a copy of `input` and returns it.
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input)
    {
        juce::AudioBuffer<float> out (input);
        process (out);
        return out;
    }

    // Runs silence for `seconds`, so that ramps, holds and followers settle.
    // Processes silence one block at a time while `stillOn` holds (at most maxBlocks blocks)
    // and returns how many samples it stayed on after the first block.
    int samplesWhile (const std::function<bool()>& stillOn, int maxBlocks)
    {
        int samples = 0;
        for (int k = 0; k < maxBlocks && stillOn(); ++k)
        {
            settle ((double) blockSize / sampleRate);
            if (stillOn())
                samples += blockSize;
        }
        return samples;
    }

    void settle (double seconds)
    {
        juce::AudioBuffer<float> silence (channels, (int) std::ceil (seconds * sampleRate));
        silence.clear();
        process (silence);
    }

    // Prepares, then waits until the coefficient bundle designed for the current settings is
    // installed: the builder has published it and a (zero-length) block has taken it in. A
    // bundle left over from an earlier request does not count.
    void prepareWithBundle (int timeoutMs = 3000)
    {
        auto& engine = processor->getEngine();
        const int installedBefore = engine.getInstalledBundleCount();
        prepare();

        auto isCurrent = [&]
        {
            const auto* bundle = engine.getInstalledBundle();
            return engine.getInstalledBundleCount() > installedBefore && bundle != nullptr
                   && sameRequest (bundle->designedFrom, engine.getCoeffBuilder().getLastPostedRequest());
        };

        juce::MidiBuffer midi;
        const bool installed = pumpMessagesUntil ([&]
                                                  {
                                                      juce::AudioBuffer<float> empty (channels, 0);
                                                      processor->processBlock (empty, midi);
                                                      return isCurrent();
                                                  },
                                                  timeoutMs);
        ASSERT_TRUE (installed) << "the bundle for the current settings never arrived";
    }

    double sampleRate;
    int blockSize;
    int channels;
    std::unique_ptr<MorvVeltraneAudioProcessor> processor;
};

inline juce::AudioBuffer<float> makeSine (int channels, int samples, double rate, double frequency, float amplitude)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate + 0.3 * c));
    return b;
}

inline juce::AudioBuffer<float> makeNoise (int channels, int samples, float amplitude, juce::int64 seed = 42)
{
    juce::Random rng (seed);
    juce::AudioBuffer<float> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, amplitude * (2.0f * rng.nextFloat() - 1.0f));
    return b;
}

// Something like a mix bus: a bass line, a held chord and drum-like noise bursts every 250 ms,
// peaking at -6 dBFS.
inline juce::AudioBuffer<float> makeMusic (int samples, double rate = 48000.0)
{
    juce::AudioBuffer<float> b (2, samples);
    juce::Random rng (7);
    const double burstPeriod = 0.25 * rate;
    for (int i = 0; i < samples; ++i)
    {
        const double t = i / rate;
        const double sinceBurst = std::fmod ((double) i, burstPeriod) / rate;
        const double burst = 0.5 * std::exp (-sinceBurst / 0.03) * (2.0 * rng.nextDouble() - 1.0);
        const double bass = 0.25 * std::sin (juce::MathConstants<double>::twoPi * 55.0 * t);
        for (int c = 0; c < 2; ++c)
        {
            double chord = 0.0;
            for (double f : { 220.0, 277.18, 329.63 })
                chord += 0.08 * std::sin (juce::MathConstants<double>::twoPi * f * t + 0.7 * c);
            b.setSample (c, i, (float) (bass + chord + burst));
        }
    }
    b.applyGain (0.5f / b.getMagnitude (0, samples));
    return b;
}

// RMS of one channel over [start, start + length).
inline double rms (const juce::AudioBuffer<float>& b, int channel, int start, int length)
{
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
    {
        const double v = b.getSample (channel, i);
        sum += v * v;
    }
    return std::sqrt (sum / juce::jmax (1, length));
}

inline double toDb (double ratio) { return 20.0 * std::log10 (ratio); }

// True when every sample is finite and no non-zero sample is denormal.
inline bool allFiniteAndNormal (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float v = b.getSample (c, i);
            if (! std::isfinite (v) || (v != 0.0f && ! std::isnormal (v)))
                return false;
        }
    return true;
}
} // namespace veltrane::test
