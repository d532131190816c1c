#pragma once

#include "processor/dsp/ChainContext.h"

#include <atomic>
#include <limits>

class AutoGain;

// What one auto-gain update needs besides the levels; built once per sub-block.
struct AutoGainStepContext
{
    AutoGain& stage;
    bool autoGainOn = false;
    float epsilon = 1.0e-12f;
    float bonus = 1.0592537f;   // +0.5 dB while auto gain is on
    float closeLevelSquared = 0.0f;
    float openLevelSquared = 0.0f;
};

// Automatic gain matching of the wet level to the dry level (autoGainOn), with a gate, a peak
// limit and a faster adaptation right after a setting changed.
class AutoGain
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec, const ParameterSnapshot& params, int maxBlockSize);

    // Set-up: the settings fingerprint and the fast-adaptation holds.
    void beginSubBlock (const ChainContext& ctx) noexcept;

    // Stage 7 (between the output filters and the clipper). Ends by running the holds down by
    // the sub-block length, whether the stage ran or not.
    void process (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    // One update from the dry level d and the wet level w (output gain divided out); writes
    // agGainBuffer[index].
    void autoGainSampleStep (const AutoGainStepContext& ctx, float d, float w, int index) noexcept;

    // Diagnostic text for the editor's V3 panel; any thread.
    juce::String getAutoGainDebugText() const;

    // The settings fingerprint the holds are keyed on (mode, output gain, mix and bypass are
    // not part of it).
    static double settingsFingerprint (const ParameterSnapshot& params) noexcept;

    // Finite levels beyond this (+60 dBFS) are treated as this; non-finite ones as silence.
    static constexpr float maxLevel = 1000.0f;

    //==============================================================================
    // State (audio thread).
    float agDryEnergy = 0.0f;
    float agWetEnergy = 0.0f;
    bool agGateOpen = false;
    float agGateSmooth = 0.0f;
    float agTargetGain = 1.0f;
    // The applied gain and the peak limit are kept in double: their one-pole steps towards 1
    // are smaller than half a float step near 1 long before they are within 1e-5 of it, so in
    // float they would stall short of 1 and the stage would never switch itself off.
    double agCurrentGain = 1.0;
    float agDryPeak = 0.0f;
    float agWetPeak = 0.0f;
    double agPeakLimit = 1.0;
    std::vector<float> agGainBuffer;
    int agFastHold = 0;
    int agFingerprintHold = 0;
    double agLastFingerprint = std::numeric_limits<double>::quiet_NaN();
    float agLastInputGainDb = 0.0f;
    bool agLastAutoGainOn = false;

    // Constants, computed by prepare from the sample rate.
    struct Constants
    {
        float energyRise = 0.0f, energyFall = 0.0f;
        float peakRise = 0.0f, peakFall = 0.0f;
        float gateSmoothing = 0.0f;
        float gainFalling = 0.0f, gainRising = 0.0f, gainHeld = 0.0f;
        float limitFalling = 0.0f, limitRising = 0.0f;
        float gainMin = 1.0f, gainMax = 1.0f;
        float gateOpenLevel = 0.0f, gateCloseLevel = 0.0f;
        float peakMargin = 1.0f;
    };
    Constants constants;

private:
    // The body of process, compiled plain and for wider vectors (runWithWidestVectors).
    void processBody (const ChainContext& ctx, juce::AudioBuffer<float>& block) noexcept;

    // The values the debug text shows, published by the audio thread after every sub-block the
    // stage ran in (and by prepare), so the message thread reads them without a data race.
    struct Published
    {
        std::atomic<float> currentGain { 1.0f };
        std::atomic<float> targetGain { 1.0f };
        std::atomic<float> gateSmooth { 0.0f };
        std::atomic<bool> gateOpen { false };
        std::atomic<float> peakLimit { 1.0f };
        std::atomic<float> dryEnergy { 0.0f };
        std::atomic<float> wetEnergy { 0.0f };
    };
    Published published;

    float sampleRate = 44100.0f;

    // The state the per-sample update changes, copied out of the members for a loop.
    struct StepState
    {
        float dryEnergy, wetEnergy;
        bool gateOpen;
        float gateSmooth, targetGain;
        double currentGain;
        float dryPeak, wetPeak;
        double peakLimit;
    };

    StepState loadState() const noexcept;
    void storeState (const StepState& s) noexcept;
    void publish() noexcept;
    static bool followLevels (StepState& s, const Constants& k, const AutoGainStepContext& ctx,
                              float d, float w, float dSquared, float wSquared) noexcept;
    static float followGain (StepState& s, const Constants& k, const AutoGainStepContext& ctx, bool fastHold,
                             bool active, float targetGain, float dryPeak, float wetPeak) noexcept;

    // Per-sample values of one sub-block between the passes of process() (levels, their
    // squares, targets, peaks and the active flags), sized by prepare.
    std::vector<float> agLevelScratch;
    bool needsToRun (bool autoGainOn) const noexcept;
};
