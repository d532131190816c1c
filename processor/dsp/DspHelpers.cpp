/*
 * Builds the shared decibel table and holds the out-of-line helpers: one-pole coefficients, the
 * design-frequency limit, ramp expansion into RampBlocks, per-channel filter preparation and a
 * pass-through biquad. The ramp fillers either hand back one constant and step the ramp past the
 * sub-block, or write every sample into the caller's buffer. Either way the ramp ends numSamples
 * steps further on.
 */
#include "processor/dsp/DspHelpers.h"

#include <cmath>

namespace
{
std::array<float, kDecibelTableSize> makeDecibelTable()
{
    std::array<float, kDecibelTableSize> table {};
    for (int k = 0; k < kDecibelTableSize; ++k)
    {
        // Entry k holds the gain for -60 + 0.01 k dB, so k = 0 gives 0.001, k = 6000 gives 1.0 and
        // k = 12000 gives 1000; each gain is rounded to six decimals.
        const double dB = -60.0 + 0.01 * k;
        const double gain = std::pow (10.0, dB / 20.0);
        table[(size_t) k] = (float) (std::round (gain * 1.0e6) / 1.0e6);
    }
    return table;
}

} // namespace

// Built once at load time, read-only afterwards and shared by every instance.
const std::array<float, kDecibelTableSize> decibelToGainTableData = makeDecibelTable();

float onePoleCoefficient (float ms, float sampleRate) noexcept
{
    // At 10 ms and 48 kHz the exponent is -1/480, so the coefficient is about 0.99792.
    return std::exp (-1.0f / (ms / 1000.0f * sampleRate));
}

float onePoleIncrement (float ms, float sampleRate) noexcept
{
    return 1.0f - onePoleCoefficient (ms, sampleRate);
}

float limitDesignFrequency (float frequency, double sampleRate) noexcept
{
    // At 44.1 kHz the top is 19845 Hz, and any higher request is clamped to it.
    const auto top = (float) (kMaxDesignFrequencyRatio * sampleRate);
    return frequency > top ? top : frequency;
}

//==============================================================================
RampBlock fillLinearRamp (int numSamples, LinearRamp& ramp, std::vector<float>& buffer) noexcept
{
    if (! ramp.isSmoothing())
    {
        // The ramp is still stepped past the sub-block, so its position matches what the expanded
        // case leaves behind.
        RampBlock block { nullptr, ramp.getCurrentValue(), false };
        advanceRamp (ramp, numSamples);
        return block;
    }

    buffer.resize ((size_t) juce::jmax (0, numSamples));
    auto local = ramp; // a local copy stays in registers while the buffer is written
    float* out = buffer.data();
    for (int i = 0; i < numSamples; ++i)
        out[i] = local.getNextValue();
    // Writing the copy back leaves the ramp where the next sub-block continues from.
    ramp = local;
    return { out, 0.0f, true };
}

RampBlock fillDecibelRampAsGain (int numSamples, LinearRamp& ramp, std::vector<float>& buffer) noexcept
{
    if (! ramp.isSmoothing())
    {
        RampBlock block { nullptr, decibelsToGain (ramp.getCurrentValue()), false };
        advanceRamp (ramp, numSamples);
        return block;
    }

    buffer.resize ((size_t) juce::jmax (0, numSamples));
    auto local = ramp;
    float* out = buffer.data();
    for (int i = 0; i < numSamples; ++i)
        out[i] = decibelsToGain (local.getNextValue());
    ramp = local;
    return { out, 0.0f, true };
}

void advanceRamp (LinearRamp& ramp, int numSteps) noexcept
{
    if (numSteps > 0)
        ramp.skip (numSteps);
}

//==============================================================================
void prepareSvfFilters (std::vector<SvfFilter>& filters,
                        const juce::dsp::ProcessSpec& processSpec,
                        juce::dsp::StateVariableTPTFilterType type,
                        float resonance,
                        float cutoff)
{
    filters.resize ((size_t) processSpec.numChannels);
    for (auto& f : filters)
    {
        f.prepare (processSpec);
        f.setType (type);
        f.setResonance (resonance);
        f.setCutoffFrequency (cutoff);
        f.reset();
    }
}

IirCoefficients::Ptr makeSecondOrderPassThrough()
{
    return new IirCoefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}
