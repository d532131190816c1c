#include "processor/dsp/DspHelpers.h"
#include "processor/dsp/SvfFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Type = SvfFilter::Type;
using JuceSvf = juce::dsp::StateVariableTPTFilter<float>;

// Noise with a quiet tail, so the states decay towards the denormal range at the end.
std::vector<float> testSignal (int length, juce::uint32 seed)
{
    juce::Random rng ((juce::int64) seed);
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = (i < length * 3 / 4 ? 0.8f : 1.0e-30f) * (rng.nextFloat() * 2.0f - 1.0f);
    return x;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

struct SvfCase
{
    const char* name;
    Type type;
    double sampleRate;
    float cutoff;    // start cutoff
    float endCutoff; // where the per-sample sweep of the fourth pass ends
    float resonance;
};

std::ostream& operator<< (std::ostream& os, const SvfCase& c)
{
    return os << c.name << ": type " << (int) c.type << " at " << c.sampleRate << " Hz, " << c.cutoff << " -> " << c.endCutoff
              << " Hz, resonance " << c.resonance;
}

class SvfFilterMatchesJuce : public testing::TestWithParam<SvfCase>
{
};

// Bit for bit the output of JUCE's filter, for every type, over passes of uneven lengths,
// with the cutoff moved between passes, swept sample by sample within one pass, and the
// resonance changed mid-stream; the copies that a processing loop makes (into locals and back)
// carry the state on unchanged.
TEST_P (SvfFilterMatchesJuce, SampleForSample)
{
    const auto& p = GetParam();
    const juce::dsp::ProcessSpec processSpec { p.sampleRate, 512, 1 };

    JuceSvf reference;
    reference.prepare (processSpec);
    reference.setType (p.type);
    reference.setResonance (p.resonance);
    reference.setCutoffFrequency (p.cutoff);
    reference.reset();

    SvfFilter filter;
    filter.prepare (processSpec);
    filter.setType (p.type);
    filter.setResonance (p.resonance);
    filter.setCutoffFrequency (p.cutoff);
    filter.reset();
    ASSERT_EQ (filter.getType(), p.type);
    ASSERT_EQ (filter.getCutoffFrequency(), p.cutoff);
    ASSERT_EQ (filter.getResonance(), p.resonance);

    constexpr int length = 4000;
    const auto input = testSignal (length, 11u + (juce::uint32) p.type);
    const int passLengths[] = { 1, 17, 512, 1024, 3, 0, 2443 };
    const float passCutoffs[] = { p.cutoff, 0.5f * p.cutoff, p.endCutoff, p.cutoff, 1.1f * p.cutoff, 30.0f, p.endCutoff };

    int start = 0;
    int differing = 0, firstDifference = -1;
    for (int pass = 0; pass < (int) std::size (passLengths); ++pass)
    {
        const int n = passLengths[pass];
        const bool sweep = pass == 3; // the cutoff moves every sample, as while a ramp runs
        if (pass == 4)
        {
            reference.setResonance (0.5f * p.resonance);
            filter.setResonance (0.5f * p.resonance);
        }
        if (! sweep)
        {
            reference.setCutoffFrequency (passCutoffs[pass]);
            filter.setCutoffFrequency (passCutoffs[pass]);
        }

        SvfFilter local = filter; // as the stage loops run it
        for (int i = 0; i < n; ++i)
        {
            if (sweep)
            {
                const float cutoff = p.cutoff + (p.endCutoff - p.cutoff) * (float) i / (float) n;
                reference.setCutoffFrequency (cutoff);
                local.setCutoffFrequency (cutoff);
            }
            const float x = input[(size_t) (start + i)];
            const float expected = reference.processSample (0, x);
            const float got = local.processSample (x);
            if (! sameBits (expected, got) && differing++ == 0)
                firstDifference = start + i;
        }
        filter = local;
        start += n;
    }
    ASSERT_EQ (start, length);
    EXPECT_EQ (differing, 0) << "first at sample " << firstDifference;

    // The tail has decayed by now, but the state has not run away or been lost.
    EXPECT_TRUE (std::isfinite (filter.getState1()) && std::isfinite (filter.getState2()));
}

INSTANTIATE_TEST_SUITE_P (Cases, SvfFilterMatchesJuce,
                          testing::Values (SvfCase { "HighPassLowCutoff", Type::highpass, 48000.0, 20.0f, 2000.0f, 0.707f },
                                           SvfCase { "HighPassResonant", Type::highpass, 44100.0, 300.0f, 10.0f, 1.81f },
                                           SvfCase { "HighPassNearNyquist", Type::highpass, 22050.0, 1000.0f, 10800.0f, 1.2f },
                                           SvfCase { "LowPassHighCutoff", Type::lowpass, 48000.0, 18000.0f, 500.0f, 0.707f },
                                           SvfCase { "LowPassNearNyquist", Type::lowpass, 22050.0, 9000.0f, 10800.0f, 0.707f },
                                           SvfCase { "LowPassHighRate", Type::lowpass, 192000.0, 12000.0f, 40.0f, 3.0f },
                                           SvfCase { "BandPassWide", Type::bandpass, 96000.0, 700.0f, 5000.0f, 0.3f },
                                           SvfCase { "BandPassFalling", Type::bandpass, 48000.0, 5000.0f, 100.0f, 1.0f }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Preparing clears the state and takes the new rate: a filter prepared again mid-stream
// continues as a freshly prepared one does.
TEST (SvfFilter, PrepareClearsStateAndTakesTheRate)
{
    SvfFilter used, fresh;
    for (auto* f : { &used, &fresh })
    {
        f->prepare ({ 48000.0, 64, 1 });
        f->setType (Type::lowpass);
        f->setCutoffFrequency (2000.0f);
    }
    for (float x : testSignal (300, 3u))
        used.processSample (x);
    ASSERT_NE (used.getState1(), 0.0f);

    for (auto* f : { &used, &fresh })
    {
        f->prepare ({ 96000.0, 64, 1 });
        f->setCutoffFrequency (2000.0f);
    }
    EXPECT_EQ (used.getSampleRate(), 96000.0);
    EXPECT_EQ (used.getState1(), 0.0f);
    EXPECT_EQ (used.getState2(), 0.0f);
    for (float x : testSignal (200, 4u))
        ASSERT_TRUE (sameBits (used.processSample (x), fresh.processSample (x)));
}
// Two filters stepped together as a pair give, lane for lane and bit for bit, what each gives
// on its own, for every type, with different cutoffs and resonances per lane, over passes of
// uneven lengths with the states stored back after each pass and a cutoff moved in between.
TEST (SvfFilter, PairMatchesEachFilterAlone)
{
    for (const auto type : { Type::lowpass, Type::bandpass, Type::highpass })
    {
        SvfFilter single[2], paired[2];
        const float cutoffs[2] = { 150.0f, 9000.0f };
        const float resonances[2] = { 0.707f, 1.81f };
        for (int c = 0; c < 2; ++c)
            for (auto* f : { &single[c], &paired[c] })
            {
                f->prepare ({ 44100.0, 512, 1 });
                f->setType (type);
                f->setResonance (resonances[c]);
                f->setCutoffFrequency (cutoffs[c]);
            }

        const auto left = testSignal (2000, 21u), right = testSignal (2000, 22u);
        int start = 0, differing = 0;
        for (const int n : { 1, 700, 0, 33, 1266 })
        {
            SvfFilterPair pair (paired[0], paired[1]);
            for (int i = start; i < start + n; ++i)
            {
                const auto out = pair.processSample (FloatPair::of (left[(size_t) i], right[(size_t) i]));
                differing += sameBits (out.first(), single[0].processSample (left[(size_t) i])) ? 0 : 1;
                differing += sameBits (out.second(), single[1].processSample (right[(size_t) i])) ? 0 : 1;
            }
            pair.storeStates (paired[0], paired[1]);
            for (int c = 0; c < 2; ++c)
            {
                EXPECT_TRUE (sameBits (paired[c].getState1(), single[c].getState1()));
                EXPECT_TRUE (sameBits (paired[c].getState2(), single[c].getState2()));
                single[c].setCutoffFrequency (0.8f * single[c].getCutoffFrequency());
                paired[c].setCutoffFrequency (0.8f * paired[c].getCutoffFrequency());
            }
            start += n;
        }
        EXPECT_EQ (differing, 0) << "type " << (int) type;
    }
}
// Copying the coefficients of a filter at the same rate gives what setting the same cutoff and
// resonance gives, and keeps the copying filter's own type and state.
TEST (SvfFilter, CopiedCoefficientsMatchSetOnes)
{
    SvfFilter source, copied, set;
    for (auto* f : { &source, &copied, &set })
        f->prepare ({ 48000.0, 64, 1 });
    copied.setType (Type::highpass);
    set.setType (Type::highpass);
    const auto warmUp = testSignal (300, 5u);
    for (float x : warmUp)
    {
        copied.processSample (x);
        set.processSample (x);
    }

    for (const auto& [cutoff, resonance] : { std::pair { 35.0f, 1.81f }, std::pair { 12000.0f, 0.707f } })
    {
        source.setResonance (resonance);
        source.setCutoffFrequency (cutoff);
        copied.copyCoefficientsFrom (source);
        set.setResonance (resonance);
        set.setCutoffFrequency (cutoff);
        EXPECT_EQ (copied.getCutoffFrequency(), cutoff);
        EXPECT_EQ (copied.getResonance(), resonance);
        EXPECT_EQ (copied.getType(), Type::highpass);

        int differing = 0;
        for (float x : testSignal (500, 6u))
            differing += sameBits (copied.processSample (x), set.processSample (x)) ? 0 : 1;
        EXPECT_EQ (differing, 0) << "cutoff " << cutoff;
    }
}
} // namespace

// A sweep's per-sample coefficients against setting each sample's cutoff on the filter itself:
// the tangent pass works in double as the filter does, so the outputs agree bit for bit (a
// last-place difference of the double result could in principle round the other way; the
// test would show it). Sweeps over the whole audio range, up and down, at several rates and
// resonances, with lengths that leave every kind of vector tail.
TEST (SvfSweep, MatchesPerSampleSetCalls)
{
    struct Case
    {
        double rate;
        float from, to, resonance;
        Type type;
        int length;
    };
    const Case cases[] = {
        { 44100.0, 10.0f, 21000.0f, 0.707f, Type::lowpass, 513 },   { 48000.0, 20000.0f, 20.0f, 1.2f, Type::highpass, 511 },
        { 22050.0, 30.0f, 10000.0f, 1.81f, Type::highpass, 7 },     { 96000.0, 15000.0f, 40.0f, 0.707f, Type::lowpass, 1024 },
        { 192000.0, 1000.0f, 90000.0f, 0.5f, Type::bandpass, 333 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.from) + " to " + juce::String (c.to));
        const auto x = testSignal (c.length, 7);
        std::vector<float> cutoffs ((size_t) c.length);
        for (int i = 0; i < c.length; ++i)
            cutoffs[(size_t) i] = c.from + (c.to - c.from) * (float) i / (float) (c.length - 1);

        SvfFilter reference, swept;
        for (auto* f : { &reference, &swept })
        {
            f->prepare ({ c.rate, 512, 1 });
            f->setType (c.type);
        }

        SvfSweep sweep;
        sweep.prepare (c.length);
        const RampBlock moving { cutoffs.data(), 0.0f, true };
        const float top = 0.49f * (float) c.rate;
        sweep.track (swept, c.resonance, moving, 10.0f, top, c.length);

        int mismatches = 0;
        for (int i = 0; i < c.length; ++i)
        {
            reference.setResonance (c.resonance);
            reference.setCutoffFrequency (juce::jlimit (10.0f, top, cutoffs[(size_t) i]));
            const float expected = reference.processSample (x[(size_t) i]);
            const float got = swept.processSampleWith (x[(size_t) i], sweep.gain (i), sweep.scale (i), sweep.gainPlusR2 (i));
            mismatches += sameBits (expected, got) ? 0 : 1;
        }
        EXPECT_EQ (mismatches, 0);

        // Afterwards the filter holds the last sample's settings, as the set calls leave it.
        sweep.finish (swept);
        EXPECT_EQ (swept.getCutoffFrequency(), reference.getCutoffFrequency());
        EXPECT_EQ (swept.getResonance(), reference.getResonance());
        const float next = 0.25f;
        EXPECT_TRUE (sameBits (swept.processSample (next), reference.processSample (next)));
    }
}
