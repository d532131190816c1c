#include "processor/dsp/WarmthStyle.h"

void WarmthStyle::prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot&)
{
    prepareIirFilters (warmthPreFilters, spec);
    prepareIirFilters (warmthPostFilters, spec);
    styleHold = 0;
    active = false;
}

void WarmthStyle::installCoefficients (const CoeffBundle& bundle) noexcept
{
    assignCoefficients (warmthPreFilters, bundle.warmthPre);
    assignCoefficients (warmthPostFilters, bundle.warmthPost);
}

void WarmthStyle::beginSubBlock (const ChainContext&) noexcept
{
    active = false; // not built yet
}

void WarmthStyle::process (const ChainContext&, juce::AudioBuffer<float>&) noexcept
{
    // PASS-THROUGH: this style is not built yet.
}
