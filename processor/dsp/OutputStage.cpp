#include "processor/dsp/OutputStage.h"

#include <cmath>

OutputStage::OutputStage() : driftWavetables (veltrane::dsp::driftWavetables())
{
}

void OutputStage::prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& params)
{
    const auto topCutoff = kMaxDesignFrequencyRatio * (float) spec.sampleRate;
    // Cutoffs are limited below Nyquist so that no rate gives an unstable start.
    prepareSvfFilters (outputHpfFilters, spec, juce::dsp::StateVariableTPTFilterType::highpass, 0.707f,
                       juce::jlimit (10.0f, topCutoff, roundHalfAway (params[kOutputHpf])));
    prepareSvfFilters (outputLpfFilters, spec, juce::dsp::StateVariableTPTFilterType::lowpass, 0.707f,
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

// tanh from one exponential; within 2e-7 of std::tanh over the whole range, and about three
// times faster. Beyond |y| = 20 tanh is 1 in float.
inline float fastTanh (float y) noexcept
{
    const float limited = y > 20.0f ? 20.0f : (y < -20.0f ? -20.0f : y);
    const float e = std::exp (2.0f * limited);
    return (e - 1.0f) / (e + 1.0f);
}
} // namespace

float OutputStage::applyDrift (float x, float w, float amount) noexcept
{
    const float k = 1.01f + 0.006f * w;
    const float bias = 0.0018f * w;
    const float t0 = tanhOfSmall (k * bias);
    const float t1 = fastTanh (k * (bias + x));
    const float slope = juce::jmax (k * (1.0f - t0 * t0), 0.05f);
    return x + ((t1 - t0) / slope - x) * 0.014f * amount;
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
    const int n = ctx.numSamples;
    const auto& r = *ctx.ramps;
    const float topCutoff = 0.49f * ctx.sampleRate;
    const bool driftOn = ctx.v3Enabled;
    const float driftAmount = ctx.v3DriftAmount;
    const int channels = juce::jmin (ctx.numChannels, (int) outputHpfFilters.size(), (int) outputLpfFilters.size());

    for (int c = 0; c < channels; ++c)
    {
        float* x = block.getWritePointer (c);
        auto& hpf = outputHpfFilters[(size_t) c];
        auto& lpf = outputLpfFilters[(size_t) c];
        const auto& table = driftWavetables[(size_t) (c % veltrane::dsp::kNumDriftTables)];
        auto& phase = driftPhase[c % 2];
        const auto increment = driftIncrement (c);

        for (int i = 0; i < n; ++i)
        {
            float v = x[i] * r.outputTrimRamp[i] * r.outputGainRamp[i];

            if (driftOn)
            {
                phase += increment; // wraps at 2^32
                // With amount 0 the blend is 0: the sample is left exactly as it is, but the
                // phase keeps moving so the drift carries on where it is when turned up.
                if (driftAmount > 0.0f)
                    v = applyDrift (v, readDriftTable (table, phase), driftAmount);
            }

            v = runOutputFilter (hpf, v, r.outputHpfFreqRamp[i], r.outputHpfOnRamp[i], topCutoff);
            v = runOutputFilter (lpf, v, r.outputLpfFreqRamp[i], r.outputLpfOnRamp[i], topCutoff);
            x[i] = v;
        }
    }
}
