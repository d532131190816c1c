#include "processor/dsp/DspHelpers.h"

#include <cmath>

namespace
{
std::array<float, kDecibelTableSize> makeDecibelTable()
{
    std::array<float, kDecibelTableSize> table {};
    for (int k = 0; k < kDecibelTableSize; ++k)
    {
        const double dB = -60.0 + 0.01 * k;
        const double gain = std::pow (10.0, dB / 20.0);
        table[(size_t) k] = (float) (std::round (gain * 1.0e6) / 1.0e6);
    }
    return table;
}

// Built once at load time, read-only afterwards and shared by every instance.
const std::array<float, kDecibelTableSize> decibelTable = makeDecibelTable();
} // namespace

const std::array<float, kDecibelTableSize>& decibelToGainTable() noexcept
{
    return decibelTable;
}

float decibelsToGain (float dB) noexcept
{
    if (! (dB > -60.0f))
        return dB != dB ? 1.0f : 0.001f; // NaN gives unity rather than spreading
    if (dB >= 60.0f)
        return 1000.0f;

    const float p = (dB + 60.0f) / 0.01f;
    int i = (int) p;
    if (i >= kDecibelTableSize - 1)
        return decibelTable[kDecibelTableSize - 1];
    const float a = decibelTable[(size_t) i];
    const float b = decibelTable[(size_t) i + 1];
    return a + (b - a) * (p - (float) i);
}

float amountCurve (float x) noexcept
{
    return x < 0.5f ? 0.5f * x : 1.5f * (x - 0.5f) + 0.25f;
}

float tapeDriveFromAmount (float x) noexcept
{
    return juce::jlimit (0.0f, 1.0f, 1.6f * amountCurve (x));
}

float onePoleCoefficient (float ms, float sampleRate) noexcept
{
    return std::exp (-1.0f / (ms / 1000.0f * sampleRate));
}

float onePoleIncrement (float ms, float sampleRate) noexcept
{
    return 1.0f - onePoleCoefficient (ms, sampleRate);
}

float limitDesignFrequency (float frequency, double sampleRate) noexcept
{
    const auto top = (float) (kMaxDesignFrequencyRatio * sampleRate);
    return frequency > top ? top : frequency;
}

//==============================================================================
RampBlock fillLinearRamp (int numSamples, LinearRamp& ramp, std::vector<float>& buffer) noexcept
{
    if (! ramp.isSmoothing())
    {
        RampBlock block { nullptr, ramp.getCurrentValue(), false };
        advanceRamp (ramp, numSamples);
        return block;
    }

    buffer.resize ((size_t) juce::jmax (0, numSamples));
    for (int i = 0; i < numSamples; ++i)
        buffer[(size_t) i] = ramp.getNextValue();
    return { buffer.data(), 0.0f, true };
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
    for (int i = 0; i < numSamples; ++i)
        buffer[(size_t) i] = decibelsToGain (ramp.getNextValue());
    return { buffer.data(), 0.0f, true };
}

void advanceRamp (LinearRamp& ramp, int numSteps) noexcept
{
    if (numSteps > 0)
        ramp.skip (numSteps);
}

//==============================================================================
void prepareSvfFilters (std::vector<SvfFilter>& filters,
                        const juce::dsp::ProcessSpec& spec,
                        juce::dsp::StateVariableTPTFilterType type,
                        float resonance,
                        float cutoff)
{
    filters.resize ((size_t) spec.numChannels);
    for (auto& f : filters)
    {
        f.prepare (spec);
        f.setType (type);
        f.setResonance (resonance);
        f.setCutoffFrequency (cutoff);
        f.reset();
    }
}

void prepareIirFilters (std::vector<IirFilter>& filters, const juce::dsp::ProcessSpec& spec)
{
    filters.resize ((size_t) spec.numChannels);
    for (auto& f : filters)
        f.reset();
}

void assignCoefficients (std::vector<IirFilter>& filters, const IirCoefficients::Ptr& coefficients) noexcept
{
    if (coefficients == nullptr)
        return;
    for (auto& f : filters)
        if (f.coefficients != coefficients)
            f.coefficients = coefficients;
}
