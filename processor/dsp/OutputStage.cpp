#include "processor/dsp/OutputStage.h"

#include "processor/dsp/FastMath.h"
#include "processor/dsp/FilterSeries.h"

#include <array>
#include <cmath>

OutputStage::OutputStage() : driftWavetables (veltrane::dsp::driftWavetables())
{
}

void OutputStage::prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot& params)
{
    const auto topCutoff = kMaxDesignFrequencyRatio * (float) processSpec.sampleRate;
    // Cutoffs are limited below Nyquist so that no rate gives an unstable start.
    prepareSvfFilters (outputHpfFilters, processSpec, juce::dsp::StateVariableTPTFilterType::highpass, 0.707f,
                       juce::jlimit (10.0f, topCutoff, roundHalfAway (params[kOutputHpf])));
    hpfSweep.prepare ((int) processSpec.maximumBlockSize);
    lpfSweep.prepare ((int) processSpec.maximumBlockSize);
    // The first tangent pass picks its instruction set; done here, off the audio thread.
    const float someCutoff = 1000.0f;
    float someTangent = 0.0f;
    svfTangents (&someCutoff, 1, processSpec.sampleRate, &someTangent);
    prepareSvfFilters (outputLpfFilters, processSpec, juce::dsp::StateVariableTPTFilterType::lowpass, 0.707f,
                       juce::jlimit (10.0f, topCutoff, roundHalfAway (params[kOutputLpf])));
}

float OutputStage::readDriftTable (const veltrane::dsp::DriftTable& table, std::uint32_t phase) noexcept
{
    const auto index = phase >> 21;
    const auto fraction = (float) (phase & 0x1FFFFFu) * (1.0f / 2097152.0f);
    const auto a = table[index];
    const auto b = table[(index + 1) & (veltrane::dsp::kDriftTableSize - 1)];
    return a + (b - a) * fraction;
}

namespace
{
// tanh for the bias point: |u| stays below 0.0019 (the tables lie within -1..1), where the
// series up to u^5 is exact to far below float precision.
inline float tanhOfSmall (float u) noexcept
{
    const float u2 = u * u;
    return u * (1.0f - u2 * (1.0f / 3.0f - u2 * (2.0f / 15.0f)));
}

// e^(2y) for the signal's tanh, tanh (y) = (e - 1) / (e + 1). The branch-free exponential
// (within 2e-7 relative of the library's) lets the drift loop run in vector registers; it
// limits its argument so that e stays within about 1e-38 .. 2.4e38, where (e + 1) times the
// slope (at most 1.02) is still finite and the quotient below already rounds to the tanh's
// limits of +-1.
inline float doubledExp (float y) noexcept
{
    return fastExp (2.0f * y);
}

// The drift of one sample, inline so that the channel loop can be vectorised.
inline float driftSample (float x, float w, float amount) noexcept
{
    const float k = 1.01f + 0.006f * w;
    const float bias = 0.0018f * w;
    const float t0 = tanhOfSmall (k * bias);
    const float slope = juce::jmax (k * (1.0f - t0 * t0), 0.05f);
    // (tanh (k (b + x)) - t0) / slope with one division; within 1e-6 of the plain form.
    const float e = doubledExp (k * (bias + x));
    const float shaped = ((e - 1.0f) - t0 * (e + 1.0f)) / ((e + 1.0f) * slope);
    return x + (shaped - x) * 0.014f * amount;
}
} // namespace

float OutputStage::applyDrift (float x, float w, float amount) noexcept
{
    return driftSample (x, w, amount);
}

VELTRANE_STAGE_ENTRY void OutputStage::process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    veltrane::runWithWidestVectors ([&] { processBody (ctx, block); });
}

VELTRANE_ALWAYS_INLINE void OutputStage::processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    const int channels = juce::jmin (ctx.numChannels, (int) outputHpfFilters.size(), (int) outputLpfFilters.size());
    if (channels >= 2)
        processChannels<2> (ctx, block);
    else if (channels == 1)
        processChannels<1> (ctx, block);
}

