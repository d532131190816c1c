#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdint>
#include <limits>

// What the coefficient builder designs from: the sample rate and five slowly ramped amounts.
struct CoeffRequest
{
    float sampleRate = 44100.0f;
    float tapeDrive = 0.0f;    // 0..1, tapeDriveFromAmount of the tape amount
    float tapeAmount = 0.0f;   // 0..1
    float tubeAmount = 0.0f;   // 0..1
    float punchAmount = 0.0f;  // 0..1 (sslMix / 100)
    float warmthAmount = 0.0f; // 0..1 (neveMix / 100, reduced in CLEAN mode)

    // The "nothing posted yet" value: no rate and every amount unknown.
    static CoeffRequest unposted() noexcept
    {
        const auto nan = std::numeric_limits<float>::quiet_NaN();
        return { 0.0f, nan, nan, nan, nan, nan };
    }
};

// The eleven coefficient sets of the style-shaping filters, designed together off the audio
// thread and never changed after they are handed over.
struct CoeffBundle
{
    using Ptr = juce::dsp::IIR::Coefficients<float>::Ptr;

    Ptr punchPre;      // PUNCH pre-filters
    Ptr tubePre;       // TUBE pre-filters
    Ptr headBump;      // TAPE head-bump filters
    Ptr preEmphasis;   // TAPE pre-emphasis filters
    Ptr deEmphasis;    // TAPE de-emphasis filters
    Ptr tapeHighPass;  // TAPE saturation high-passes
    Ptr hfLossShelf;   // TAPE HF-loss shelves
    Ptr presenceShelf; // TAPE presence shelves
    Ptr midPeak;       // TAPE mid peaks
    Ptr warmthPre;     // WARMTH pre-filters
    Ptr warmthPost;    // WARMTH post-filters

    // The request the sets were designed from, and that request's number (the audio side
    // numbers its requests in the order it makes them, see CoeffBuilder): a bundle designed
    // from an older request than the installed one's is never installed.
    CoeffRequest designedFrom {};
    std::uint64_t requestNumber = 0;
    double sampleRate = 0.0;

    CoeffBundle() = default;
    CoeffBundle (const CoeffBundle&) = delete;
    CoeffBundle& operator= (const CoeffBundle&) = delete;

    ~CoeffBundle()
    {
        // Released in reverse order of declaration.
        warmthPost = nullptr;
        warmthPre = nullptr;
        midPeak = nullptr;
        presenceShelf = nullptr;
        hfLossShelf = nullptr;
        tapeHighPass = nullptr;
        deEmphasis = nullptr;
        preEmphasis = nullptr;
        headBump = nullptr;
        tubePre = nullptr;
        punchPre = nullptr;
    }

    // Link for the hand-over's retire list (see CoeffBuilder); not part of the designed data.
    CoeffBundle* nextRetired = nullptr;
};
