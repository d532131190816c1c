#include "processor/dsp/AutoGain.h"

void AutoGain::prepare (const juce::dsp::ProcessSpec&, const ParameterSnapshot&, int maxBlockSize)
{
    agGainBuffer.assign ((size_t) juce::jmax (1, maxBlockSize), 1.0f);
    agCurrentGain = 1.0f;
    agTargetGain = 1.0f;
    agPeakLimit = 1.0f;
}

void AutoGain::beginSubBlock (const ChainContext&) noexcept
{
    // Not built yet.
}

void AutoGain::process (const ChainContext&, juce::AudioBuffer<float>&) noexcept
{
    // PASS-THROUGH: auto gain is not built yet.
}

juce::String AutoGain::getAutoGainDebugText() const
{
    return {};
}
