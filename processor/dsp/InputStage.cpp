#include "processor/dsp/InputStage.h"

void InputStage::prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& params)
{
    const auto fs = (float) spec.sampleRate;
    const auto topCutoff = kMaxDesignFrequencyRatio * fs;
    const int mode = params.mode();
    const float lowCutQ = mode == kModeVeltter ? 1.81f : (mode == kModeClean ? 0.707f : 1.2f);

    // Cutoffs are limited below Nyquist so that no rate gives an unstable start.
    prepareSvfFilters (lowCutFilters, spec, juce::dsp::StateVariableTPTFilterType::highpass, lowCutQ,
                       juce::jlimit (10.0f, topCutoff, roundHalfAway (params[kLowCutFreq])));
    prepareSvfFilters (highCutFilters, spec, juce::dsp::StateVariableTPTFilterType::lowpass, 0.707f,
                       juce::jlimit (10.0f, topCutoff, roundHalfAway (params[kHighCutFreq])));

    for (auto* shelves : { &tiltLowCutShelves, &tiltHighBoostShelves, &tiltLowBoostShelves,
                           &tiltHighCutShelves, &clarityBoostShelves, &clarityCutShelves })
        prepareIirFilters (*shelves, spec);

    // The fixed tilt and clarity designs come with the tone stage (not built yet).
    toneActive = false;
}

void InputStage::updateActivity (const EngineRamps&, int, float) noexcept
{
    // Not built yet: the tone stage stays inactive.
    toneActive = false;
}

void InputStage::preShape (const ChainContext&, juce::AudioBuffer<float>&) noexcept
{
    // PASS-THROUGH: the mode pre-shaper is not built yet.
}

void InputStage::process (const ChainContext&, juce::AudioBuffer<float>&) noexcept
{
    // PASS-THROUGH: gain and drive trim, cut filters and tone are not built yet.
}
