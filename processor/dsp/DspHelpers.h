#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "processor/dsp/CompilerHints.h"
#include "processor/dsp/LinearRamp.h"
#include "processor/dsp/SvfFilter.h"

#include <array>
#include <vector>

// Small numeric helpers shared by every stage of the audio engine.

//==============================================================================
// dB to linear gain through a 12,001-entry table from -60 dB to +60 dB in 0.01 dB steps,
// linearly interpolated. Below the table it returns 0.001, above it 1000.
inline constexpr int kDecibelTableSize = 12001;
extern const std::array<float, kDecibelTableSize> decibelToGainTableData; // filled at load time
inline const std::array<float, kDecibelTableSize>& decibelToGainTable() noexcept { return decibelToGainTableData; }

inline float decibelsToGain (float dB) noexcept
{
    if (! (dB > -60.0f))
        return dB != dB ? 1.0f : 0.001f; // NaN gives unity rather than spreading
    if (dB >= 60.0f)
        return 1000.0f;

    const float p = (dB + 60.0f) / 0.01f;
    const int i = (int) p;
    if (i >= kDecibelTableSize - 1)
        return decibelToGainTableData[kDecibelTableSize - 1];
    const float a = decibelToGainTableData[(size_t) i];
    const float b = decibelToGainTableData[(size_t) i + 1];
    return a + (b - a) * (p - (float) i);
}

// The same values as decibelsToGain, with selects in place of the branches, so that a sample
// loop that uses it can run in vector registers.
VELTRANE_ALWAYS_INLINE float decibelsToGainSelect (float dB) noexcept
{
    const float limited = dB > -60.0f ? (dB < 60.0f ? dB : 60.0f) : -60.0f; // NaN as -60, see below
    const float p = (limited + 60.0f) / 0.01f;
    const int whole = (int) p;
    const int i = whole < kDecibelTableSize - 2 ? whole : kDecibelTableSize - 2;
    const float a = decibelToGainTableData[(size_t) i];
    const float b = decibelToGainTableData[(size_t) i + 1];
    const float interpolated = a + (b - a) * (p - (float) i);
    const float inTable = whole >= kDecibelTableSize - 1 ? decibelToGainTableData[kDecibelTableSize - 1] : interpolated;
    return dB > -60.0f ? (dB >= 60.0f ? 1000.0f : inTable) : (dB != dB ? 1.0f : 0.001f);
}

// a > b ? ifGreater : otherwise, picked with a mask instead of a branch (NaN compares as not
// greater, as in the plain expression). For recurrences whose choice flips unpredictably from
// sample to sample, such as an envelope follower's attack or release.
VELTRANE_ALWAYS_INLINE float selectIfGreater (float a, float b, float ifGreater, float otherwise) noexcept
{
#if JUCE_USE_SSE_INTRINSICS
    const __m128 mask = _mm_cmpgt_ss (_mm_set_ss (a), _mm_set_ss (b));
    return _mm_cvtss_f32 (_mm_or_ps (_mm_and_ps (mask, _mm_set_ss (ifGreater)), _mm_andnot_ps (mask, _mm_set_ss (otherwise))));
#else
    return a > b ? ifGreater : otherwise;
#endif
}

// 0.5 x below 0.5, then 1.5 (x - 0.5) + 0.25: a gentle start that reaches 1 at x = 1.
// Inline, so that sample loops over it run in vector registers.
inline float amountCurve (float x) noexcept
{
    return x < 0.5f ? 0.5f * x : 1.5f * (x - 0.5f) + 0.25f;
}

// 1.6 x amountCurve (x), limited to 0..1 (full drive at x = 0.75).
inline float tapeDriveFromAmount (float x) noexcept
{
    const float d = 1.6f * amountCurve (x);
    return d < 0.0f ? 0.0f : (d > 1.0f ? 1.0f : d);
}

// One-pole smoothing coefficient exp (-1 / (ms / 1000 x fs)) and its complement.
float onePoleCoefficient (float ms, float sampleRate) noexcept;
float onePoleIncrement (float ms, float sampleRate) noexcept;

// Every fixed or designed filter frequency stays at or below this fraction of the sample rate,
// so that no design ever lands above Nyquist at low sample rates.
inline constexpr float kMaxDesignFrequencyRatio = 0.45f;
float limitDesignFrequency (float frequency, double sampleRate) noexcept;

//==============================================================================

// One ramp over a sub-block: per-sample values while it moves, else one constant.
struct RampBlock
{
    const float* values = nullptr;
    float constant = 0.0f;
    bool isRamping = false;

    float operator[] (int i) const noexcept { return isRamping ? values[i] : constant; }
};

// Per-sample readers for the sample loops, written once as templates: a settled value is
// passed as SteadyValue so that it stays in a register; moving values as SampleValues, which
// read a buffer with no test per sample, so that the loop still runs in vector registers. Both
// give the loop exactly the numbers the RampBlock gives.
struct SteadyValue
{
    float value;
    float operator[] (int) const noexcept { return value; }
};

struct SampleValues
{
    const float* values;
    float operator[] (int i) const noexcept { return values[i]; }
};

// Calls body with one reader per block: every block as a SteadyValue when none of them moves;
// else as SampleValues when every block has its values written out (the engine does that for
// every ramp of a sub-block in which any ramp moves); else as the RampBlocks themselves.
template <typename Body, typename... Blocks>
void withSampleReaders (Body&& body, const Blocks&... blocks)
{
    if ((! blocks.isRamping && ...))
        body (SteadyValue { blocks.constant }...);
    else if (((blocks.values != nullptr) && ...))
        body (SampleValues { blocks.values }...);
    else
        body (blocks...);
}

// data[i] = data[i] x first[i] x second[i], in that order, on constants when neither ramp moves.
inline void multiplyByRamps (float* data, int numSamples, const RampBlock& first, const RampBlock& second) noexcept
{
    withSampleReaders ([&] (auto a, auto b)
                       {
                           for (int i = 0; i < numSamples; ++i)
                               data[i] = data[i] * a[i] * b[i];
                       },
                       first, second);
}

// Expands `ramp` over `numSamples` into `buffer` (or a constant when it is not moving) and
// advances it by `numSamples`. The buffer must already hold at least `numSamples` capacity
// for the expansion to stay free of allocation.
RampBlock fillLinearRamp (int numSamples, LinearRamp& ramp, std::vector<float>& buffer) noexcept;

// The same for a ramp that holds decibels: every value passes through decibelsToGain.
RampBlock fillDecibelRampAsGain (int numSamples, LinearRamp& ramp, std::vector<float>& buffer) noexcept;

// Advances a ramp by a count of steps; a count below 1 leaves it where it is.
void advanceRamp (LinearRamp& ramp, int numSteps) noexcept;

//==============================================================================
using IirCoefficients = juce::dsp::IIR::Coefficients<float>;

// Sizes a per-channel state-variable filter array (one filter per channel) to the channel count
// of processSpec, prepares each filter and sets its type, resonance and cutoff, then clears its
// state.
void prepareSvfFilters (std::vector<SvfFilter>& filters,
                        const juce::dsp::ProcessSpec& processSpec,
                        juce::dsp::StateVariableTPTFilterType type,
                        float resonance,
                        float cutoff);

// A fresh biquad pass-through set (b0 = a0 = 1, all else 0).
IirCoefficients::Ptr makeSecondOrderPassThrough();
