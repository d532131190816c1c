#pragma once

#include "processor/dsp/Biquad.h"
#include "processor/dsp/ChainContext.h"

// The first stages of the chain: the mode pre-shaper, input gain with the mode's drive trim,
// the input low-cut and high-cut, and the tone tilt with its clarity network.
class InputStage
{
public:
    // Prepares the cut filters with the current settings and the six fixed tone shelves.
    void prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot& params);

    // Tone activity and clarity network choice, from the tilt and clarity ramps as they stand
    // after their targets were set and before they are expanded for the sub-block.
    void updateActivity (const EngineRamps& ramps, int numSamples, float sampleRate) noexcept;

    // Stage 1: the mode pre-shaper, over every channel in place.
    void preShape (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    // Stage 2, first half: gain and drive trim, low-cut, high-cut, tone.
    void process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    std::vector<SvfFilter> lowCutFilters;
    std::vector<SvfFilter> highCutFilters;
    std::vector<Biquad> tiltLowCutShelves;
    std::vector<Biquad> tiltHighBoostShelves;
    std::vector<Biquad> tiltLowBoostShelves;
    std::vector<Biquad> tiltHighCutShelves;
    std::vector<Biquad> clarityBoostShelves;
    std::vector<Biquad> clarityCutShelves;

    int toneHoldCounter = 0; // carries over between sub-blocks and prepares
    bool toneActive = false;

    // Which tone network runs in this sub-block (decided with the tone activity).
    bool runWarmNetwork = true;
    bool runClarityNetwork = false;

private:
    // The body of process, compiled plain and for wider vectors (runWithWidestVectors).
    void processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    template <int numChannels>
    void processCuts (const ChainContext& ctx, juce::AudioBuffer<float>& block, int firstChannel) noexcept;
    void processTone (int channel, float* samples, const ChainContext& ctx) noexcept;

    SvfSweep lowCutSweep, highCutSweep; // the cut filters' coefficients while a cutoff moves
    juce::AudioBuffer<float> toneScratch; // the four tone paths of one channel, sized by prepare
};
