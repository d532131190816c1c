#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void fillNoise (juce::AudioBuffer<float>& buffer)
{
    juce::Random rng (1234);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, rng.nextFloat() * 0.5f - 0.25f);
}

// processBlock at 48 kHz, stereo, 512-sample blocks; reports ns per stereo frame.
void BM_ProcessBlockDefault (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    MorvVeltraneAudioProcessor processor;
    constexpr int blockSize = 512;
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    fillNoise (buffer);

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["ns_per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * blockSize),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_ProcessBlockDefault)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
