#include "processor/dsp/OutputStage.h"

void OutputStage::prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& params)
{
    const auto topCutoff = 0.49f * (float) spec.sampleRate;
    // Cutoffs are limited below Nyquist so that no rate gives an unstable start.
    prepareSvfFilters (outputHpfFilters, spec, juce::dsp::StateVariableTPTFilterType::highpass, 0.707f,
                       juce::jlimit (10.0f, topCutoff, roundHalfAway (params[kOutputHpf])));
    prepareSvfFilters (outputLpfFilters, spec, juce::dsp::StateVariableTPTFilterType::lowpass, 0.707f,
                       juce::jlimit (10.0f, topCutoff, roundHalfAway (params[kOutputLpf])));
}

void OutputStage::process (const ChainContext&, juce::AudioBuffer<float>&) noexcept
{
    // PASS-THROUGH: output trim and gain, V3 drift and the output filters are not built yet.
}
