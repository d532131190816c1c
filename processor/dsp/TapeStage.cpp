#include "processor/dsp/TapeStage.h"

void TapeStage::prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& params)
{
    for (auto* filters : { &preEmphasisFilters, &tapeHighPassFilters, &deEmphasisFilters, &presenceShelves,
                           &midPeakFilters, &hfLossShelves, &headBumpFilters, &tapeBodyPeaks })
        prepareIirFilters (*filters, spec);
    tapeDetectorHighPass.reset();

    const auto channels = (size_t) spec.numChannels;
    tapeHfEnvelope.assign (channels, 0.0f);
    tapeLowpassState.assign (channels, 0.0f);
    tapeDetectorEnvelope = 0.0f;
    tapeReductionDb = 0.0f;
    tapeWalk = 0.0f;
    tapeWalkSmoothed = 0.0f;
    styleHold = 0;
    active = false;

    // Not built yet: the hysteresis simply follows the amount.
    initialHeld = params.amount (kTapeMix);
}

void TapeStage::installCoefficients (const CoeffBundle& bundle) noexcept
{
    assignCoefficients (preEmphasisFilters, bundle.preEmphasis);
    assignCoefficients (tapeHighPassFilters, bundle.tapeHighPass);
    assignCoefficients (deEmphasisFilters, bundle.deEmphasis);
    assignCoefficients (presenceShelves, bundle.presenceShelf);
    assignCoefficients (midPeakFilters, bundle.midPeak);
    assignCoefficients (hfLossShelves, bundle.hfLossShelf);
    assignCoefficients (headBumpFilters, bundle.headBump);
}

float TapeStage::updateHysteresis (const ParameterSnapshot& params, int) noexcept
{
    return params.amount (kTapeMix); // not built yet
}

void TapeStage::beginSubBlock (const ChainContext&) noexcept
{
    active = false; // not built yet
}

void TapeStage::stepRandomWalk (float) noexcept
{
    // Not built yet.
}

void TapeStage::process (const ChainContext&, juce::AudioBuffer<float>&) noexcept
{
    // PASS-THROUGH: the TAPE style is not built yet.
}

void TapeStage::crossFeed (const ChainContext&, juce::AudioBuffer<float>&) noexcept
{
    // PASS-THROUGH: the tape cross-feed is not built yet.
}
