#include "processor/dsp/FetStyle.h"

void FetStyle::prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot&)
{
    prepareIirFilters (fetDcBlockers, spec);
    const auto channels = (size_t) spec.numChannels;
    fetEnvelope.assign (channels, 0.0f);
    fetGainFrom.assign (channels, 1.0f);
    fetGainTo.assign (channels, 1.0f);
    fetGainCountdown.assign (channels, 0);
    fetSmoothedGain.assign (channels, 1.0f);
    styleHold = 0;
    active = false;
}

void FetStyle::beginSubBlock (const ChainContext&) noexcept
{
    active = false; // not built yet
}

void FetStyle::process (const ChainContext&, juce::AudioBuffer<float>&) noexcept
{
    // PASS-THROUGH: the FET style is not built yet.
}
