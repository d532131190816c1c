#pragma once

#include <juce_dsp/juce_dsp.h>

#include "processor/dsp/SvfTangents.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

// A 12 dB per octave state-variable filter (low-, band- or high-pass) in topology-preserving
// form, for one channel.
//
// It sets its coefficients as juce::dsp::StateVariableTPTFilter does and runs every sample
// through the same operations in the same order, so its output equals that class's bit for
// bit. What differs: the per-sample step is inline and the state is two plain members, so a
// sample loop can run several of these side by side (both channels, or two filters in series)
// with coefficients and state in registers. For that, copy the filters into locals before the
// loop and back afterwards: a store through a float pointer could otherwise alias a member,
// and the compiler would have to reload the state on every sample.
class SvfFilter
{
public:
    using Type = juce::dsp::StateVariableTPTFilterType;

    SvfFilter() noexcept { update(); }

    // Takes the sample rate and clears the state. The channel count plays no part: one
    // filter serves one channel.
    void prepare (const juce::dsp::ProcessSpec& processSpec) noexcept
    {
        jassert (processSpec.sampleRate > 0);
        sampleRate = processSpec.sampleRate;
        reset();
        update();
    }

    void setType (Type newType) noexcept { filterType = newType; }

    // The cutoff must lie above 0 and below half the sample rate.
    void setCutoffFrequency (float newFrequencyHz) noexcept
    {
        jassert (juce::isPositiveAndBelow (newFrequencyHz, (float) (sampleRate * 0.5)));
        cutoffFrequency = newFrequencyHz;
        update();
    }

    // 1 / sqrt (2) gives the plain second-order response; larger values add resonance.
    void setResonance (float newResonance) noexcept
    {
        jassert (newResonance > 0.0f);
        resonance = newResonance;
        update();
    }

    // Takes the cutoff, resonance and coefficients of another filter prepared at the same rate,
    // keeping this filter's type and state: the same coefficients its own set calls would give,
    // without the tangent. For the other channels of a filter whose settings move every sample.
    void copyCoefficientsFrom (const SvfFilter& other) noexcept
    {
        jassert (other.sampleRate == sampleRate);
        cutoffFrequency = other.cutoffFrequency;
        resonance = other.resonance;
        g = other.g;
        h = other.h;
        R2 = other.R2;
        gPlusR2 = other.gPlusR2;
    }

    Type getType() const noexcept { return filterType; }
    float getCutoffFrequency() const noexcept { return cutoffFrequency; }
    float getResonance() const noexcept { return resonance; }
    double getSampleRate() const noexcept { return sampleRate; }

    void reset() noexcept
    {
        s1 = 0.0f;
        s2 = 0.0f;
    }

    // One sample through the filter; every output is computed (each one feeds the state) and
    // the type picks which is returned.
    float processSample (float x) noexcept { return processSampleWith (x, g, h, gPlusR2); }

    // The same step with the coefficients given (see SvfSweep), leaving the filter's own alone.
    float processSampleWith (float x, float gain, float scale, float gainPlusR2) noexcept
    {
        return step (x, s1, s2, gain, scale, gainPlusR2, filterType);
    }

    // The step itself, for one value (float) or one per lane (FloatPair below).
    template <typename Value>
    static Value step (Value x, Value& s1, Value& s2, Value gain, Value scale, Value gainPlusR2, Type type) noexcept
    {
        const Value yHP = scale * (x - s1 * gainPlusR2 - s2);

        const Value yBP = yHP * gain + s1;
        s1 = yHP * gain + yBP;

        const Value yLP = yBP * gain + s2;
        s2 = yBP * gain + yLP;

        return type == Type::highpass ? yHP : (type == Type::bandpass ? yBP : yLP);
    }

    // The two integrator states, for tests and diagnostics.
    float getState1() const noexcept { return s1; }
    float getState2() const noexcept { return s2; }

private:
    friend class SvfFilterPair;
    friend class SvfSweep;

    // The coefficients in double as the reference does, each rounded to float once.
    void update() noexcept
    {
        g = (float) std::tan (juce::MathConstants<double>::pi * cutoffFrequency / sampleRate);
        R2 = (float) (1.0 / resonance);
        h = (float) (1.0 / (1.0 + R2 * g + g * g)); // R2 g and g g are float products
        gPlusR2 = g + R2;                             // the same float sum the step would form
    }

    float g = 0.0f, h = 0.0f, R2 = 0.0f, gPlusR2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;

    double sampleRate = 44100.0;
    Type filterType = Type::lowpass;
    float cutoffFrequency = 1000.0f;
    float resonance = (float) (1.0 / std::sqrt (2.0));
};

//==============================================================================
// Two values side by side, one per channel, with the arithmetic the filter step needs. On x86
// they sit in the low lanes of one SSE register, so both channels take one instruction per
// operation; each lane is plain single-precision arithmetic, so the results equal the scalar
// ones bit for bit. Elsewhere it is a pair of floats.
#if JUCE_USE_SSE_INTRINSICS
struct FloatPair
{
    __m128 v;

    static FloatPair of (float first, float second) noexcept { return { _mm_unpacklo_ps (_mm_set_ss (first), _mm_set_ss (second)) }; }
    static FloatPair splat (float value) noexcept { return { _mm_set1_ps (value) }; }
    float first() const noexcept { return _mm_cvtss_f32 (v); }
    float second() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

