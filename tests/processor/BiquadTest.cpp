#include "processor/dsp/Biquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Noise with a quiet tail, so the states decay through the snap-to-zero range at the pass ends.
std::vector<float> testSignal (int length, juce::uint32 seed)
{
    juce::Random rng ((juce::int64) seed);
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = (i < length / 2 ? 0.8f : 1.0e-12f) * (rng.nextFloat() * 2.0f - 1.0f);
    return x;
}
} // namespace

// Several channels of several biquads in one loop must give, sample for sample and bit for bit,
// what separate juce::dsp::IIR::Filter passes give, across passes of uneven lengths (the states
// carry over and are snapped at each pass end in the same way).
TEST (Biquad, CascadeMatchesJuceFiltersBitForBit)
{
    constexpr double fs = 48000.0;
    const IirCoefficients::Ptr sets[] = {
        IirCoefficients::makeHighShelf (fs, 9500.0, 0.707, 2.0),
        IirCoefficients::makePeakFilter (fs, 752.0, 0.5, 1.5),
        IirCoefficients::makeHighPass (fs, 700.0, 0.707),
        IirCoefficients::makeLowShelf (fs, 80.0, 0.3, 0.5),
    };
    constexpr int numStages = 4;
    constexpr int numChannels = 2;
    constexpr int length = 4000;

    std::vector<float> reference[numChannels], fused[numChannels], tap[numChannels], referenceTap[numChannels];
    juce::dsp::IIR::Filter<float> juceFilters[numChannels][numStages];
    Biquad biquads[numChannels][numStages];
    for (int c = 0; c < numChannels; ++c)
    {
        reference[c] = fused[c] = testSignal (length, (juce::uint32) (7 + c));
        tap[c].assign ((size_t) length, 0.0f);
        referenceTap[c].assign ((size_t) length, 0.0f);
        for (int k = 0; k < numStages; ++k)
        {
            juceFilters[c][k].coefficients = sets[k];
            juceFilters[c][k].reset();
            biquads[c][k].coefficients = sets[k];
        }
    }

    const int passLengths[] = { 1, 17, 512, 3, 1024, 0, 2443 };
    int start = 0;
    for (const int n : passLengths)
    {
        Biquad* const filters[numChannels][numStages] = { { &biquads[0][0], &biquads[0][1], &biquads[0][2], &biquads[0][3] },
                                                          { &biquads[1][0], &biquads[1][1], &biquads[1][2], &biquads[1][3] } };
        float* const samples[numChannels] = { fused[0].data() + start, fused[1].data() + start };
        float* const lastOut[numChannels] = { tap[0].data() + start, tap[1].data() + start };
        biquadCascade (filters, samples, lastOut, n);

        for (int c = 0; c < numChannels && n > 0; ++c)
        {
            float* x = reference[c].data() + start;
            for (int k = 0; k < numStages - 1; ++k)
            {
                float* channels[1] = { x };
                juce::dsp::AudioBlock<float> block (channels, 1, (size_t) n);
                juceFilters[c][k].process (juce::dsp::ProcessContextReplacing<float> (block));
            }
            float* t = referenceTap[c].data() + start;
            std::copy (x, x + n, t);
            float* channels[1] = { t };
            juce::dsp::AudioBlock<float> block (channels, 1, (size_t) n);
            juceFilters[c][numStages - 1].process (juce::dsp::ProcessContextReplacing<float> (block));
        }
        start += n;
    }
    ASSERT_EQ (start, length);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < length; ++i)
        {
            ASSERT_EQ (fused[c][(size_t) i], reference[c][(size_t) i]) << "channel " << c << " sample " << i;
            ASSERT_EQ (tap[c][(size_t) i], referenceTap[c][(size_t) i]) << "channel " << c << " sample " << i;
        }

    // The quiet tail has decayed into the snap range: both end on the same (snapped) state.
    for (int c = 0; c < numChannels; ++c)
        for (int k = 0; k < numStages; ++k)
            EXPECT_EQ (biquads[c][k].s1 == 0.0f, juceFilters[c][k].processSample (0.0f) == 0.0f) << c << " " << k;
}

