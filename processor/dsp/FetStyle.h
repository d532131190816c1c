#pragma once

#include "processor/dsp/Biquad.h"
#include "processor/dsp/ChainContext.h"
#include "processor/dsp/StyleActivity.h"

// FET saturation (fetMix): a detector and gain computer in front of a tanh shaper, with a
// CLEAN path and a VELT/VELTTER path chosen by the integer mode.
class FetStyle
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot& params);

    // Activity hold and per-sub-block tables, after the ramps are expanded.
    void beginSubBlock (const ChainContext& ctx) noexcept;

    // Stage 2, after the input stage: per channel, per sample.
    void process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    std::vector<Biquad> fetDcBlockers;
    std::vector<float> fetEnvelope;
    std::vector<float> fetGainFrom, fetGainTo;
    std::vector<int> fetGainCountdown;
    std::vector<float> fetSmoothedGain;
    int styleHold = 0; // used in CLEAN mode only
    bool active = false;

    // Detector and smoothing constants, from the sample rate of the last prepare.
    float cleanAttack = 0.0f;     // 1 ms
    float release = 0.0f;         // 35 ms
    float cleanRelease = 0.0f;    // the 35 ms coefficient raised to 0.71428573 (= 25 / 35): a 49 ms release
    float cleanGainSmoothing = 0.0f; // increment of a 2 ms one-pole
    float fastAttack = 0.0f;      // 0.1 ms

private:
    // The body of process, compiled plain and for wider vectors (runWithWidestVectors).
    void processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    void processClean (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;
    void processColoured (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    StyleTables tables;
    juce::AudioBuffer<float> scratch; // per-sub-block work buffers, sized by prepare
    bool cleanPath = false;
};
