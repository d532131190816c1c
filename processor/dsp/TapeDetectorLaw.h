#pragma once

#include "processor/dsp/CompilerHints.h"
#include "processor/dsp/LibraryLog10.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

// The TAPE detector's law: the envelope's level in dB, the reduction it gives against the
// threshold (4:1 above it, at most 60 dB), and the release, which slows from the fast to the
// slow coefficient as the reduction grows from 1 dB to 6 dB.
namespace tapeDetector
{
VELTRANE_ALWAYS_INLINE float thresholdFor (float amount) noexcept { return -12.0f - 28.0f * amount; }

// Level in dB from the envelope's log10 (any value where the envelope is 0), limited to -160 dB.
VELTRANE_ALWAYS_INLINE float levelDb (float envelope, float log10OfEnvelope) noexcept
{
    const float level = envelope > 0.0f ? 20.0f * log10OfEnvelope : -160.0f;
    return level < -160.0f ? -160.0f : level;
}

VELTRANE_ALWAYS_INLINE float levelDb (float envelope) noexcept
{
    return levelDb (envelope, envelope > 0.0f ? veltrane::libraryLog10 (envelope) : 0.0f);
}

VELTRANE_ALWAYS_INLINE float reductionDbFor (float levelDb, float threshold) noexcept
{
    return levelDb > threshold ? std::clamp (0.75f * (levelDb - threshold), 0.0f, 60.0f) : 0.0f;
}

// How far the release has moved from the fast towards the slow one (0 to 1, a smooth step).
VELTRANE_ALWAYS_INLINE float releaseShareFor (float reductionDb) noexcept
{
    const float q = std::clamp ((reductionDb - 1.0f) / 5.0f, 0.0f, 1.0f);
    return (3.0f - 2.0f * q) * q * q;
}

VELTRANE_ALWAYS_INLINE float releaseFor (float reductionDb, float fast, float slow) noexcept
{
    return fast + releaseShareFor (reductionDb) * (slow - fast);
}

// The share after an envelope, from the exact law.
VELTRANE_ALWAYS_INLINE float releaseShareAfter (float envelope, float amount) noexcept
{
    return releaseShareFor (reductionDbFor (levelDb (envelope), thresholdFor (amount)));
}
} // namespace tapeDetector

// For a steady amount, the release's share as a function of the envelope, tabulated over the
// span of envelopes where it moves (reductions of 1 to 6 dB, about 6.7 dB of level) and read
// with linear interpolation; below the span it is 0, above it 1. Inside the detector's
// recurrence this takes the place of a logarithm, a division and the smooth step, which all
// lay on the path from one sample to the next. The share, not the coefficient, is tabulated:
// the detector's one-pole turns an error e in its coefficient c into a level error of about
// e / (1 - c), so a coefficient a float step off throughout would move the level by some
// 0.002 dB. The share is off by 2.5e-5 at most (where the smooth step leaves 0), an eighth of a
// float step of the coefficient at 48 kHz, so the coefficient mostly rounds as the law's own;
// only where a steady level sits by a rounding edge does it round the other way for a while,
// and the level moves by a few thousandths of a dB at most.
class TapeDetectorRelease
{
public:
    static constexpr int intervals = 256;

    bool isBuiltFor (float amount) const noexcept { return amount == builtAmount; }

    // Envelopes up to here give a share of exactly 0.
    float spanStart() const noexcept { return lowest; }

    void build (float amount) noexcept
    {
        const float threshold = tapeDetector::thresholdFor (amount);
        // Margins keep the span's edges clear of the logarithm's rounding at 1 dB and 6 dB.
        lowest = std::pow (10.0f, (threshold + 4.0f / 3.0f) / 20.0f) * 0.999f;
        const float highest = std::pow (10.0f, (threshold + 8.0f) / 20.0f) * 1.001f;
        const float step = (highest - lowest) / (float) intervals;
        scale = 1.0f / step;

        for (int k = 0; k <= intervals; ++k)
            table[(size_t) k] = tapeDetector::releaseShareAfter (lowest + step * (float) k, amount);
        table[(size_t) intervals + 1] = table[(size_t) intervals]; // read (times 0) at the top

        builtAmount = amount;
    }

    VELTRANE_ALWAYS_INLINE float shareAfter (float envelope) const noexcept
    {
        // Written so that a NaN envelope reads the first entry rather than outside the table.
        const float raw = (envelope - lowest) * scale;
        const float top = (float) intervals;
        const float t = raw > 0.0f ? (raw < top ? raw : top) : 0.0f;
        const int k = (int) t;
        const float fraction = t - (float) k;
        return table[(size_t) k] + fraction * (table[(size_t) k + 1] - table[(size_t) k]);
    }

private:
    std::array<float, intervals + 2> table {};
    float lowest = 0.0f, scale = 0.0f;
    float builtAmount = std::numeric_limits<float>::quiet_NaN();
};
