#include "processor/dsp/StyleActivity.h"

#include <cmath>

int styleHoldLength (float sampleRate) noexcept
{
    return juce::jmax (1, (int) std::lround (0.023f * sampleRate));
}

bool updateActivityHold (int& counter, float amount, float rampEndValue, int numSamples, int holdLength) noexcept
{
    if (amount > 1.0e-5f || rampEndValue > 1.0e-5f)
        counter = holdLength;
    else if (counter >= 1)
        counter = juce::jmax (0, counter - numSamples);

    return counter > 0;
}

void StyleTables::build (const RampBlock& amount, int numSamples, bool withCurve, float compensationDbPerAmount)
{
    if (! amount.isRamping)
    {
        curve = { nullptr, withCurve ? amountCurve (amount.constant) : 0.0f, false };
        compensation = { nullptr, decibelsToGain (compensationDbPerAmount * amount.constant), false };
        return;
    }

    // Grows once to the longest sub-block seen, then keeps its capacity.
    const auto n = (size_t) juce::jmax (0, numSamples);
    if (compensationBuffer.size() < n)
        compensationBuffer.resize (n);
    for (size_t i = 0; i < n; ++i)
        compensationBuffer[i] = decibelsToGain (compensationDbPerAmount * amount.values[i]);
    compensation = { compensationBuffer.data(), 0.0f, true };

    if (withCurve)
    {
        if (curveBuffer.size() < n)
            curveBuffer.resize (n);
        for (size_t i = 0; i < n; ++i)
            curveBuffer[i] = amountCurve (amount.values[i]);
        curve = { curveBuffer.data(), 0.0f, true };
    }
    else
    {
        curve = { nullptr, 0.0f, false };
    }
}
