#pragma once

#include "processor/dsp/DspHelpers.h"

#include <cstddef>
#include <vector>

// A second-order filter that reads a juce::dsp::IIR::Coefficients set and does exactly the
// arithmetic of juce::dsp::IIR::Filter (transposed direct form II, the state snapped to zero at
// the end of every pass), with its two state values in the open. That lets several filters run
// in one sample loop (see biquadCascade), where their recurrences overlap instead of each
// filter waiting on its own feedback over a whole pass; the results stay bit-identical.
//
// Only second-order sets are taken: every set this engine designs is a biquad, and prepare
// starts each filter on a second-order pass-through.
struct Biquad
{
    IirCoefficients::Ptr coefficients;
    float s1 = 0.0f;
    float s2 = 0.0f;

    void reset() noexcept { s1 = s2 = 0.0f; }
};

// Sizes a per-channel array to the processSpec's channel count, gives every filter without a biquad set
// a pass-through, and clears the states.
void prepareBiquads (std::vector<Biquad>& filters, const juce::dsp::ProcessSpec& processSpec);

// Gives every filter of the array the same set (second order only); no state is touched.
void assignCoefficients (std::vector<Biquad>& filters, const IirCoefficients::Ptr& coefficients) noexcept;

// Runs, for each of C channels, N biquads in series over that channel's samples in one loop.
// filters[c][k] is stage k of channel c. The output of stage N - 2 replaces samples[c]; the
// output of the last stage goes to lastOutput[c] (which may be samples[c] itself, giving a plain
// in-place cascade). Same result as N separate passes of juce::dsp::IIR::Filter.
template <std::size_t C, std::size_t N>
void biquadCascade (Biquad* const (&filters)[C][N], float* const (&samples)[C], float* const (&lastOutput)[C],
                    int numSamples) noexcept
{
    static_assert (C >= 1 && N >= 1);
    if (numSamples <= 0)
        return;

    if constexpr (C == 2)
    {
        // Two channels: each stage's coefficients and states as pairs, so both channels take one
        // instruction per operation (FloatPair: plain single-precision lanes, same results).
        FloatPair b0[N], b1[N], b2[N], a1[N], a2[N], s1[N], s2[N];
        for (std::size_t k = 0; k < N; ++k)
        {
            const float* first = filters[0][k]->coefficients->getRawCoefficients();
            const float* second = filters[1][k]->coefficients->getRawCoefficients();
            b0[k] = FloatPair::of (first[0], second[0]);
            b1[k] = FloatPair::of (first[1], second[1]);
            b2[k] = FloatPair::of (first[2], second[2]);
            a1[k] = FloatPair::of (first[3], second[3]);
            a2[k] = FloatPair::of (first[4], second[4]);
            s1[k] = FloatPair::of (filters[0][k]->s1, filters[1][k]->s1);
            s2[k] = FloatPair::of (filters[0][k]->s2, filters[1][k]->s2);
        }

        float* const left = samples[0];
        float* const right = samples[1];
        float* const lastLeft = lastOutput[0];
        float* const lastRight = lastOutput[1];
        for (int i = 0; i < numSamples; ++i)
        {
            FloatPair x = FloatPair::of (left[i], right[i]);
            for (std::size_t k = 0; k < N; ++k)
            {
                const FloatPair input = x;
                const FloatPair output = (input * b0[k]) + s1[k];
                s1[k] = (input * b1[k]) - (output * a1[k]) + s2[k];
                s2[k] = (input * b2[k]) - (output * a2[k]);
                if (k + 2 == N)
                {
                    left[i] = output.first();
                    right[i] = output.second();
                }
                x = output;
            }
            lastLeft[i] = x.first();
            lastRight[i] = x.second();
        }

        for (std::size_t k = 0; k < N; ++k)
        {
            float state[2][2] = { { s1[k].first(), s2[k].first() }, { s1[k].second(), s2[k].second() } };
            for (std::size_t c = 0; c < 2; ++c)
            {
                juce::dsp::util::snapToZero (state[c][0]);
                juce::dsp::util::snapToZero (state[c][1]);
                filters[c][k]->s1 = state[c][0];
                filters[c][k]->s2 = state[c][1];
            }
        }
        return;
    }

    float b0[C][N], b1[C][N], b2[C][N], a1[C][N], a2[C][N], s1[C][N], s2[C][N];
    for (std::size_t c = 0; c < C; ++c)
        for (std::size_t k = 0; k < N; ++k)
        {
            const auto* f = filters[c][k];
            const float* coeffs = f->coefficients->getRawCoefficients();
            b0[c][k] = coeffs[0];
            b1[c][k] = coeffs[1];
            b2[c][k] = coeffs[2];
            a1[c][k] = coeffs[3];
            a2[c][k] = coeffs[4];
            s1[c][k] = f->s1;
            s2[c][k] = f->s2;
        }

    for (int i = 0; i < numSamples; ++i)
    {
        for (std::size_t c = 0; c < C; ++c)
        {
            float x = samples[c][i];
            for (std::size_t k = 0; k < N; ++k)
            {
                const float input = x;
                const float output = (input * b0[c][k]) + s1[c][k];
                s1[c][k] = (input * b1[c][k]) - (output * a1[c][k]) + s2[c][k];
                s2[c][k] = (input * b2[c][k]) - (output * a2[c][k]);
                if (k + 2 == N)
                    samples[c][i] = output;
                x = output;
            }
            lastOutput[c][i] = x;
        }
    }

    for (std::size_t c = 0; c < C; ++c)
        for (std::size_t k = 0; k < N; ++k)
        {
            juce::dsp::util::snapToZero (s1[c][k]);
            juce::dsp::util::snapToZero (s2[c][k]);
            filters[c][k]->s1 = s1[c][k];
            filters[c][k]->s2 = s2[c][k];
        }
}

