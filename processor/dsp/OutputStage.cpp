#include "processor/dsp/OutputStage.h"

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

// e^(2y) for the signal's tanh, tanh (y) = (e - 1) / (e + 1). Beyond |y| = 20 tanh is 1 in
// float, so y is limited there and e stays finite.
inline float doubledExp (float y) noexcept
{
    const float limited = y > 20.0f ? 20.0f : (y < -20.0f ? -20.0f : y);
    return std::exp (2.0f * limited);
}
} // namespace

float OutputStage::applyDrift (float x, float w, float amount) noexcept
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

namespace
{
// One output filter on one sample: the cutoff follows its ramp (limited to 10 Hz .. 0.49 fs)
// and the filtered sample is cross-faded in by the on-ramp. The coefficients are only
// recomputed when the cutoff actually moves; the result is the same as setting it every sample.
inline float runOutputFilter (SvfFilter& filter, float x, float cutoffHz, float on, float topCutoff) noexcept
{
    const float cutoff = juce::jlimit (10.0f, topCutoff, cutoffHz);
    if (cutoff != filter.getCutoffFrequency())
        filter.setCutoffFrequency (cutoff);
    const float y = filter.processSample (0, x);
    return x + (y - x) * on;
}
} // namespace

void OutputStage::process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    const int channels = juce::jmin (ctx.numChannels, (int) outputHpfFilters.size(), (int) outputLpfFilters.size());
    if (channels >= 2)
        processChannels<2> (ctx, block);
    else if (channels == 1)
        processChannels<1> (ctx, block);
}

// Two passes over the sub-block. First, per channel, the gain and the drift: no sample
// depends on another, so this runs at full speed. Then the filters, with both channels
// advancing together, sample by sample: each channel's filters form a long dependency chain,
// and running the two chains side by side lets the processor overlap them. Every sample sees
// exactly the operations, in the same order, that the one-pass form gives it.
template <int numChannels>
void OutputStage::processChannels (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept
{
    const int n = ctx.numSamples;
    const auto& r = *ctx.ramps;
    const float topCutoff = 0.49f * ctx.sampleRate;
    const bool driftOn = ctx.v3Enabled;
    const float driftAmount = ctx.v3DriftAmount;

    constexpr auto size = (size_t) numChannels;
    std::array<float*, size> x {};
    std::array<SvfFilter*, size> hpf {}, lpf {};
    for (size_t c = 0; c < size; ++c)
    {
        x[c] = block.getWritePointer ((int) c);
        hpf[c] = &outputHpfFilters[c];
        lpf[c] = &outputLpfFilters[c];
    }

    for (size_t c = 0; c < size; ++c)
    {
        float* const data = x[c];
        if (! driftOn)
        {
            for (int i = 0; i < n; ++i)
                data[i] = data[i] * r.outputTrimRamp[i] * r.outputGainRamp[i];
            continue;
        }

        const auto& table = driftWavetables[c % (size_t) veltrane::dsp::kNumDriftTables];
        const auto increment = driftIncrement ((int) c);
        auto phase = driftPhase[c % 2];
        if (driftAmount > 0.0f)
        {
            for (int i = 0; i < n; ++i)
            {
                phase += increment; // wraps at 2^32
                const float v = data[i] * r.outputTrimRamp[i] * r.outputGainRamp[i];
                data[i] = applyDrift (v, readDriftTable (table, phase), driftAmount);
            }
        }
        else
        {
            // With amount 0 the blend is 0: the samples are left exactly as they are, but the
            // phase keeps moving so the drift carries on where it is when turned up.
            for (int i = 0; i < n; ++i)
                data[i] = data[i] * r.outputTrimRamp[i] * r.outputGainRamp[i];
            phase += increment * (std::uint32_t) n;
        }
        driftPhase[c % 2] = phase;
    }

    for (int i = 0; i < n; ++i)
    {
        const float hpfCutoff = r.outputHpfFreqRamp[i], hpfOn = r.outputHpfOnRamp[i];
        const float lpfCutoff = r.outputLpfFreqRamp[i], lpfOn = r.outputLpfOnRamp[i];

        for (size_t c = 0; c < size; ++c)
        {
            float v = x[c][i];
            v = runOutputFilter (*hpf[c], v, hpfCutoff, hpfOn, topCutoff);
            v = runOutputFilter (*lpf[c], v, lpfCutoff, lpfOn, topCutoff);
            x[c][i] = v;
        }
    }
}
