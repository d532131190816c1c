/*
 * Stores each sub-block's channel peaks as dB in atomics, then bumps a counter with release order,
 * so a reader acquiring the counter sees those levels.
 */
#include "processor/dsp/MeterFeed.h"

#include <juce_core/juce_core.h>

#include <cmath>

float MeterFeed::peakToDb (float peak) noexcept
{
    // The negated test also sends NaN to -100.
    if (! (peak > 1.0e-12f))
        return -100.0f;
    return 20.0f * std::log10 (peak);
}

void MeterFeed::write (const float* peaks, int numChannels) noexcept
{
    if (numChannels >= 1)
        meterLevelDb[0].store (peakToDb (peaks[0]), std::memory_order_relaxed);
    if (numChannels >= 2)
        meterLevelDb[1].store (peakToDb (peaks[1]), std::memory_order_relaxed);
    meterUpdateCounter.fetch_add (1, std::memory_order_release);
}

float MeterFeed::getMeterLevelDb (int channel) const noexcept
{
    // Any channel above 0 reads the second level.
    return meterLevelDb[channel <= 0 ? 0 : 1].load (std::memory_order_relaxed);
}
