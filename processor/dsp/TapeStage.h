#pragma once

#include "processor/dsp/Biquad.h"
#include "processor/dsp/ChainContext.h"
#include "processor/dsp/CoeffBundle.h"
#include "processor/dsp/StyleActivity.h"
#include "processor/dsp/TapeDetectorLaw.h"

#include <array>

// TAPE (tapeMix): program-dependent compression on the channel average, a pre-emphasised
// asymmetric saturator with a wandering bias, the tape tone network and the HF loss; with two
// channels a small cross-feed that follows the engaged amount.
class TapeStage
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot& params);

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

    std::vector<Biquad> preEmphasisFilters;
    std::vector<Biquad> tapeHighPassFilters;
    std::vector<Biquad> deEmphasisFilters;
    std::vector<Biquad> presenceShelves;
    std::vector<Biquad> midPeakFilters;
    std::vector<Biquad> hfLossShelves;
    std::vector<Biquad> headBumpFilters;
    std::vector<Biquad> tapeBodyPeaks;
    Biquad tapeDetectorHighPass;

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

    // Constants of the last prepare.
    static constexpr int hfLossTableSize = 257;
    std::array<float, hfLossTableSize> tapeHfLossTable {}; // one-pole coefficients, 18 kHz down to 12 kHz
    float detectorAttack = 0.0f;      // 4 ms
    float detectorReleaseFast = 0.0f; // 50 ms
    float detectorReleaseSlow = 0.0f; // 200 ms
    TapeDetectorRelease detectorRelease; // for the last steady amount
    float hfRise = 0.0f;              // increment of a 0.5 ms one-pole
    float hfFall = 0.0f;              // increment of a 10 ms one-pole
    float walkSmoothing = 0.0f;       // exp (-1 / fs)
    int hysteresisHold = 1;           // about 30 ms

private:
    // The body of process, compiled plain and for wider vectors (runWithWidestVectors).
    void processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    // The engaged path for one or two channels; both channels run through each filter pass
    // together.
    template <int numChannels>
    void processEngaged (const ChainContext& ctx, float* const* channels, int numSamples) noexcept;
    // The same with the saturation's drive W, its power P, the blend B and the compensation A
    // as per-sample readers (steady or per-sample values).
    template <int numChannels, typename Drive, typename DrivePower, typename Blend, typename Compensation>
    void processEngagedWith (const ChainContext& ctx, float* const* channels, int numSamples, Drive W, DrivePower P,
                             Blend B, Compensation A) noexcept;
    // The body peak blended in by the amount, the HF-loss one-pole and the held-amount blend.
    template <int numChannels, typename Compensation, typename Amount, typename Held>
    void blendBody (float* const* channels, int numSamples, float* const* tone, float* const* body, float* const* loss,
                    Compensation A, Amount aX, Held held) noexcept;

    // Per-sub-block work buffers, sized by prepare.
    enum ScratchBuffer
    {
        detectorBuffer,
        gainBuffer,
        levelBuffer,
        shapeWBuffer, // the saturation's shape per sample, while it moves
        shapePBuffer,
        shapeBBuffer,
        shapeABuffer,
        firstChannelBuffer // then, per channel, the buffers below
    };
    enum ChannelBuffer
    {
        preEmphasisBuffer,
        saturatedBuffer,
        highPassBuffer,
        toneBuffer,
        lossBuffer,
        bodyBuffer,
        numChannelBuffers
    };
    static constexpr int numScratchBuffers = firstChannelBuffer + 2 * numChannelBuffers;
    float* channelScratch (int channel, ChannelBuffer which) noexcept
    {
        return scratch.getWritePointer (firstChannelBuffer + channel * numChannelBuffers + which);
    }
    juce::AudioBuffer<float> scratch;

    float initialHeld = 0.0f;

    // Per sub-block: the drive D, the largest make-up M (dB) and the compression knee k.
    float blockDrive = 0.0f;
    float blockMakeupDb = 0.0f;
    float blockKnee = 0.0f;
};
