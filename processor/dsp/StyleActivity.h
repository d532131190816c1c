#pragma once

#include "processor/dsp/DspHelpers.h"

#include <initializer_list>
#include <vector>

// Shared by the saturation styles: the activity hold that keeps a style running for a short
// while after its amount has reached 0, and the per-sub-block curve and compensation tables.

// Samples a style keeps running after its amount reached 0: about 23 ms, at least one sample.
int styleHoldLength (float sampleRate) noexcept;

// Refreshes a style's hold counter for a sub-block of `numSamples` and tells whether the style
// runs in it. `amount` is the parameter's amount (0..1), `rampEndValue` the amount ramp's value
// at the end of the sub-block's expansion.
bool updateActivityHold (int& counter, float amount, float rampEndValue, int numSamples, int holdLength) noexcept;

// The last value of a ramp's expansion over a sub-block of `numSamples` (its constant when it
// did not move).
inline float lastRampValue (const RampBlock& block, int numSamples) noexcept
{
    return block.isRamping && numSamples > 0 ? block.values[numSamples - 1] : block.constant;
}

// Per-sample readers for the style loops, written once as templates: a settled value is
// passed as SteadyValue so that it stays in a register, a moving one as its RampBlock. Both
// give the loop exactly the same numbers.
struct SteadyValue
{
    float value;
    float operator[] (int) const noexcept { return value; }
};

inline bool allSteady (std::initializer_list<const RampBlock*> blocks) noexcept
{
    for (const auto* b : blocks)
        if (b->isRamping)
            return false;
    return true;
}

// The curve (amountCurve of the amount) and the compensation gain (decibelsToGain of
// compensationDbPerAmount x amount) of one style for one sub-block: constants while the amount
// is steady, else one value per sample in reused buffers that grow the first time they are
// needed.
struct StyleTables
{
    RampBlock curve;
    RampBlock compensation;

    void build (const RampBlock& amount, int numSamples, bool withCurve, float compensationDbPerAmount);

private:
    std::vector<float> curveBuffer;
    std::vector<float> compensationBuffer;
};
