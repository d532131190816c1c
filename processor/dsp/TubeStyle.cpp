#include "processor/dsp/TubeStyle.h"

void TubeStyle::prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot&)
{
    prepareIirFilters (tubePreFilters, spec);
    styleHold = 0;
    active = false;
}

void TubeStyle::installCoefficients (const CoeffBundle& bundle) noexcept
{
    assignCoefficients (tubePreFilters, bundle.tubePre);
}

void TubeStyle::beginSubBlock (const ChainContext&) noexcept
{
    active = false; // not built yet
}

void TubeStyle::process (const ChainContext&, juce::AudioBuffer<float>&) noexcept
{
    // PASS-THROUGH: this style is not built yet.
}
