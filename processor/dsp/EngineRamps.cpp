/*
 * Holds the smoothing times for the engine's parameter ramps and turns each sub-block's ramps into
 * RampBlocks. reset sets each ramp's time for a sample rate, and resizeBuffers sizes the per-ramp
 * buffers beforehand. expand then runs once per sub-block through runWithWidestVectors. Settled
 * ramps become constants, and moving ones are written out four at a time with
 * LinearRamp::stepFour. When any ramp moves, every listed ramp gets a full buffer, so the stages
 * can read all blocks as SampleValues; decibel ramps reach the stages as linear gains either way.
 */
#include "processor/dsp/EngineRamps.h"

#include <algorithm>

#include "processor/dsp/CompilerHints.h"
#include "processor/dsp/VectorPasses.h"

namespace
{
// Pairs a ramp member with its smoothing time in seconds, so reset can walk one table.
struct RampTime
{
    LinearRamp EngineRamps::*ramp;
    double seconds;
};

// reset sets up every ramp listed here, but expand writes out only those also listed in expansions
// and leaves the rest untouched.
constexpr RampTime rampTimes[] = {
    { &EngineRamps::inputGainRamp, 0.012 },     { &EngineRamps::driveTrimRamp, 0.023 },
    { &EngineRamps::lowCutFreqRamp, 0.1 },      { &EngineRamps::lowCutOnRamp, 0.04 },
    { &EngineRamps::lowCutQRamp, 0.023 },       { &EngineRamps::highCutFreqRamp, 0.025 },
    { &EngineRamps::highCutOnRamp, 0.03 },      { &EngineRamps::tiltRamp, 0.012 },
    { &EngineRamps::clarityRamp, 0.02 },        { &EngineRamps::veltWeightRamp, 0.023 },
    { &EngineRamps::veltterWeightRamp, 0.023 }, { &EngineRamps::cleanWeightRamp, 0.023 },
    { &EngineRamps::fetAmountRamp, 0.02 },      { &EngineRamps::tubeAmountRamp, 0.02 },
    { &EngineRamps::tapeAmountRamp, 0.05 },     { &EngineRamps::tapeHeldRamp, 0.05 },
    { &EngineRamps::punchAmountRamp, 0.02 },    { &EngineRamps::veltAmountRamp, 0.02 },
    { &EngineRamps::warmthAmountRamp, 0.02 },   { &EngineRamps::depthRamp, 0.012 },
    { &EngineRamps::modeMakeupRamp, 0.03 },     { &EngineRamps::tapeDriveBlockRamp, 0.09 },
    { &EngineRamps::tapeBlockRamp, 0.09 },      { &EngineRamps::tubeBlockRamp, 0.09 },
    { &EngineRamps::punchBlockRamp, 0.09 },     { &EngineRamps::warmthBlockRamp, 0.09 },
    { &EngineRamps::outputTrimRamp, 0.023 },    { &EngineRamps::outputGainRamp, 0.012 },
    { &EngineRamps::outputHpfFreqRamp, 0.1 },   { &EngineRamps::outputHpfOnRamp, 0.04 },
    { &EngineRamps::outputLpfFreqRamp, 0.025 }, { &EngineRamps::outputLpfOnRamp, 0.03 },
    { &EngineRamps::clipOnRamp, 0.023 },        { &EngineRamps::clipReleaseRamp, 0.023 },
    { &EngineRamps::globalMixRamp, 0.02 },      { &EngineRamps::bypassRamp, 0.03 },
};

// decibels marks a ramp that moves in dB and whose block must hold linear gain.
struct Expansion
{
    LinearRamp EngineRamps::*ramp;
    RampBlock RampBlocks::*block;
    bool decibels;
};

// Entry k owns rampBuffers[k], so the order here fixes which buffer each block points into.
constexpr Expansion expansions[EngineRamps::numPerSampleRamps] = {
    { &EngineRamps::inputGainRamp, &RampBlocks::inputGainRamp, false },
    { &EngineRamps::driveTrimRamp, &RampBlocks::driveTrimRamp, true },
    { &EngineRamps::lowCutFreqRamp, &RampBlocks::lowCutFreqRamp, false },
    { &EngineRamps::lowCutOnRamp, &RampBlocks::lowCutOnRamp, false },
    { &EngineRamps::highCutFreqRamp, &RampBlocks::highCutFreqRamp, false },
    { &EngineRamps::highCutOnRamp, &RampBlocks::highCutOnRamp, false },
    { &EngineRamps::tiltRamp, &RampBlocks::tiltRamp, false },
    { &EngineRamps::clarityRamp, &RampBlocks::clarityRamp, false },
    { &EngineRamps::veltWeightRamp, &RampBlocks::veltWeightRamp, false },
    { &EngineRamps::veltterWeightRamp, &RampBlocks::veltterWeightRamp, false },
    { &EngineRamps::cleanWeightRamp, &RampBlocks::cleanWeightRamp, false },
    { &EngineRamps::fetAmountRamp, &RampBlocks::fetAmountRamp, false },
    { &EngineRamps::tubeAmountRamp, &RampBlocks::tubeAmountRamp, false },
    { &EngineRamps::tapeAmountRamp, &RampBlocks::tapeAmountRamp, false },
    { &EngineRamps::tapeHeldRamp, &RampBlocks::tapeHeldRamp, false },
    { &EngineRamps::punchAmountRamp, &RampBlocks::punchAmountRamp, false },
    { &EngineRamps::veltAmountRamp, &RampBlocks::veltAmountRamp, false },
    { &EngineRamps::warmthAmountRamp, &RampBlocks::warmthAmountRamp, false },
    { &EngineRamps::modeMakeupRamp, &RampBlocks::modeMakeupRamp, true },
    { &EngineRamps::outputTrimRamp, &RampBlocks::outputTrimRamp, true },
    { &EngineRamps::outputGainRamp, &RampBlocks::outputGainRamp, false },
    { &EngineRamps::outputHpfFreqRamp, &RampBlocks::outputHpfFreqRamp, false },
    { &EngineRamps::outputHpfOnRamp, &RampBlocks::outputHpfOnRamp, false },
    { &EngineRamps::outputLpfFreqRamp, &RampBlocks::outputLpfFreqRamp, false },
    { &EngineRamps::outputLpfOnRamp, &RampBlocks::outputLpfOnRamp, false },
    { &EngineRamps::globalMixRamp, &RampBlocks::globalMixRamp, false },
    { &EngineRamps::bypassRamp, &RampBlocks::bypassRamp, false },
};
} // namespace

