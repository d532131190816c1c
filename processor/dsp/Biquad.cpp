/*
 * Sizes a per-channel Biquad array and clears its states, then lets callers share one second-order
 * coefficient set across every filter while leaving their states running.
 */
#include "processor/dsp/Biquad.h"

void prepareBiquads (std::vector<Biquad>& filters, const juce::dsp::ProcessSpec& processSpec)
{
    filters.resize ((size_t) processSpec.numChannels);
    const auto passThrough = makeSecondOrderPassThrough();
    for (auto& f : filters)
    {
        if (f.coefficients == nullptr || f.coefficients->getFilterOrder() != 2)
            f.coefficients = passThrough;
        f.reset();
    }
}

void assignCoefficients (std::vector<Biquad>& filters, const IirCoefficients::Ptr& coefficients) noexcept
{
    // A null or non-biquad set is ignored, so each filter keeps its previous coefficients.
    if (coefficients == nullptr || coefficients->getFilterOrder() != 2)
        return;
    for (auto& f : filters)
        if (f.coefficients != coefficients)
            f.coefficients = coefficients;
}
