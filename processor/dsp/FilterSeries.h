#pragma once

#include "processor/dsp/DspHelpers.h"

#include <cstddef>

// Moves a filter to a new cutoff (and resonance). The filter works out its coefficients (a
// tangent) on every set call; a value that has not moved would give exactly the same
// coefficients, so it is skipped.
inline void retuneFilter (SvfFilter& filter, float cutoff) noexcept
{
    if (filter.getCutoffFrequency() != cutoff)
        filter.setCutoffFrequency (cutoff);
}

inline void retuneFilter (SvfFilter& filter, float resonance, float cutoff) noexcept
{
    if (filter.getResonance() != resonance)
        filter.setResonance (resonance);
    retuneFilter (filter, cutoff);
}

// Two state-variable filters in series on each of numChannels channels, each filter's output
// cross-faded in by its own on-weight:
//     v = x + (first (x) - x) * firstOn,   then   x = v + (second (v) - v) * secondOn
// The filters are the caller's local copies, so coefficients and states stay in registers over
// the loop; the caller copies them back afterwards. With two channels and steady cutoffs both
// channels run in the two lanes of one register.
//
// While the cutoffs move, `retune (i)` is called before sample i to set the first channel's
// filters; every channel shares those settings, so the coefficients are worked out once and
// copied to the other channels. Every sample sees the same operations, in the same order, as
// running each filter's processSample one after the other.
template <std::size_t numChannels, typename Retune>
void filterInSeries (float* const (&x)[numChannels], int numSamples, SvfFilter (&first)[numChannels],
                     SvfFilter (&second)[numChannels], const RampBlock& firstOn, const RampBlock& secondOn,
                     bool cutoffsMove, Retune&& retune) noexcept
{
    if constexpr (numChannels == 2)
    {
        if (! cutoffsMove)
        {
            SvfFilterPair a (first[0], first[1]), b (second[0], second[1]);
            float* const left = x[0];
            float* const right = x[1];
            for (int i = 0; i < numSamples; ++i)
            {
                auto v = FloatPair::of (left[i], right[i]);
                auto y = a.processSample (v);
                v = v + (y - v) * FloatPair::splat (firstOn[i]);
                y = b.processSample (v);
                const auto out = v + (y - v) * FloatPair::splat (secondOn[i]);
                left[i] = out.first();
                right[i] = out.second();
            }
            a.storeStates (first[0], first[1]);
            b.storeStates (second[0], second[1]);
            return;
        }
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (cutoffsMove)
        {
            retune (i);
            for (std::size_t c = 1; c < numChannels; ++c)
            {
                first[c].copyCoefficientsFrom (first[0]);
                second[c].copyCoefficientsFrom (second[0]);
            }
        }

        const float onA = firstOn[i], onB = secondOn[i];
        for (std::size_t c = 0; c < numChannels; ++c)
        {
            float v = x[c][i];
            float y = first[c].processSample (v);
            v = v + (y - v) * onA;
            y = second[c].processSample (v);
            x[c][i] = v + (y - v) * onB;
        }
    }
}
