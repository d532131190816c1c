#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>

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
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        jassert (spec.sampleRate > 0);
        sampleRate = spec.sampleRate;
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
