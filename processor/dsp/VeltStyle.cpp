#include "processor/dsp/VeltStyle.h"

void VeltStyle::prepare (const juce::dsp::ProcessSpec&, const ParameterSnapshot&)
{
    styleHold = 0;
    active = false;
}

void VeltStyle::beginSubBlock (const ChainContext&) noexcept
{
    active = false; // not built yet
}

void VeltStyle::process (const ChainContext&, juce::AudioBuffer<float>&) noexcept
{
    // PASS-THROUGH: the VELT style is not built yet.
}
