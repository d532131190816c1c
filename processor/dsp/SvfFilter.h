#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>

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

    // 1 / sqrt (2) gives the plain second-order response; smaller values add resonance.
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
    float processSample (float x) noexcept
    {
        const float yHP = h * (x - s1 * gPlusR2 - s2);

        const float yBP = yHP * g + s1;
        s1 = yHP * g + yBP;

        const float yLP = yBP * g + s2;
        s2 = yBP * g + yLP;

        return filterType == Type::highpass ? yHP : (filterType == Type::bandpass ? yBP : yLP);
    }

    // The two integrator states, for tests and diagnostics.
    float getState1() const noexcept { return s1; }
    float getState2() const noexcept { return s2; }

private:
    friend class SvfFilterPair;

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

    FloatPair processSample (FloatPair x) noexcept
    {
        const FloatPair yHP = h * (x - s1 * gPlusR2 - s2);

        const FloatPair yBP = yHP * g + s1;
        s1 = yHP * g + yBP;

        const FloatPair yLP = yBP * g + s2;
        s2 = yBP * g + yLP;

        return type == SvfFilter::Type::highpass ? yHP : (type == SvfFilter::Type::bandpass ? yBP : yLP);
    }

private:
    FloatPair g, h, gPlusR2, s1, s2;
    SvfFilter::Type type;
};
