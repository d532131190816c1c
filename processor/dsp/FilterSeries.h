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
// the loop; the caller copies them back afterwards. With two channels both channels run in the
// two lanes of one register.
//
// With steady cutoffs the filters run on their own coefficients. While a cutoff moves, the
// caller passes the sweeps (SvfSweep::track) of the first channel's filters: every channel
// shares those settings, so each sample runs on the sweeps' coefficients, and afterwards every
// channel's filters are set to the last sample's settings. Every sample sees the same
// operations, in the same order, as setting the cutoff and running each filter's
// processSample one after the other.
template <std::size_t numChannels>
void filterInSeries (float* const (&x)[numChannels], int numSamples, SvfFilter (&first)[numChannels],
                     SvfFilter (&second)[numChannels], const RampBlock& firstOn, const RampBlock& secondOn,
                     const SvfSweep* firstSweep, const SvfSweep* secondSweep) noexcept
{
    const bool sweeping = firstSweep != nullptr && secondSweep != nullptr;

    if constexpr (numChannels == 2)
    {
        SvfFilterPair a (first[0], first[1]), b (second[0], second[1]);
        float* const left = x[0];
        float* const right = x[1];
        auto step = [&] (int i, auto&& firstStep, auto&& secondStep)
        {
            auto v = FloatPair::of (left[i], right[i]);
            auto y = firstStep (v);
            v = v + (y - v) * FloatPair::splat (firstOn[i]);
            y = secondStep (v);
            const auto out = v + (y - v) * FloatPair::splat (secondOn[i]);
            left[i] = out.first();
            right[i] = out.second();
        };
        if (! sweeping)
            for (int i = 0; i < numSamples; ++i)
                step (i, [&] (FloatPair v) { return a.processSample (v); }, [&] (FloatPair v) { return b.processSample (v); });
        else
            for (int i = 0; i < numSamples; ++i)
                step (
                    i,
                    [&] (FloatPair v)
                    {
                        return a.processSampleWith (v, FloatPair::splat (firstSweep->gain (i)), FloatPair::splat (firstSweep->scale (i)),
                                                    FloatPair::splat (firstSweep->gainPlusR2 (i)));
                    },
                    [&] (FloatPair v)
                    {
                        return b.processSampleWith (v, FloatPair::splat (secondSweep->gain (i)), FloatPair::splat (secondSweep->scale (i)),
                                                    FloatPair::splat (secondSweep->gainPlusR2 (i)));
                    });
        a.storeStates (first[0], first[1]);
        b.storeStates (second[0], second[1]);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float onA = firstOn[i], onB = secondOn[i];
            for (std::size_t c = 0; c < numChannels; ++c)
            {
                float v = x[c][i];
                float y = sweeping ? first[c].processSampleWith (v, firstSweep->gain (i), firstSweep->scale (i), firstSweep->gainPlusR2 (i))
                                   : first[c].processSample (v);
                v = v + (y - v) * onA;
                y = sweeping ? second[c].processSampleWith (v, secondSweep->gain (i), secondSweep->scale (i), secondSweep->gainPlusR2 (i))
                             : second[c].processSample (v);
                x[c][i] = v + (y - v) * onB;
            }
        }
    }

    if (sweeping)
        for (std::size_t c = 0; c < numChannels; ++c)
        {
            firstSweep->finish (first[c]);
            secondSweep->finish (second[c]);
        }
}
