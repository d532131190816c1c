#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

void fillNoise (juce::AudioBuffer<float>& buffer)
{
    juce::Random rng (1234);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, rng.nextFloat() * 0.5f - 0.25f);
}

void prepare (MorvVeltraneAudioProcessor& processor)
{
    processor.setPlayConfigDetails (2, 2, kSampleRate, kBlockSize);
    processor.prepareToPlay (kSampleRate, kBlockSize);
}

void reportPerFrame (benchmark::State& state)
{
    // Seconds per stereo frame (shown in ns or ps by the benchmark library).
    state.counters["per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * kBlockSize),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// processBlock at 48 kHz, stereo, 512-sample blocks, default settings; reports time per stereo frame.
void BM_ProcessBlockDefault (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    MorvVeltraneAudioProcessor processor;
    prepare (processor);
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::MidiBuffer midi;
    fillNoise (buffer);

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerFrame (state);
}
BENCHMARK (BM_ProcessBlockDefault)->Unit (benchmark::kMicrosecond);

// The same with parameters moving all the time, so that ramps are expanded per sample in every
// block (the worst case of the frame's own work). With `withRequests` the style amounts move too,
// so that every block also posts a coefficient request and wakes the builder thread; `offline`
// renders as a host's export does, where every block designs those coefficients itself.
void runAutomated (benchmark::State& state, bool withRequests, bool offline = false)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    MorvVeltraneAudioProcessor processor;
    processor.setNonRealtime (offline);
    prepare (processor);
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::MidiBuffer midi;
    fillNoise (buffer);

    auto& raw = processor.getRawParameterValues();
    int block = 0;
    for (auto _ : state)
    {
        // A new target every block.
        const bool odd = (++block & 1) != 0;
        raw[kInputGain]->store (odd ? 3.0f : -3.0f);
        raw[kOutputGain]->store (odd ? -2.0f : 2.0f);
        raw[kDepthGain]->store (odd ? 2.0f : -2.0f);
        raw[kToneTilt]->store (odd ? 5.0f : -5.0f);
        raw[kLowCutFreq]->store (odd ? 80.0f : 200.0f);
        raw[kHighCutFreq]->store (odd ? 8000.0f : 12000.0f);
        raw[kOutputHpf]->store (odd ? 40.0f : 90.0f);
        raw[kOutputLpf]->store (odd ? 15000.0f : 9000.0f);
        for (auto k : { kFetMix, kUreiMix, kGlobalMix })
            raw[(size_t) k]->store (odd ? 30.0f : 70.0f);
        if (withRequests)
            for (auto k : { kTubeMix, kTapeMix, kSslMix, kNeveMix })
                raw[(size_t) k]->store (odd ? 30.0f : 70.0f);
        raw[kCleanMode]->store (odd ? 0.0f : 1.0f);
        raw[kClarityOn]->store (odd ? 1.0f : 0.0f);
        raw[kBypassOn]->store (odd ? 0.0f : 1.0f);

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerFrame (state);
}

void BM_ProcessBlockAutomated (benchmark::State& state) { runAutomated (state, false); }
void BM_ProcessBlockAutomatedWithRequests (benchmark::State& state) { runAutomated (state, true); }
void BM_ProcessBlockAutomatedWithRequestsOffline (benchmark::State& state) { runAutomated (state, true, true); }
BENCHMARK (BM_ProcessBlockAutomated)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlockAutomatedWithRequests)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlockAutomatedWithRequestsOffline)->Unit (benchmark::kMicrosecond);
} // namespace
