#pragma once

#include "processor/dsp/DspHelpers.h"

#include <vector>

// The per-sub-block view of every ramp that is read per sample (see EngineRamps::expand).
struct RampBlocks
{
    RampBlock inputGainRamp;
    RampBlock driveTrimRamp;      // dB ramp, expanded as linear gain
    RampBlock lowCutFreqRamp;
    RampBlock lowCutOnRamp;
    RampBlock highCutFreqRamp;
    RampBlock highCutOnRamp;
    RampBlock tiltRamp;
    RampBlock clarityRamp;
    RampBlock veltWeightRamp;
    RampBlock veltterWeightRamp;
    RampBlock cleanWeightRamp;
    RampBlock fetAmountRamp;
    RampBlock tubeAmountRamp;
    RampBlock tapeAmountRamp;
    RampBlock tapeHeldRamp;
    RampBlock punchAmountRamp;
    RampBlock veltAmountRamp;
    RampBlock warmthAmountRamp;
    RampBlock modeMakeupRamp;     // dB ramp, expanded as linear gain
    RampBlock outputTrimRamp;     // dB ramp, expanded as linear gain
    RampBlock outputGainRamp;
    RampBlock outputHpfFreqRamp;
    RampBlock outputHpfOnRamp;
    RampBlock outputLpfFreqRamp;
    RampBlock outputLpfOnRamp;
    RampBlock globalMixRamp;
    RampBlock bypassRamp;

    // Whether any of the ramps above moves in this sub-block. When one does, every settled ramp
    // also has its constant written out to its buffer (values set, isRamping false), so that the
    // sample loops can read all of them as SampleValues.
    bool anyMoving = false;
};

// Every smoothed value of the engine. All are linear ramps; their step counts come from the
// sample rate and the times below (reset()).
struct EngineRamps
{
    // Read per sample (expanded into their buffers once per sub-block).
    LinearRamp inputGainRamp;      // 0.012 s, linear gain
    LinearRamp driveTrimRamp;      // 0.023 s, dB
    LinearRamp lowCutFreqRamp;     // 0.1 s, Hz
    LinearRamp lowCutOnRamp;       // 0.04 s
    LinearRamp highCutFreqRamp;    // 0.025 s, Hz
    LinearRamp highCutOnRamp;      // 0.03 s
    LinearRamp tiltRamp;           // 0.012 s, dB
    LinearRamp clarityRamp;        // 0.02 s
    LinearRamp veltWeightRamp;     // 0.023 s
    LinearRamp veltterWeightRamp;  // 0.023 s
    LinearRamp cleanWeightRamp;    // 0.023 s
    LinearRamp fetAmountRamp;      // 0.02 s
    LinearRamp tubeAmountRamp;     // 0.02 s
    LinearRamp tapeAmountRamp;     // 0.05 s
    LinearRamp tapeHeldRamp;       // 0.05 s
    LinearRamp punchAmountRamp;    // 0.02 s
    LinearRamp veltAmountRamp;     // 0.02 s
    LinearRamp warmthAmountRamp;   // 0.02 s
    LinearRamp modeMakeupRamp;     // 0.03 s, dB
    LinearRamp outputTrimRamp;     // 0.023 s, dB
    LinearRamp outputGainRamp;     // 0.012 s, linear gain
    LinearRamp outputHpfFreqRamp;  // 0.1 s, Hz
    LinearRamp outputHpfOnRamp;    // 0.04 s
    LinearRamp outputLpfFreqRamp;  // 0.025 s, Hz
    LinearRamp outputLpfOnRamp;    // 0.03 s
    LinearRamp globalMixRamp;      // 0.02 s
    LinearRamp bypassRamp;         // 0.03 s

    // Read once per sub-block.
    LinearRamp lowCutQRamp;        // 0.023 s, one value per sub-block
    LinearRamp depthRamp;          // 0.012 s, dB, value at the sub-block start
    LinearRamp tapeDriveBlockRamp; // 0.09 s, read at the sub-block end
    LinearRamp tapeBlockRamp;      // 0.09 s
    LinearRamp tubeBlockRamp;      // 0.09 s
    LinearRamp punchBlockRamp;     // 0.09 s
    LinearRamp warmthBlockRamp;    // 0.09 s

    // Expanded by the clipper into its own buffers, only while it runs.
    LinearRamp clipOnRamp;         // 0.023 s
    LinearRamp clipReleaseRamp;    // 0.023 s

    // One buffer per per-sample ramp, in the order of RampBlocks.
    static constexpr int numPerSampleRamps = 27;
    std::vector<float> rampBuffers[numPerSampleRamps];
    std::vector<float> spareBuffer; // written by the padding of the expansion, never read

    // Sets every ramp's step count for the sample rate (values are left to the caller).
    void reset (double sampleRate) noexcept;

    // Reserves every ramp buffer for sub-blocks of up to `maxBlockSize` samples.
    void resizeBuffers (int maxBlockSize);

    // Expands every per-sample ramp over `numSamples` and advances it.
    void expand (int numSamples, RampBlocks& blocks) noexcept;

private:
    // The body of expand, compiled plain and for wider vectors (runWithWidestVectors).
    void expandBody (int numSamples, RampBlocks& blocks) noexcept;
};