// Only second-order sets are taken; a filter keeps its set otherwise, and prepare starts each
// filter on a cleared pass-through.
TEST (Biquad, PrepareAndAssignKeepSecondOrderSets)
{
    std::vector<Biquad> filters;
    prepareBiquads (filters, { 48000.0, 512, 2 });
    ASSERT_EQ (filters.size(), 2u);
    for (auto& f : filters)
    {
        ASSERT_NE (f.coefficients, nullptr);
        EXPECT_EQ (f.coefficients->getFilterOrder(), 2u);
        f.s1 = 0.5f;
    }

    const auto firstOrder = IirCoefficients::makeFirstOrderLowPass (48000.0, 1000.0f);
    const auto before = filters[0].coefficients;
    assignCoefficients (filters, firstOrder);
    EXPECT_EQ (filters[0].coefficients, before);

    const auto peak = IirCoefficients::makePeakFilter (48000.0, 1000.0, 1.0, 2.0);
    assignCoefficients (filters, peak);
    EXPECT_EQ (filters[1].coefficients, peak);
    EXPECT_EQ (filters[1].s1, 0.5f); // a new set keeps the state

    float x[4] = { 1.0f, 0.0f, 0.0f, 0.0f };
    prepareBiquads (filters, { 48000.0, 512, 1 });
    filters[0].coefficients = makeSecondOrderPassThrough();
    biquadInPlace (filters[0], x, 4);
    EXPECT_EQ (filters.size(), 1u);
    EXPECT_EQ (x[0], 1.0f);
    EXPECT_EQ (x[1], 0.0f);
}

// Two stereo filters with a nonlinear pass between them, pipelined run by run, against the
// three passes one after the other: bit for bit, for lengths around the 32-sample runs (the
// states carry over between calls and are snapped once per call in both).
TEST (Biquad, PipelinedPairsMatchSeparatePasses)
{
    constexpr double fs = 44100.0;
    const auto firstSet = IirCoefficients::makeHighShelf (fs, 3000.0, 0.707, 3.0);
    const auto secondSet = IirCoefficients::makeHighPass (fs, 40.0, 0.707);
    Biquad piped[2][2], separate[2][2]; // [stage][channel]
    for (auto* set : { &piped, &separate })
        for (int c = 0; c < 2; ++c)
        {
            (*set)[0][c].coefficients = firstSet;
            (*set)[1][c].coefficients = secondSet;
        }
    auto shape = [] (float v, int i) { return std::tanh (3.0f * v) + 1.0e-3f * (float) (i % 7); };

    int offset = 0;
    for (const int length : { 0, 1, 31, 32, 33, 64, 95, 512, 7 })
    {
        std::vector<float> input[2], pipedFirst[2], pipedSecond[2], sepFirst[2], sepSecond[2];
        for (int c = 0; c < 2; ++c)
        {
            input[c] = testSignal (length, (juce::uint32) (offset + 11 * c + 1));
            pipedFirst[c] = sepFirst[c] = input[c];
            pipedSecond[c].assign ((size_t) length, 0.0f);
            sepSecond[c].assign ((size_t) length, 0.0f);
        }

        {
            BiquadPair first (piped[0][0], piped[0][1]), second (piped[1][0], piped[1][1]);
            float* const firstIO[2] = { pipedFirst[0].data(), pipedFirst[1].data() };
            float* const secondIO[2] = { pipedSecond[0].data(), pipedSecond[1].data() };
            biquadPairsAround (
                first, firstIO,
                [&] (int from, int to)
                {
                    for (int c = 0; c < 2; ++c)
                        for (int i = from; i < to; ++i)
                            pipedSecond[c][(size_t) i] = shape (pipedFirst[c][(size_t) i], i);
                },
                second, secondIO, length);
        }

        float* const sepFirstIO[2] = { sepFirst[0].data(), sepFirst[1].data() };
        Biquad* const firstStage[2][1] = { { &separate[0][0] }, { &separate[0][1] } };
        biquadCascade (firstStage, sepFirstIO, sepFirstIO, length);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                sepSecond[c][(size_t) i] = shape (sepFirst[c][(size_t) i], i);
        float* const sepSecondIO[2] = { sepSecond[0].data(), sepSecond[1].data() };
        Biquad* const secondStage[2][1] = { { &separate[1][0] }, { &separate[1][1] } };
        biquadCascade (secondStage, sepSecondIO, sepSecondIO, length);

        for (int c = 0; c < 2; ++c)
        {
            if (length > 0) // an empty vector's data may be null, which memcmp must not get
            {
                ASSERT_EQ (0, std::memcmp (pipedFirst[c].data(), sepFirst[c].data(), sizeof (float) * (size_t) length)) << length;
                ASSERT_EQ (0, std::memcmp (pipedSecond[c].data(), sepSecond[c].data(), sizeof (float) * (size_t) length)) << length;
            }
            for (int stage = 0; stage < 2; ++stage)
            {
                EXPECT_EQ (piped[stage][c].s1, separate[stage][c].s1) << length;
                EXPECT_EQ (piped[stage][c].s2, separate[stage][c].s2) << length;
            }
        }
        offset += length;
    }
}
