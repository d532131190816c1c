#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <functional>

// The whole chain with the output-side features switched on: auto gain and the V3 drift.
// Every run processes the same noise (copied in before each block, so the processed output
// never feeds back into the input); reports ns per stereo frame at 48 kHz, 512-sample blocks.
namespace
{
void setParameter (MorvVeltraneAudioProcessor& processor, const char* id, float value)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
}

void runChain (benchmark::State& state, const std::function<void (MorvVeltraneAudioProcessor&)>& configure,
               const std::function<void (MorvVeltraneAudioProcessor&, int)>& everyBlock = {})
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    MorvVeltraneAudioProcessor processor;
    constexpr int blockSize = 512;
    configure (processor);
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> source (2, blockSize);
    juce::Random rng (1234);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (c, i, rng.nextFloat() * 0.5f - 0.25f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // Let the coefficient builder deliver its first designs before timing.
    for (int k = 0; k < 200; ++k)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        if (k % 20 == 0)
            juce::Thread::sleep (2);
    }

    int blockIndex = 0;
    for (auto _ : state)
    {
        if (everyBlock)
            everyBlock (processor, blockIndex++);
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["ns_per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * blockSize),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void switchOnAutoGainAndV3 (MorvVeltraneAudioProcessor& p)
{
    setParameter (p, "autoGainOn", 1.0f);
    p.setV3Enabled (true);
    p.setV3Amount (1.0f);
}

// Default settings, for reference with the same input handling.
void BM_OutputChainDefault (benchmark::State& state)
{
    runChain (state, [] (MorvVeltraneAudioProcessor&) {});
}

// Default settings with auto gain and V3 on.
void BM_OutputChainAutoGainV3 (benchmark::State& state)
{
    runChain (state, [] (MorvVeltraneAudioProcessor& p) { switchOnAutoGainAndV3 (p); });
}

// Each of the two on its own, to see what each costs.
void BM_OutputChainAutoGainOnly (benchmark::State& state)
{
    runChain (state, [] (MorvVeltraneAudioProcessor& p) { setParameter (p, "autoGainOn", 1.0f); });
}

void BM_OutputChainV3Only (benchmark::State& state)
{
    runChain (state, [] (MorvVeltraneAudioProcessor& p) {
        p.setV3Enabled (true);
        p.setV3Amount (1.0f);
    });
}

// Every style at 100, both output filters in, auto gain and V3 on.
void BM_OutputChainAllStylesAutoGainV3 (benchmark::State& state)
{
    runChain (state, [] (MorvVeltraneAudioProcessor& p) {
        for (const char* id : { "fetMix", "tubeMix", "tapeMix", "ureiMix", "sslMix", "neveMix" })
            setParameter (p, id, 100.0f);
        setParameter (p, "outputHpf", 30.0f);
        setParameter (p, "outputLpf", 18000.0f);
        switchOnAutoGainAndV3 (p);
    });
}

// The input cuts and the output filters switched on, with all four cutoffs moved every block
// (as host automation does), so the filters recompute their coefficients on every sample.
void BM_OutputChainCutoffsMoving (benchmark::State& state)
{
    runChain (
        state,
        [] (MorvVeltraneAudioProcessor& p) {
            setParameter (p, "lowCutFreq", 100.0f);
            setParameter (p, "highCutFreq", 9000.0f);
            setParameter (p, "outputHpf", 40.0f);
            setParameter (p, "outputLpf", 15000.0f);
        },
        [] (MorvVeltraneAudioProcessor& p, int block) {
            const bool up = (block & 1) != 0;
            setParameter (p, "lowCutFreq", up ? 120.0f : 100.0f);
            setParameter (p, "highCutFreq", up ? 8000.0f : 9000.0f);
            setParameter (p, "outputHpf", up ? 50.0f : 40.0f);
            setParameter (p, "outputLpf", up ? 14000.0f : 15000.0f);
        });
}

BENCHMARK (BM_OutputChainDefault)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_OutputChainAutoGainV3)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_OutputChainAutoGainOnly)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_OutputChainV3Only)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_OutputChainAllStylesAutoGainV3)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_OutputChainCutoffsMoving)->Unit (benchmark::kMicrosecond);
} // namespace
