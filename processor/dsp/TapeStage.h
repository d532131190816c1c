#pragma once

#include "processor/dsp/ChainContext.h"
#include "processor/dsp/CoeffBundle.h"

// TAPE (tapeMix): program-dependent compression on the channel average, a pre-emphasised
// asymmetric saturator with a wandering bias, the tape tone network and the HF loss; with two
// channels a small cross-feed that follows the engaged amount.
class TapeStage
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& params);

    // Takes the tape sets from a newly installed bundle (filter states are kept).
    void installCoefficients (const CoeffBundle& bundle) noexcept;

    // The held tape amount after prepare (the ramp starts there) and, per sub-block, the
    // hysteresis step that gives the target of tapeHeldRamp.
    float initialHeldAmount() const noexcept { return initialHeld; }
    float updateHysteresis (const ParameterSnapshot& params, int numSamples) noexcept;

    // Activity hold after the ramps are expanded; the random walk at the end of the set-up.
    void beginSubBlock (const ChainContext& ctx) noexcept;
    void stepRandomWalk (float sampleRate) noexcept;

    // Stage 3 (per sample, across the channels) and stage 5 (stereo cross-feed).
    void process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;
    void crossFeed (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    std::vector<IirFilter> preEmphasisFilters;
    std::vector<IirFilter> tapeHighPassFilters;
    std::vector<IirFilter> deEmphasisFilters;
    std::vector<IirFilter> presenceShelves;
    std::vector<IirFilter> midPeakFilters;
    std::vector<IirFilter> hfLossShelves;
    std::vector<IirFilter> headBumpFilters;
    std::vector<IirFilter> tapeBodyPeaks;
    IirFilter tapeDetectorHighPass;

    float tapeDetectorEnvelope = 0.0f;
    float tapeReductionDb = 0.0f;
    std::vector<float> tapeHfEnvelope;
    std::vector<float> tapeLowpassState;
    bool tapeActive = false;
    int tapeHoldCounter = 0;
    juce::Random tapeRandom;
    float tapeWalk = 0.0f;
    float tapeWalkSmoothed = 0.0f;

    int styleHold = 0;
    bool active = false;

private:
    float initialHeld = 0.0f;
};
