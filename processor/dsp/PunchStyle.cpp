#include "processor/dsp/PunchStyle.h"

void PunchStyle::prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot&)
{
    prepareIirFilters (punchPreFilters, spec);
    styleHold = 0;
    active = false;
}

void PunchStyle::installCoefficients (const CoeffBundle& bundle) noexcept
{
    assignCoefficients (punchPreFilters, bundle.punchPre);
}

void PunchStyle::beginSubBlock (const ChainContext&) noexcept
{
    active = false; // not built yet
}

void PunchStyle::process (const ChainContext&, juce::AudioBuffer<float>&) noexcept
{
    // PASS-THROUGH: this style is not built yet.
}
