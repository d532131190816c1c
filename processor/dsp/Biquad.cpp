#include "processor/dsp/Biquad.h"

void prepareBiquads (std::vector<Biquad>& filters, const juce::dsp::ProcessSpec& processSpec)
{
    prepareSecondOrderFilters (filters, processSpec);
}

void assignCoefficients (std::vector<Biquad>& filters, const IirCoefficients::Ptr& coefficients) noexcept
{
    if (coefficients == nullptr || coefficients->getFilterOrder() != 2)
        return;
    for (auto& f : filters)
        if (f.coefficients != coefficients)
            f.coefficients = coefficients;
}
