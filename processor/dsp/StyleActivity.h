#pragma once

#include "processor/dsp/DspHelpers.h"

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

// The curve (amountCurve of the amount) and the compensation gain (decibelsToGain of
// compensationDbPerAmount x amount) of one style for one sub-block: constants while the amount
// is steady, else one value per sample in reused buffers.
struct StyleTables
{
    RampBlock curve;
    RampBlock compensation;

    // Sizes the buffers for sub-blocks of up to maxBlockSize samples.
    void prepare (int maxBlockSize);

    // With writeSteady, a steady amount also writes its constants into the buffers (the tables
    // then have values to read, as the engine's ramps have in a sub-block where any ramp moves).
    void build (const RampBlock& amount, int numSamples, bool withCurve, float compensationDbPerAmount,
                bool writeSteady);

private:
    // The body of build, compiled plain and for wider vectors (runWithWidestVectors).
    void buildBody (const RampBlock& amount, int numSamples, bool withCurve, float compensationDbPerAmount,
                    bool writeSteady);

    std::vector<float> curveBuffer;
    std::vector<float> compensationBuffer;
};
