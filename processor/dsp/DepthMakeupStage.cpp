#include "processor/dsp/DepthMakeupStage.h"

#include "processor/dsp/CompilerHints.h"

#include "processor/dsp/Biquad.h"

#include <cmath>

void DepthMakeupStage::prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot&)
{
    prepareBiquads (depthShelves, processSpec);
    designedSincePrepare = false;
    updateDesign (0.0f, (float) processSpec.sampleRate); // the 0 dB shelf until the first sub-block
    designedSincePrepare = false;                 // the first sub-block designs the real one
}

void DepthMakeupStage::updateDesign (float depthDb, float sampleRate)
{
    if (designedSincePrepare && std::abs (depthDb - lastDepthDb) <= 1.0e-4f
        && std::abs (sampleRate - lastDepthSampleRate) <= 0.5f)
        return;

    // Allocates a new set on the audio thread; the replaced one is released here too.
    const auto fs = (double) sampleRate;
    assignCoefficients (depthShelves,
                        IirCoefficients::makeLowShelf (fs, limitDesignFrequency (90.0f, fs), 0.707f,
                                                       decibelsToGain (depthDb)));
    lastDepthDb = depthDb;
    lastDepthSampleRate = sampleRate;
    designedSincePrepare = true;
}

VELTRANE_STAGE_ENTRY void DepthMakeupStage::process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    veltrane::runWithWidestVectors ([&] { processBody (ctx, block); });
}

VELTRANE_ALWAYS_INLINE void DepthMakeupStage::processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    const auto& makeup = ctx.ramps->modeMakeupRamp;
    const int n = ctx.numSamples;

    // The shelf runs over the channel pair in one loop.
    float* const* channels = block.getArrayOfWritePointers();
    biquadChannels (depthShelves, channels, channels, ctx.numChannels, n);

    for (int ch = 0; ch < ctx.numChannels; ++ch)
    {
        auto* x = block.getWritePointer (ch);

        if (makeup.isRamping)
        {
            for (int i = 0; i < n; ++i)
                x[i] = x[i] * makeup.values[i];
        }
        else
        {
            const float g = makeup.constant;
            for (int i = 0; i < n; ++i)
                x[i] = x[i] * g;
        }
    }
}
