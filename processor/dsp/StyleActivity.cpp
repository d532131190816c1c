/*
 * Decides per sub-block whether a saturation style runs, and builds its curve and compensation
 * tables. updateActivityHold reloads a countdown whenever the amount is above 1e-5 and otherwise
 * shortens it by the sub-block length. build runs buildBody through runWithWidestVectors.
 * buildBody either stores constants in the RampBlocks (optionally also filling the buffers) or
 * fills one value per sample from the amount ramp. prepare sizes the buffers beforehand, so build
 * does not allocate on the audio thread.
 */
#include "processor/dsp/StyleActivity.h"

#include "processor/dsp/CompilerHints.h"
#include "processor/dsp/VectorPasses.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

int styleHoldLength (float sampleRate) noexcept
{
    // At 48000 Hz this gives lround (1104.0) = 1104 samples; very low rates still give 1.
    return juce::jmax (1, (int) std::lround (0.023f * sampleRate));
}

bool updateActivityHold (int& counter, float amount, float rampEndValue, int numSamples, int holdLength) noexcept
{
    // With a hold of 1104 and silent sub-blocks of 512, the counter goes 592, 80, then 0, so the
    // style stays active for two more sub-blocks.
    if (amount > 1.0e-5f || rampEndValue > 1.0e-5f)
        counter = holdLength;
    else if (counter >= 1)
        counter = juce::jmax (0, counter - numSamples);

    return counter > 0;
}

void StyleTables::prepare (int maxBlockSize)
{
    curveBuffer.resize ((size_t) juce::jmax (1, maxBlockSize));
    compensationBuffer.resize ((size_t) juce::jmax (1, maxBlockSize));
}

VELTRANE_STAGE_ENTRY void StyleTables::build (const RampBlock& amount, int numSamples, bool withCurve,
                                              float compensationDbPerAmount, bool writeSteady)
{
    veltrane::runWithWidestVectors ([&] { buildBody (amount, numSamples, withCurve, compensationDbPerAmount, writeSteady); });
}

VELTRANE_ALWAYS_INLINE void StyleTables::buildBody (const RampBlock& amount, int numSamples, bool withCurve,
                                                    float compensationDbPerAmount, bool writeSteady)
{
    const auto n = (size_t) juce::jmax (0, numSamples);
    // Sized by prepare; a longer sub-block than prepared never comes, but would grow them here.
    if (compensationBuffer.size() < n)
        compensationBuffer.resize (n);
    if (curveBuffer.size() < n)
        curveBuffer.resize (n);

    if (! amount.isRamping)
    {
        curve = { nullptr, withCurve ? amountCurve (amount.constant) : 0.0f, false };
        compensation = { nullptr, decibelsToGain (compensationDbPerAmount * amount.constant), false };
        // The RampBlocks stay marked steady with their constants set, while the buffers also hold
        // those values for per-sample readers.
        if (writeSteady)
        {
            std::fill (curveBuffer.begin(), curveBuffer.begin() + (std::ptrdiff_t) n, curve.constant);
            std::fill (compensationBuffer.begin(), compensationBuffer.begin() + (std::ptrdiff_t) n, compensation.constant);
            curve.values = curveBuffer.data();
            compensation.values = compensationBuffer.data();
        }
        return;
    }

    const float* a = amount.values;
    float* comp = compensationBuffer.data();
    for (size_t i = 0; i < n; ++i)
        comp[i] = compensationDbPerAmount * a[i];
    veltrane::decibelsToGains (comp, comp, (int) n);
    compensation = { comp, 0.0f, true };

    if (withCurve)
    {
        float* c = curveBuffer.data();
        for (size_t i = 0; i < n; ++i)
        {
            c[i] = amountCurve (a[i]);
        }
        curve = { c, 0.0f, true };
    }
    else
    {
        // Without a curve it is a steady 0 even while the amount moves.
        curve = { nullptr, 0.0f, false };
        if (writeSteady)
        {
            std::fill (curveBuffer.begin(), curveBuffer.begin() + (std::ptrdiff_t) n, 0.0f);
            curve.values = curveBuffer.data();
        }
    }
}
