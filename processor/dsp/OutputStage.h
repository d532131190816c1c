#pragma once

#include "processor/dsp/ChainContext.h"
#include "processor/dsp/DriftWavetables.h"

#include <cstdint>

// Output trim and gain, the V3 drift and the output high-pass and low-pass filters.
class OutputStage
{
public:
    // Builds the shared drift tables here, on the constructing thread, so the audio thread
    // never has to.
    OutputStage();

    void prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot& params);

    // Stage 6: per channel, per sample.
    void process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    // The V3 drift of one sample: a tanh shaper whose bias and drive follow the wavetable
    // value `w`, normalised to unity small-signal gain and blended in by 0.014 x amount.
    static float applyDrift (float x, float w, float amount) noexcept;

    // Phase increment per sample of channel c's drift (733 for channel 0, 864 for channel 1).
    static constexpr std::uint32_t driftIncrement (int channel) noexcept
    {
        return 131u * (std::uint32_t) channel + 733u;
    }

    // Linear read of a drift table at a 32-bit phase: 11 bits of index, 21 of fraction.
    static float readDriftTable (const veltrane::dsp::DriftTable& table, std::uint32_t phase) noexcept;

    std::vector<SvfFilter> outputHpfFilters;
    std::vector<SvfFilter> outputLpfFilters;

    // Drift phases for channel 0 and 1: set at construction, never reset.
    std::uint32_t driftPhase[2] = { 0x13579BDFu, 0x2468ACE0u };

private:
    // The body of process, compiled plain and for wider vectors (runWithWidestVectors).
    void processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    // The drift over n samples of one channel, advancing its phase by n increments.
    static void applyDriftToChannel (float* data, int n, const veltrane::dsp::DriftTable& table,
                                     std::uint32_t increment, std::uint32_t& phase, float amount) noexcept;

    template <int numChannels>
    void processChannels (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    SvfSweep hpfSweep, lpfSweep; // the filters' coefficients while a cutoff moves
    const veltrane::dsp::DriftTableSet& driftWavetables;
};