void EngineRamps::reset (double sampleRate) noexcept
{
    for (const auto& t : rampTimes)
        (this->*(t.ramp)).reset (sampleRate, t.seconds);
}

void EngineRamps::resizeBuffers (int maxBlockSize)
{
    // Sizing ahead of time lets expand resize each buffer to a sub-block's count, up to
    // maxBlockSize, within the capacity it already has.
    for (auto& b : rampBuffers)
        b.resize ((size_t) juce::jmax (1, maxBlockSize));
    spareBuffer.resize ((size_t) juce::jmax (1, maxBlockSize));
}


VELTRANE_STAGE_ENTRY void EngineRamps::expand (int numSamples, RampBlocks& blocks) noexcept
{
    veltrane::runWithWidestVectors ([&] { expandBody (numSamples, blocks); });
}

VELTRANE_ALWAYS_INLINE void EngineRamps::expandBody (int numSamples, RampBlocks& blocks) noexcept
{
    // A negative count is treated as an empty sub-block.
    const int n = juce::jmax (0, numSamples);

    // Settled ramps become constants; the moving ones are gathered and stepped four at a time.
    LinearRamp* moving[numPerSampleRamps + 3];
    // Three extra slots let the moving list be padded to a multiple of four.
    float* movingOut[numPerSampleRamps + 3];
    int numMoving = 0;

    for (int k = 0; k < numPerSampleRamps; ++k)
    {
        const auto& e = expansions[k];
        auto& ramp = this->*(e.ramp);
        if (! ramp.isSmoothing())
        {
            // A settled ramp yields its constant (a gain for dB ramps) and is stepped past the
            // sub-block.
            blocks.*(e.block) = e.decibels ? fillDecibelRampAsGain (n, ramp, rampBuffers[k])
                                           : fillLinearRamp (n, ramp, rampBuffers[k]);
            continue;
        }

        auto& buffer = rampBuffers[k];
        buffer.resize ((size_t) n);
        moving[numMoving] = &ramp;
        movingOut[numMoving] = buffer.data();
        ++numMoving;
        // The pointer is set now, and stepFour fills the buffer further down.
        blocks.*(e.block) = { buffer.data(), 0.0f, true };
    }

    // When this is true, every block has values written out by the end of expand.
    blocks.anyMoving = numMoving > 0;
    if (numMoving == 0)
        return;

    // Once any ramp moves, each settled block also gets its constant written out, so
    // withSampleReaders can take the SampleValues path; isRamping stays false and the constant is
    // kept.
    for (int k = 0; k < numPerSampleRamps; ++k)
    {
        auto& block = blocks.*(expansions[k].block);
        if (! block.isRamping)
        {
            auto& buffer = rampBuffers[k];
            buffer.resize ((size_t) n);
            std::fill (buffer.begin(), buffer.end(), block.constant);
            block.values = buffer.data();
        }
    }

    // Pad the last group with copies of a moving ramp writing into a spare buffer (so that the
    // group's ramps all move, or all come to rest, alike).
    LinearRamp spare[3];
    // Rounds up to a multiple of four: 5 moving ramps give 8, so three spares are added, while 4
    // give 4 and none are added.
    const int padded = (numMoving + 3) & ~3;
    if (padded > numMoving)
        spareBuffer.resize ((size_t) n);
    for (int k = numMoving; k < padded; ++k)
    {
        // Each spare is a copy of the first moving ramp, and all spares write into the one
        // spareBuffer, which no block points to, so their output is discarded.
        spare[k - numMoving] = *moving[0];
        moving[k] = &spare[k - numMoving];
        movingOut[k] = spareBuffer.data();
    }

    for (int k = 0; k < padded; k += 4)
        LinearRamp::stepFour (moving + k, movingOut + k, n);

    // dB ramps were stepped in decibels; they are read as gains.
    for (int k = 0; k < numPerSampleRamps; ++k)
    {
        const auto& e = expansions[k];
        auto& block = blocks.*(e.block);
        // Only ramping dB blocks are converted here; settled ones already hold gains from
        // fillDecibelRampAsGain, and converting them again would apply the table twice.
        if (e.decibels && block.isRamping)
            veltrane::decibelsToGains (rampBuffers[k].data(), rampBuffers[k].data(), n);
    }
}
