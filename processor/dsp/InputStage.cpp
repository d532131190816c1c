#include "processor/dsp/InputStage.h"

#include "processor/dsp/CompilerHints.h"

#include "processor/dsp/FilterSeries.h"

#include <cmath>

namespace
{
IirCoefficients::Ptr makeShelf (bool high, double sampleRate, float frequency, float q, float gainDb)
{
    const auto f = limitDesignFrequency (frequency, sampleRate);
    return high ? IirCoefficients::makeHighShelf (sampleRate, f, q, decibelsToGain (gainDb))
                : IirCoefficients::makeLowShelf (sampleRate, f, q, decibelsToGain (gainDb));
}
} // namespace

void InputStage::prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot& params)
{
    const auto fs = (float) processSpec.sampleRate;
    const auto topCutoff = kMaxDesignFrequencyRatio * fs;
    const int mode = params.mode();
    const float lowCutQ = mode == kModeVeltter ? 1.81f : (mode == kModeClean ? 0.707f : 1.2f);

    // Cutoffs are limited below Nyquist so that no rate gives an unstable start.
    prepareSvfFilters (lowCutFilters, processSpec, juce::dsp::StateVariableTPTFilterType::highpass, lowCutQ,
                       juce::jlimit (10.0f, topCutoff, roundHalfAway (params[kLowCutFreq])));
    prepareSvfFilters (highCutFilters, processSpec, juce::dsp::StateVariableTPTFilterType::lowpass, 0.707f,
                       juce::jlimit (10.0f, topCutoff, roundHalfAway (params[kHighCutFreq])));

    for (auto* shelves : { &tiltLowCutShelves, &tiltHighBoostShelves, &tiltLowBoostShelves,
                           &tiltHighCutShelves, &clarityBoostShelves, &clarityCutShelves })
        prepareBiquads (*shelves, processSpec);

    // The warm network: a 550 Hz tilt made of a low and a high shelf, each way round.
    const auto sr = processSpec.sampleRate;
    assignCoefficients (tiltLowCutShelves, makeShelf (false, sr, 550.0f, 0.55f, -6.0f));
    assignCoefficients (tiltHighBoostShelves, makeShelf (true, sr, 550.0f, 0.55f, 6.0f));
    assignCoefficients (tiltLowBoostShelves, makeShelf (false, sr, 550.0f, 0.55f, 6.0f));
    assignCoefficients (tiltHighCutShelves, makeShelf (true, sr, 550.0f, 0.55f, -6.0f));

    // The clarity network: a 4 kHz high shelf up or down.
    assignCoefficients (clarityBoostShelves, makeShelf (true, sr, 4000.0f, 0.45f, 12.0f));
    assignCoefficients (clarityCutShelves, makeShelf (true, sr, 4000.0f, 0.45f, -12.0f));

    lowCutSweep.prepare ((int) processSpec.maximumBlockSize);
    highCutSweep.prepare ((int) processSpec.maximumBlockSize);
    toneScratch.setSize (4, (int) juce::jmax ((juce::uint32) 1, processSpec.maximumBlockSize), false, false, true);

    toneActive = false;
    runWarmNetwork = true;
    runClarityNetwork = false;
}

void InputStage::updateActivity (const EngineRamps& ramps, int numSamples, float sampleRate) noexcept
{
    const auto& tilt = ramps.tiltRamp;

    if (tilt.isSmoothing() || std::abs (tilt.getCurrentValue()) > 1.0e-5f || std::abs (tilt.getTargetValue()) > 1.0e-5f)
    {
        toneHoldCounter = juce::jmax (1, (int) std::lround (0.023f * sampleRate));
        toneActive = true;
    }
    else if (toneHoldCounter >= 1)
    {
        toneHoldCounter = juce::jmax (0, toneHoldCounter - numSamples);
        toneActive = toneHoldCounter > 0;
    }
    else
    {
        toneActive = false;
    }

    // The clarity switch as it stands at the sub-block start: settled off runs only the warm
    // network, settled on only the clarity network, anything else both (cross-faded).
    const auto& clarity = ramps.clarityRamp;
    const auto c = clarity.getCurrentValue();
    const bool settled = ! clarity.isSmoothing();
    runWarmNetwork = ! (settled && c > 0.999f);
    runClarityNetwork = ! (settled && c < 0.001f);
}

VELTRANE_STAGE_ENTRY void InputStage::preShape (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    const auto& r = *ctx.ramps;
    const auto& wV = r.veltWeightRamp;
    const auto& wL = r.veltterWeightRamp;
    const int n = ctx.numSamples;

    if (! wV.isRamping && ! wL.isRamping)
    {
        const float k = 0.16f * wL.constant + 0.1f * wV.constant;
        if (k == 0.0f)
            return; // CLEAN: x / (|x| x 0 + 1) is x itself

        for (int c = 0; c < ctx.numChannels; ++c)
        {
            auto* x = block.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                x[i] = x[i] / (std::abs (x[i]) * k + 1.0f);
        }
        return;
    }

    withSampleReaders ([&] (auto veltter, auto velt)
                       {
                           for (int c = 0; c < ctx.numChannels; ++c)
                           {
                               auto* x = block.getWritePointer (c);
                               for (int i = 0; i < n; ++i)
                                   x[i] = x[i] / (std::abs (x[i]) * (0.16f * veltter[i] + 0.1f * velt[i]) + 1.0f);
                           }
                       },
                       wL, wV);
}

VELTRANE_STAGE_ENTRY void InputStage::process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    veltrane::runWithWidestVectors ([&] { processBody (ctx, block); });
}

