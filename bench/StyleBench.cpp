// Cost of the chain with the saturation styles in use: ns per stereo frame at 48 kHz in
// 512-sample blocks, for the default settings, every style at 100, and every factory preset.

#include "processor/PluginProcessor.h"

#include "BinaryData.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;

void setParameter (juce::AudioProcessor& processor, const juce::String& id, float value)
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
    processor.setPlayConfigDetails (2, 2, benchRate, benchBlock);
    configure (processor);
    processor.prepareToPlay (benchRate, benchBlock);

    // Program-like material: noise plus a low sine, refreshed from a longer loop so that the
    // detectors and followers see moving levels.
    juce::AudioBuffer<float> source (2, benchBlock * 64);
    juce::Random rng (1234);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (c, i, 0.3f * (rng.nextFloat() * 2.0f - 1.0f)
                                        + 0.3f * (float) std::sin (0.0131 * i + c));

    juce::AudioBuffer<float> buffer (2, benchBlock);
    juce::MidiBuffer midi;

    // Let the coefficient builder deliver the designed filters before timing.
    for (int k = 0; k < 8; ++k)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source, c, k * benchBlock, benchBlock);
        processor.processBlock (buffer, midi);
        juce::Thread::sleep (5);
    }

    int offset = 0;
    int blockIndex = 0;
    for (auto _ : state)
    {
        if (everyBlock)
            everyBlock (processor, blockIndex++);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source, c, offset, benchBlock);
        offset = (offset + benchBlock) % source.getNumSamples();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["ns_per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * benchBlock),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ChainDefaultSettings (benchmark::State& state)
{
    runChain (state, [] (MorvVeltraneAudioProcessor&) {});
}
BENCHMARK (BM_ChainDefaultSettings)->Unit (benchmark::kMicrosecond);

void BM_ChainEveryStyleAtFull (benchmark::State& state)
{
    const int mode = (int) state.range (0);
    runChain (state, [mode] (MorvVeltraneAudioProcessor& p)
              {
                  setParameter (p, ParamIDs::cleanMode, (float) mode);
                  for (const auto* id : { ParamIDs::fetMix, ParamIDs::tubeMix, ParamIDs::tapeMix, ParamIDs::ureiMix,
                                          ParamIDs::sslMix, ParamIDs::neveMix })
                      setParameter (p, id, 100.0f);
              });
}
BENCHMARK (BM_ChainEveryStyleAtFull)->Arg (0)->Arg (1)->Arg (2)->ArgName ("mode")->Unit (benchmark::kMicrosecond);

// Every style at 100 with every continuous knob away from its default: both cut filters and
// both output filters in, a little gain, tilt and depth, the mix just under 100. Settled: the
// reference for the automated case below.
struct KnobSetting
{
    ParamIndex index;
    float centre;
    float swing; // how far the automated case moves it either way
};

constexpr KnobSetting everyStyleKnobs[] = {
    { kInputGain, 1.0f, 1.0f },      { kOutputGain, -1.0f, 1.0f },    { kDepthGain, 1.0f, 1.0f },
    { kToneTilt, 2.0f, 1.5f },       { kLowCutFreq, 60.0f, 20.0f },   { kHighCutFreq, 16000.0f, 2000.0f },
    { kOutputHpf, 30.0f, 10.0f },    { kOutputLpf, 18000.0f, 1500.0f }, { kFetMix, 98.0f, 2.0f },
    { kTubeMix, 98.0f, 2.0f },       { kTapeMix, 98.0f, 2.0f },       { kUreiMix, 98.0f, 2.0f },
    { kSslMix, 98.0f, 2.0f },        { kNeveMix, 98.0f, 2.0f },       { kGlobalMix, 98.0f, 2.0f },
};

void setKnobs (MorvVeltraneAudioProcessor& p, int block, bool moving)
{
    // As a host plays automation: each knob follows its own slow curve and gets a new value
    // before every block.
    int k = 0;
    for (const auto& knob : everyStyleKnobs)
    {
        const float phase = moving ? 0.05f * (float) block + 0.7f * (float) k++ : 0.0f;
        p.getRawParameterValues()[(size_t) knob.index]->store (knob.centre + knob.swing * std::sin (phase));
    }
}

void BM_ChainEveryStyleKnobsSettled (benchmark::State& state)
{
    runChain (state, [] (MorvVeltraneAudioProcessor& p) { setKnobs (p, 0, false); });
}
BENCHMARK (BM_ChainEveryStyleKnobsSettled)->Unit (benchmark::kMicrosecond);

// The same with every one of those knobs moving before every block.
void BM_ChainEveryStyleKnobsAutomated (benchmark::State& state)
{
    runChain (
        state, [] (MorvVeltraneAudioProcessor& p) { setKnobs (p, 0, false); },
        [] (MorvVeltraneAudioProcessor& p, int block) { setKnobs (p, block, true); });
}
BENCHMARK (BM_ChainEveryStyleKnobsAutomated)->Unit (benchmark::kMicrosecond);

void BM_ChainOneStyleAtFull (benchmark::State& state)
{
    static const char* const ids[] = { ParamIDs::fetMix, ParamIDs::tubeMix, ParamIDs::tapeMix,
                                       ParamIDs::sslMix, ParamIDs::ureiMix, ParamIDs::neveMix };
    const auto* id = ids[state.range (0)];
    runChain (state, [id] (MorvVeltraneAudioProcessor& p) { setParameter (p, id, 100.0f); });
}
// 0 FET, 1 TUBE, 2 TAPE, 3 PUNCH, 4 VELT, 5 WARMTH (VELT mode)
BENCHMARK (BM_ChainOneStyleAtFull)->DenseRange (0, 5)->ArgName ("style")->Unit (benchmark::kMicrosecond);

// One benchmark per embedded factory preset, named after it.
const bool factoryPresetBenchmarksRegistered = []
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String file (BinaryData::originalFilenames[i]);
        if (! file.endsWithIgnoreCase (".morv"))
            continue;
        int size = 0;
        const char* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        const auto text = juce::String::fromUTF8 (data, size);
        const auto name = "BM_ChainFactoryPreset/" + file.upToLastOccurrenceOf (".", false, false).replaceCharacter (' ', '_');

        benchmark::RegisterBenchmark (name.toRawUTF8(), [text] (benchmark::State& state)
                                      {
                                          runChain (state, [&text] (MorvVeltraneAudioProcessor& p)
                                                    {
                                                        if (auto xml = juce::parseXML (text))
                                                            p.getValueTreeState().replaceState (juce::ValueTree::fromXml (*xml));
                                                    });
                                      })
            ->Unit (benchmark::kMicrosecond);
    }
    return true;
}();
} // namespace
