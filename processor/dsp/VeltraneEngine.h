#pragma once

#include "processor/dsp/AutoGain.h"
#include "processor/dsp/ChainContext.h"
#include "processor/dsp/Clipper.h"
#include "processor/dsp/CoeffBuilder.h"
#include "processor/dsp/CoeffBundle.h"
#include "processor/dsp/DepthMakeupStage.h"
#include "processor/dsp/DspHelpers.h"
#include "processor/dsp/EngineRamps.h"
#include "processor/dsp/FetStyle.h"
#include "processor/dsp/GlobalMix.h"
#include "processor/dsp/InputStage.h"
#include "processor/dsp/MeterFeed.h"
#include "processor/dsp/OutputStage.h"
#include "processor/dsp/PunchStyle.h"
#include "processor/dsp/TapeStage.h"
#include "processor/dsp/TubeStyle.h"
#include "processor/dsp/VeltStyle.h"
#include "processor/dsp/WarmthStyle.h"

#include <atomic>
#include <memory>

// The per-instance audio engine: preparation, the sub-block walk and the chain of stages.
// It has no GUI dependency; the processor owns one and forwards prepareToPlay and processBlock.
class VeltraneEngine
{
public:
    // The engine reads the parameters through the processor's raw-value pointers and the V3
    // switch and amount through the processor's atomics; all must outlive the engine.
    VeltraneEngine (const RawParameterArray& rawParameterValues,
                    const std::atomic<bool>& v3Enabled,
                    const std::atomic<float>& v3Amount);
    ~VeltraneEngine();

    // Prepares every stage for the rate, the largest block and the channel count (1 or 2).
    void prepare (double sampleRate, int maximumExpectedSamplesPerBlock, int numChannels);

    // Processes a host block in place, in sub-blocks of at most the prepared size. Before the
    // first prepare the audio passes through untouched. `offline` is true while the host
    // renders offline (AudioProcessor::isNonRealtime): then a sub-block whose style settings
    // moved designs their filters itself, and the next sub-block puts them in, which is where
    // the builder thread's design lands in real time when it keeps up. So a render does not
    // depend on how fast the machine runs. That path may allocate; the real-time one does not.
    void processBlock (juce::AudioBuffer<float>& buffer, bool offline) noexcept;

    // One sub-block of at most preparedBlockSize samples, in place.
    void processChain (juce::AudioBuffer<float>& block, bool offline) noexcept;

    bool isPrepared() const noexcept { return preparedBlockSize > 0; }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }
    int getPreparedChannels() const noexcept { return preparedChannels; }
    double getPreparedSampleRate() const noexcept { return preparedSampleRate; }

    // Meter feed readers (message thread).
    float getMeterLevelDb (int channel) const noexcept { return meterFeed.getMeterLevelDb (channel); }
    int getMeterUpdateCounter() const noexcept { return meterFeed.getMeterUpdateCounter(); }

    // The coefficient request and hand-over; the processor runs its builder thread on it.
    CoeffBuilder& getCoeffBuilder() noexcept { return coeffBuilder; }

    // Takes a published coefficient bundle, if any, and gives its sets to the filters (real
    // time).
    void installPendingCoeffBundle() noexcept;

    // The bundle the filters use now, and how many bundles were installed since construction
    // (test hooks; read them on the audio thread or while no block runs).
    const CoeffBundle* getInstalledBundle() const noexcept { return installedBundle; }
    int getInstalledBundleCount() const noexcept { return installedBundles.load(); }

    //==============================================================================
    // Stages, in chain order. Public so that tests can look at their state.
    InputStage inputStage;
    FetStyle fetStyle;
    TubeStyle tubeStyle;
    TapeStage tapeStage;
    PunchStyle punchStyle;
    VeltStyle veltStyle;
    WarmthStyle warmthStyle;
    DepthMakeupStage depthMakeupStage;
    OutputStage outputStage;
    AutoGain autoGain;
    Clipper clipper;
    MeterFeed meterFeed;

    EngineRamps ramps;

private:
    static constexpr float wetInputLimit = 1.0e6f; // +120 dBFS
    void setRampTargets (const ParameterSnapshot& p, bool jump) noexcept;
    // Offline: designs the request and records it; the design waits in nextBundle.
    void designOffline (const CoeffRequest& request) noexcept;
    // Offline, at the start of a sub-block: drops what the builder published, and designs and
    // installs the last request when the filters do not have it yet.
    void catchUpOffline() noexcept;
    // Gives the bundle's sets to the filters; the replaced bundle is freed here (prepare,
    // offline) or retired to the builder thread (real time).
    void installBundle (CoeffBundle* bundle, bool freeReplacedHere) noexcept;
    CoeffRequest currentRequest (float sampleRate) const noexcept;

    const RawParameterArray& rawParameters;
    const std::atomic<bool>& v3EnabledFlag;
    const std::atomic<float>& v3AmountValue;

    int preparedBlockSize = 0; // 0 until the first prepare
    int preparedChannels = 0;
    double preparedSampleRate = 0.0;

    juce::AudioBuffer<float> dryBuffer;
    ParameterSnapshot snapshot;
    RampBlocks rampBlocks;

    CoeffBuilder coeffBuilder;
    CoeffBundle* installedBundle = nullptr; // owned; retired through coeffBuilder when replaced
    CoeffBundle* nextBundle = nullptr;      // owned; designed offline, installed by the next sub-block
    std::atomic<int> installedBundles { 0 };

    JUCE_DECLARE_NON_COPYABLE (VeltraneEngine)
};