VELTRANE_ALWAYS_INLINE void InputStage::processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    const int channels = juce::jmin (ctx.numChannels, (int) lowCutFilters.size(), (int) highCutFilters.size());

    // Both channels of a stereo block go through one sample loop; any further channel gets
    // a loop of its own.
    int c = 0;
    if (channels >= 2)
    {
        processCuts<2> (ctx, block, 0);
        c = 2;
    }
    for (; c < channels; ++c)
        processCuts<1> (ctx, block, c);

    if (toneActive)
        for (c = 0; c < channels; ++c)
            processTone (c, block.getWritePointer (c), ctx);
}

// Gain and drive trim, then the low-cut and the high-cut, each cross-faded in by its on-ramp,
// for numChannels channels from firstChannel on, side by side in one sample loop.
template <int numChannels>
void InputStage::processCuts (const ChainContext& ctx, juce::AudioBuffer<float>& block, int firstChannel) noexcept
{
    const auto& r = *ctx.ramps;
    const int n = ctx.numSamples;
    const float top = 0.49f * ctx.sampleRate;
    const float resonance = ctx.lowCutQ;

    float* x[(size_t) numChannels];
    SvfFilter lowCut[(size_t) numChannels], highCut[(size_t) numChannels];
    for (int c = 0; c < numChannels; ++c)
    {
        x[c] = block.getWritePointer (firstChannel + c);
        multiplyByRamps (x[c], n, r.inputGainRamp, r.driveTrimRamp);
        lowCut[c] = lowCutFilters[(size_t) (firstChannel + c)];
        highCut[c] = highCutFilters[(size_t) (firstChannel + c)];
    }

    // Settled cutoffs: the coefficients are set once for the whole sub-block.
    const bool cutoffsMove = r.lowCutFreqRamp.isRamping || r.highCutFreqRamp.isRamping;
    if (! cutoffsMove)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            retuneFilter (lowCut[c], resonance, juce::jlimit (10.0f, top, r.lowCutFreqRamp.constant));
            retuneFilter (highCut[c], juce::jlimit (10.0f, top, r.highCutFreqRamp.constant));
        }
    }
    else
    {
        lowCutSweep.track (lowCut[0], resonance, r.lowCutFreqRamp, 10.0f, top, n);
        highCutSweep.track (highCut[0], highCut[0].getResonance(), r.highCutFreqRamp, 10.0f, top, n);
    }

    filterInSeries (x, n, lowCut, highCut, r.lowCutOnRamp, r.highCutOnRamp, cutoffsMove ? &lowCutSweep : nullptr,
                    cutoffsMove ? &highCutSweep : nullptr);

    for (int c = 0; c < numChannels; ++c)
    {
        lowCutFilters[(size_t) (firstChannel + c)] = lowCut[c];
        highCutFilters[(size_t) (firstChannel + c)] = highCut[c];
    }
}

void InputStage::processTone (int channel, float* x, const ChainContext& ctx) noexcept
{
    const auto& r = *ctx.ramps;
    const int n = juce::jmin (ctx.numSamples, toneScratch.getNumSamples());
    const auto ch = (size_t) channel;
    constexpr float oneTwelfth = 1.0f / 12.0f;

    // Each path's shelves see only the stage input, so each path is filtered over the whole
    // sub-block in one pass; filters of a network that does not run receive nothing.
    float* upWarm = toneScratch.getWritePointer (0);
    float* downWarm = toneScratch.getWritePointer (1);
    float* upClear = toneScratch.getWritePointer (2);
    float* downClear = toneScratch.getWritePointer (3);

    // The up and down paths of a network run side by side in one loop, so their filter
    // recurrences overlap.
    if (runWarmNetwork && n > 0)
    {
        std::copy (x, x + n, upWarm);
        std::copy (x, x + n, downWarm);
        Biquad* const paths[2][2] = { { &tiltLowCutShelves[ch], &tiltHighBoostShelves[ch] },
                                      { &tiltLowBoostShelves[ch], &tiltHighCutShelves[ch] } };
        float* const io[2] = { upWarm, downWarm };
        biquadCascade (paths, io, io, n);
    }

    if (runClarityNetwork && n > 0)
    {
        std::copy (x, x + n, upClear);
        std::copy (x, x + n, downClear);
        Biquad* const paths[2][1] = { { &clarityBoostShelves[ch] }, { &clarityCutShelves[ch] } };
        float* const io[2] = { upClear, downClear };
        biquadCascade (paths, io, io, n);
    }

    // The blend, with the choice of network made once for the loop.
    withSampleReaders ([&] (auto tilt, auto clarity)
                       {
                           auto blend = [&] (int i, float u, const float* upPath, const float* downPath)
                           {
                               const float t = tilt[i];
                               const float up = juce::jlimit (0.0f, 1.0f, t * oneTwelfth);
                               const float down = juce::jlimit (0.0f, 1.0f, -t * oneTwelfth);
                               return u + up * (upPath[i] - u) + down * (downPath[i] - u);
                           };
                           if (! runClarityNetwork)
                               for (int i = 0; i < n; ++i)
                                   x[i] = blend (i, x[i], upWarm, downWarm);
                           else if (! runWarmNetwork)
                               for (int i = 0; i < n; ++i)
                                   x[i] = blend (i, x[i], upClear, downClear);
                           else
                               for (int i = 0; i < n; ++i)
                               {
                                   const float u = x[i];
                                   const float c = clarity[i];
                                   x[i] = (1.0f - c) * blend (i, u, upWarm, downWarm) + c * blend (i, u, upClear, downClear);
                               }
                       },
                       r.tiltRamp, r.clarityRamp);
}
