#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

// A linear ramp towards a target over a fixed number of steps: the arithmetic of
// juce::SmoothedValue<float, ValueSmoothingTypes::Linear>, step for step and bit for bit (the
// same members, set and advanced by the same operations). It is our own so that several ramps
// can be advanced side by side in one register (stepFour), which JUCE's class, whose step size
// is private, does not allow.
class LinearRamp
{
public:
    LinearRamp() noexcept = default;

    // The step count is floor (seconds x sampleRate); the ramp jumps to its target.
    void reset (double sampleRate, double rampLengthInSeconds) noexcept
    {
        jassert (sampleRate > 0 && rampLengthInSeconds >= 0);
        reset ((int) std::floor (rampLengthInSeconds * sampleRate));
    }

    void reset (int numSteps) noexcept
    {
        stepsToTarget = numSteps;
        setCurrentAndTargetValue (target);
    }

    void setCurrentAndTargetValue (float newValue) noexcept
    {
        target = currentValue = newValue;
        countdown = 0;
    }

    // Starts a ramp from the current value to newValue over the step count (no change when
    // newValue is the target already; a jump when the step count is 0).
    void setTargetValue (float newValue) noexcept
    {
        if (newValue == target)
            return;
        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (newValue);
            return;
        }
        target = newValue;
        countdown = stepsToTarget;
        step = (target - currentValue) / (float) countdown;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }
    float getCurrentValue() const noexcept { return currentValue; }
    float getTargetValue() const noexcept { return target; }

    // The next value: one step on, and exactly the target on the last step.
    float getNextValue() noexcept
    {
        if (! isSmoothing())
            return target;
        --countdown;
        if (isSmoothing())
            currentValue += step;
        else
            currentValue = target;
        return currentValue;
    }

    // Moves numSamples steps on at once (one multiplication, as JUCE's skip does).
    float skip (int numSamples) noexcept
    {
        if (numSamples >= countdown)
        {
            setCurrentAndTargetValue (target);
            return target;
        }
        currentValue += step * (float) numSamples;
        countdown -= numSamples;
        return currentValue;
    }

    // Writes the next n values of four ramps to out[0..3] and advances them: exactly what n
    // calls of getNextValue on each would give. With SSE the four ramps take the four lanes of
    // one register and four samples are transposed into place at a time.
    static void stepFour (LinearRamp* const* ramps, float* const* out, int n) noexcept
    {
        int i = 0;
#if JUCE_USE_SSE_INTRINSICS
        __m128 current = _mm_setr_ps (ramps[0]->currentValue, ramps[1]->currentValue, ramps[2]->currentValue, ramps[3]->currentValue);
        const __m128 targets = _mm_setr_ps (ramps[0]->target, ramps[1]->target, ramps[2]->target, ramps[3]->target);
        const __m128 steps = _mm_setr_ps (ramps[0]->step, ramps[1]->step, ramps[2]->step, ramps[3]->step);
        __m128i counts = _mm_setr_epi32 (ramps[0]->countdown, ramps[1]->countdown, ramps[2]->countdown, ramps[3]->countdown);
        const __m128i one = _mm_set1_epi32 (1);
        const __m128i zero = _mm_setzero_si128();

        auto store = [&] (__m128 a, __m128 b, __m128 c, __m128 d)
        {
            _MM_TRANSPOSE4_PS (a, b, c, d);
            _mm_storeu_ps (out[0] + i, a);
            _mm_storeu_ps (out[1] + i, b);
            _mm_storeu_ps (out[2] + i, c);
            _mm_storeu_ps (out[3] + i, d);
        };

        // When every lane is still moving after the n values, each step is one addition.
        bool noneArrives = true;
        for (int k = 0; k < 4; ++k)
            noneArrives = noneArrives && ramps[k]->countdown > n;
        if (noneArrives)
        {
            auto next = [&] { return current = _mm_add_ps (current, steps); };
            for (; i + 4 <= n; i += 4)
            {
                const __m128 a = next(), b = next(), c = next(), d = next();
                store (a, b, c, d);
            }
            counts = _mm_sub_epi32 (counts, _mm_set1_epi32 (i));
        }
        else
        {
            // A lane whose count was already 0 stays on its target, which is its current value.
            auto next = [&]
            {
                counts = _mm_sub_epi32 (counts, one);
                const __m128 moving = _mm_castsi128_ps (_mm_cmpgt_epi32 (counts, zero));
                current = _mm_or_ps (_mm_and_ps (moving, _mm_add_ps (current, steps)), _mm_andnot_ps (moving, targets));
                return current;
            };
            for (; i + 4 <= n; i += 4)
            {
                const __m128 a = next(), b = next(), c = next(), d = next();
                store (a, b, c, d);
            }
        }

        alignas (16) float values[4];
        alignas (16) int countValues[4];
        _mm_store_ps (values, current);
        _mm_store_si128 (reinterpret_cast<__m128i*> (countValues), counts);
        for (int k = 0; k < 4; ++k)
        {
            ramps[k]->currentValue = values[k];
            ramps[k]->countdown = countValues[k] > 0 ? countValues[k] : 0;
        }
#endif
        for (; i < n; ++i)
            for (int k = 0; k < 4; ++k)
                out[k][i] = ramps[k]->getNextValue();
    }

private:
    float currentValue = 0.0f;
    float target = 0.0f;
    int countdown = 0;
    float step = 0.0f;
    int stepsToTarget = 0;
};