    friend FloatPair operator+ (FloatPair a, FloatPair b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend FloatPair operator- (FloatPair a, FloatPair b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend FloatPair operator* (FloatPair a, FloatPair b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
};
#else
struct FloatPair
{
    float a, b;

    static FloatPair of (float first, float second) noexcept { return { first, second }; }
    static FloatPair splat (float value) noexcept { return { value, value }; }
    float first() const noexcept { return a; }
    float second() const noexcept { return b; }

    friend FloatPair operator+ (FloatPair x, FloatPair y) noexcept { return { x.a + y.a, x.b + y.b }; }
    friend FloatPair operator- (FloatPair x, FloatPair y) noexcept { return { x.a - y.a, x.b - y.b }; }
    friend FloatPair operator* (FloatPair x, FloatPair y) noexcept { return { x.a * y.a, x.b * y.b }; }
};
#endif

// Two filters of the same type, one per channel, stepped together: the first in the first
// lane, the second in the second. Built from the two filters (their coefficients and states)
// before a sample loop; the states go back with storeStates afterwards. Each lane gives
// exactly what its filter's processSample gives.
class SvfFilterPair
{
public:
    SvfFilterPair (const SvfFilter& first, const SvfFilter& second) noexcept
        : g (FloatPair::of (first.g, second.g)),
          h (FloatPair::of (first.h, second.h)),
          gPlusR2 (FloatPair::of (first.gPlusR2, second.gPlusR2)),
          s1 (FloatPair::of (first.s1, second.s1)),
          s2 (FloatPair::of (first.s2, second.s2)),
          type (first.filterType)
    {
        jassert (first.filterType == second.filterType);
    }

    void storeStates (SvfFilter& first, SvfFilter& second) const noexcept
    {
        first.s1 = s1.first();
        first.s2 = s2.first();
        second.s1 = s1.second();
        second.s2 = s2.second();
    }

    FloatPair processSample (FloatPair x) noexcept { return processSampleWith (x, g, h, gPlusR2); }

    // The same step with the coefficients given (one per lane), leaving the pair's own alone.
    FloatPair processSampleWith (FloatPair x, FloatPair gain, FloatPair scale, FloatPair gainPlusR2) noexcept
    {
        return SvfFilter::step (x, s1, s2, gain, scale, gainPlusR2, type);
    }

private:
    FloatPair g, h, gPlusR2, s1, s2;
    SvfFilter::Type type;
};

//==============================================================================
// The coefficients of one filter over a sub-block in which its cutoff may move: for every
// sample those that setting that sample's cutoff (and the sub-block's resonance) on the filter
// would give. The tangents of a moving cutoff are worked out for the whole sub-block in one
// vector pass (svfTangents) instead of one library call per sample.
class SvfSweep
{
public:
    // Sizes the buffers for sub-blocks of up to maxBlockSize samples.
    void prepare (int maxBlockSize)
    {
        const auto size = (std::size_t) juce::jmax (1, maxBlockSize);
        for (auto* v : { &cutoffs, &g, &h, &gPlusR2 })
            v->resize (size);
    }

    // Takes the sub-block's cutoffs (values[i] when moving, else the constant), each limited
    // to lowest .. highest, and the resonance. A steady cutoff is set on the filter at once and
    // its coefficients are used for every sample; a moving one is set on the filter by finish().
    template <typename Cutoffs>
    void track (SvfFilter& filter, float resonance, const Cutoffs& cutoff, float lowest, float highest,
                int numSamples) noexcept
    {
        const int n = juce::jmin (numSamples, (int) g.size());
        length = juce::jmax (0, n);
        filterResonance = resonance;
        if (n <= 0)
            return;
        if (! cutoff.isRamping)
        {
            if (filter.getResonance() != resonance)
                filter.setResonance (resonance);
            const float f = juce::jlimit (lowest, highest, cutoff.constant);
            if (filter.getCutoffFrequency() != f)
                filter.setCutoffFrequency (f);
            lastCutoff = f;
            std::fill (g.begin(), g.begin() + length, filter.g);
            std::fill (h.begin(), h.begin() + length, filter.h);
            std::fill (gPlusR2.begin(), gPlusR2.begin() + length, filter.gPlusR2);
            return;
        }

        float* f = cutoffs.data();
        for (int i = 0; i < n; ++i)
            f[i] = juce::jlimit (lowest, highest, cutoff.values[i]);
        svfTangents (f, n, filter.sampleRate, g.data());

        // As SvfFilter::update: R2 g and g g are float products, the rest is double.
        const float R2 = (float) (1.0 / resonance);
        float* gain = g.data();
        float* scale = h.data();
        float* gainPlusR2 = gPlusR2.data();
        for (int i = 0; i < n; ++i)
        {
            scale[i] = (float) (1.0 / (1.0 + R2 * gain[i] + gain[i] * gain[i]));
            gainPlusR2[i] = gain[i] + R2;
        }
        lastCutoff = f[n - 1];
    }

    // Leaves a filter set as the last sample's set calls would have left it.
    void finish (SvfFilter& filter) const noexcept
    {
        if (length <= 0)
            return;
        if (filter.getResonance() != filterResonance)
            filter.setResonance (filterResonance);
        if (filter.getCutoffFrequency() != lastCutoff)
            filter.setCutoffFrequency (lastCutoff);
    }

    float gain (int i) const noexcept { return g[(std::size_t) i]; }
    float scale (int i) const noexcept { return h[(std::size_t) i]; }
    float gainPlusR2 (int i) const noexcept { return gPlusR2[(std::size_t) i]; }

private:
    std::vector<float> cutoffs, g, h, gPlusR2;
    int length = 0;
    float filterResonance = 0.0f;
    float lastCutoff = 0.0f;
};