// The drift over one channel's samples, which already carry the output gain. The phase of a
// sample is the one before it plus the increment; the table entry pair only changes when the
// phase's top 11 bits move (every few thousand samples), so the samples are taken in runs
// that share one pair. Within a run the fraction counts up by the increment, and the loop has
// no table lookups or branches left, so it runs in vector registers. Every value equals what
// readDriftTable gives for the sample's phase.
void OutputStage::applyDriftToChannel (float* data, int n, const veltrane::dsp::DriftTable& table,
                                       std::uint32_t increment, std::uint32_t& phase, float amount) noexcept
{
    constexpr std::uint32_t fractionMask = 0x1FFFFFu;
    constexpr float fractionScale = 1.0f / 2097152.0f;

    int i = 0;
    while (i < n)
    {
        const std::uint32_t first = phase + increment; // wraps at 2^32
        const std::uint32_t index = first >> 21;
        const std::uint32_t fraction = first & fractionMask;
        const int run = (int) juce::jmin ((std::uint32_t) (n - i), (fractionMask - fraction) / increment + 1u);

        const float a = table[index];
        const float b = table[(index + 1) & (veltrane::dsp::kDriftTableSize - 1)];
        const float step = b - a;
        const auto stride = (std::int32_t) increment;
        auto position = (std::int32_t) fraction; // stays below 2^21 within the run
        float* x = data + i;

        for (int k = 0; k < run; ++k)
        {
            const float w = a + step * ((float) position * fractionScale);
            x[k] = driftSample (x[k], w, amount);
            position += stride;
        }

        phase += increment * (std::uint32_t) run;
        i += run;
    }
}

// Three passes over the sub-block. Per channel, the gain and then the drift: no sample
// depends on another, so these run at full speed. Then the filters, with both channels
// advancing together, sample by sample: each channel's filters form a long dependency chain,
// and running the two chains side by side lets the processor overlap them. The filters run on
// local copies so their states stay in registers. Every sample sees exactly the operations,
// in the same order, that the one-pass form gives it.
template <int numChannels>
void OutputStage::processChannels (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    const int n = ctx.numSamples;
    const auto& r = *ctx.ramps;
    const float topCutoff = 0.49f * ctx.sampleRate;
    const bool driftOn = ctx.v3Enabled;
    const float driftAmount = ctx.v3DriftAmount;

    float* x[(size_t) numChannels];
    SvfFilter hpf[(size_t) numChannels], lpf[(size_t) numChannels];
    for (int c = 0; c < numChannels; ++c)
    {
        x[c] = block.getWritePointer (c);
        hpf[c] = outputHpfFilters[(size_t) c];
        lpf[c] = outputLpfFilters[(size_t) c];
    }

    for (int c = 0; c < numChannels; ++c)
    {
        multiplyByRamps (x[c], n, r.outputTrimRamp, r.outputGainRamp);
        if (! driftOn)
            continue;

        const auto& table = driftWavetables[(size_t) c % (size_t) veltrane::dsp::kNumDriftTables];
        const auto increment = driftIncrement (c);
        auto& phase = driftPhase[c % 2];
        if (driftAmount > 0.0f)
        {
            applyDriftToChannel (x[c], n, table, increment, phase, driftAmount);
        }
        else
        {
            // With amount 0 the blend is 0: the samples are left exactly as they are, but the
            // phase keeps moving so the drift carries on where it is when turned up.
            phase += increment * (std::uint32_t) juce::jmax (0, n);
        }
    }

    // Settled cutoffs: the coefficients are set once for the whole sub-block.
    const bool cutoffsMove = r.outputHpfFreqRamp.isRamping || r.outputLpfFreqRamp.isRamping;
    if (! cutoffsMove)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            retuneFilter (hpf[c], juce::jlimit (10.0f, topCutoff, r.outputHpfFreqRamp.constant));
            retuneFilter (lpf[c], juce::jlimit (10.0f, topCutoff, r.outputLpfFreqRamp.constant));
        }
    }
    else
    {
        hpfSweep.track (hpf[0], hpf[0].getResonance(), r.outputHpfFreqRamp, 10.0f, topCutoff, n);
        lpfSweep.track (lpf[0], lpf[0].getResonance(), r.outputLpfFreqRamp, 10.0f, topCutoff, n);
    }

    filterInSeries (x, n, hpf, lpf, r.outputHpfOnRamp, r.outputLpfOnRamp, cutoffsMove ? &hpfSweep : nullptr,
                    cutoffsMove ? &lpfSweep : nullptr);

    for (int c = 0; c < numChannels; ++c)
    {
        outputHpfFilters[(size_t) c] = hpf[c];
        outputLpfFilters[(size_t) c] = lpf[c];
    }
}
