/*
 * Designs each style-filter coefficient set of a bundle from one request: peaks, high shelves and
 * a high-pass at fixed frequencies and Qs, with gains in dB scaled by the tape drive and the four
 * amounts. A rate that is not positive, NaN included, yields no bundle.
 */
#include "processor/dsp/CoeffBundleDesign.h"

#include "processor/dsp/DspHelpers.h"

namespace
{
using Coeffs = juce::dsp::IIR::Coefficients<float>;

float clamp01 (float v) noexcept
{
    return juce::jlimit (0.0f, 1.0f, v);
}

Coeffs::Ptr peak (double fs, float frequency, float q, float gainDb)
{
    return Coeffs::makePeakFilter (fs, limitDesignFrequency (frequency, fs), q, decibelsToGain (gainDb));
}

Coeffs::Ptr highShelf (double fs, float frequency, float q, float gainDb)
{
    return Coeffs::makeHighShelf (fs, limitDesignFrequency (frequency, fs), q, decibelsToGain (gainDb));
}

Coeffs::Ptr highPass (double fs, float frequency, float q)
{
    return Coeffs::makeHighPass (fs, limitDesignFrequency (frequency, fs), q);
}
} // namespace

std::unique_ptr<CoeffBundle> designCoeffBundle (const CoeffRequest& r, std::uint64_t requestNumber)
{
    const auto fs = (double) r.sampleRate;
    if (! (fs > 0.0))
        return {};

    // NaN amounts (never posted by the engine) count as 0.
    auto amount = [] (float v) { return v == v ? v : 0.0f; };
    const auto tapeDrive = clamp01 (amount (r.tapeDrive));
    const auto tape = amount (r.tapeAmount);
    const auto tube = amount (r.tubeAmount);
    const auto punch = amount (r.punchAmount);
    const auto warmth = amount (r.warmthAmount);

    auto b = std::make_unique<CoeffBundle>();
    b->designedFrom = r;
    b->requestNumber = requestNumber;
    b->sampleRate = fs;
    // A punch amount of 0.5 gives +2 dB at 3.5 kHz, and amounts above 1 stop at +4 dB.
    b->punchPre = peak (fs, 3500.0f, 0.6f, 4.0f * clamp01 (punch));
    b->tubePre = peak (fs, 1500.0f, 0.707f, 4.0f * clamp01 (tube));
    // Doubling before the clamp gives the bump its full +4 dB from a tape amount of 0.5.
    b->headBump = peak (fs, 50.0f, 1.0f, 4.0f * clamp01 (2.0f * tape));
    // Pre-emphasis lifts 0.5 dB more than de-emphasis cuts: a drive of 1 gives +3.5 dB, then -3
    // dB.
    b->preEmphasis = highShelf (fs, 9500.0f, 0.707f, 2.0f * tapeDrive + 1.5f);
    b->deEmphasis = highShelf (fs, 9500.0f, 0.707f, -(2.0f * tapeDrive + 1.0f));
    b->tapeHighPass = highPass (fs, 700.0f, 0.707f);
    b->hfLossShelf = highShelf (fs, 10000.0f, 0.707f, -4.0f * clamp01 (tape));
    b->presenceShelf = highShelf (fs, 4000.0f, 0.707f, 4.0f * clamp01 (2.0f * tape));
    b->midPeak = peak (fs, 752.0f, 0.5f, 2.0f * clamp01 (2.0f * tape));
    b->warmthPre = peak (fs, 12000.0f, 1.4f, -3.0f * clamp01 (warmth));
    // The factor makes the low peak reach +2 dB at a warmth of 0.3.
    b->warmthPost = peak (fs, 35.0f, 0.6f, 2.0f * clamp01 (3.3333333f * warmth));
    return b;
}
