#include "processor/dsp/Biquad.h"

#include <gtest/gtest.h>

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