// One biquad over a buffer in place.
inline void biquadInPlace (Biquad& filter, float* samples, int numSamples) noexcept
{
    Biquad* const filters[1][1] = { { &filter } };
    float* const io[1] = { samples };
    biquadCascade<1, 1> (filters, io, io, numSamples);
}

// Filters channel c of `source` into `destination[c]` with filters[c] (destination may be the
// source itself), two channels per sample loop so their feedback chains overlap.
inline void biquadChannels (std::vector<Biquad>& filters, const float* const* source, float* const* destination,
                            int numChannels, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    numChannels = juce::jmin (numChannels, (int) filters.size());
    for (int c = 0; c < numChannels; ++c)
        if (destination[c] != source[c])
            std::copy (source[c], source[c] + numSamples, destination[c]);

    int c = 0;
    for (; c + 1 < numChannels; c += 2)
    {
        Biquad* const pair[2][1] = { { &filters[(size_t) c] }, { &filters[(size_t) c + 1] } };
        float* const io[2] = { destination[c], destination[c + 1] };
        biquadCascade (pair, io, io, numSamples);
    }
    if (c < numChannels)
        biquadInPlace (filters[(size_t) c], destination[c], numSamples);
}

//==============================================================================
// One biquad on each of two channels, held open over several runs of samples: coefficients and
// states are taken from the filters at construction and go back, snapped to zero as at the end of
// a pass, in close(). Stepping sample i does exactly what biquadCascade does for that sample.
class BiquadPair
{
public:
    BiquadPair (Biquad& first, Biquad& second) noexcept : filters { &first, &second }
    {
        const float* a = first.coefficients->getRawCoefficients();
        const float* b = second.coefficients->getRawCoefficients();
        b0 = FloatPair::of (a[0], b[0]);
        b1 = FloatPair::of (a[1], b[1]);
        b2 = FloatPair::of (a[2], b[2]);
        a1 = FloatPair::of (a[3], b[3]);
        a2 = FloatPair::of (a[4], b[4]);
        s1 = FloatPair::of (first.s1, second.s1);
        s2 = FloatPair::of (first.s2, second.s2);
    }

    // Filters sample i of both channels in place.
    VELTRANE_ALWAYS_INLINE void step (float* left, float* right, int i) noexcept
    {
        const FloatPair input = FloatPair::of (left[i], right[i]);
        const FloatPair output = (input * b0) + s1;
        s1 = (input * b1) - (output * a1) + s2;
        s2 = (input * b2) - (output * a2);
        left[i] = output.first();
        right[i] = output.second();
    }

    void close() noexcept
    {
        float state[2][2] = { { s1.first(), s2.first() }, { s1.second(), s2.second() } };
        for (std::size_t c = 0; c < 2; ++c)
        {
            juce::dsp::util::snapToZero (state[c][0]);
            juce::dsp::util::snapToZero (state[c][1]);
            filters[c]->s1 = state[c][0];
            filters[c]->s2 = state[c][1];
        }
    }

private:
    Biquad* filters[2];
    FloatPair b0, b1, b2, a1, a2, s1, s2;
};

// Two stereo biquads with a sample-by-sample pass between them: first in place on firstIO, then
// between (from, to) for each run of samples (it reads first's output there and writes second's
// input), then second in place on secondIO. The sub-block goes in runs of 32 samples, and while
// first filters run k, second filters run k - 1 in the same loop: the two feedback chains
// overlap instead of each waiting on its own, and between still sees whole runs (vector code).
// Every filter sees the same samples in the same order as in two separate passes, and its
// states are snapped once at the end, so the results are the same bit for bit.
template <typename Between>
void biquadPairsAround (BiquadPair& first, float* const (&firstIO)[2], Between&& between, BiquadPair& second,
                        float* const (&secondIO)[2], int numSamples) noexcept
{
    constexpr int run = 32;
    if (numSamples <= 0)
        return;

    int previous = 0, previousLength = juce::jmin (run, numSamples);
    for (int i = 0; i < previousLength; ++i)
        first.step (firstIO[0], firstIO[1], i);
    between (0, previousLength);

    for (int start = previousLength; start < numSamples; start += run)
    {
        const int length = juce::jmin (run, numSamples - start);
        int j = 0;
        for (; j < length; ++j)
        {
            first.step (firstIO[0], firstIO[1], start + j);
            second.step (secondIO[0], secondIO[1], previous + j);
        }
        for (; j < previousLength; ++j)
            second.step (secondIO[0], secondIO[1], previous + j);
        between (start, start + length);
        previous = start;
        previousLength = length;
    }
    for (int j = 0; j < previousLength; ++j)
        second.step (secondIO[0], secondIO[1], previous + j);

    first.close();
    second.close();
}
