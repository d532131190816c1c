#include "processor/dsp/VeltraneEngine.h"

#include "processor/dsp/CoeffBundleDesign.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace
{
// The wet path's input. A sample that is not a number (a NaN or an infinity from a failing
// plug-in before this one) enters it as silence, as auto gain's level guard counts it: through
// the limit below it would become a +120 dBFS impulse, a click at full scale times a million
// where no clipper runs, and a level for auto gain to match where the dry side has none. A
// finite sample is limited to +/-limit. Branch-free, so the loop is vectorised.
void limitWetInput (const float* in, float* out, int n, float limit) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float x = in[i];
        const float limited = std::min (std::max (x, -limit), limit);
        out[i] = std::abs (x) <= std::numeric_limits<float>::max() ? limited : 0.0f;
    }
}
} // namespace

VeltraneEngine::VeltraneEngine (const RawParameterArray& rawParameterValues,
                                const std::atomic<bool>& v3Enabled,
                                const std::atomic<float>& v3Amount)
    : rawParameters (rawParameterValues), v3EnabledFlag (v3Enabled), v3AmountValue (v3Amount)
{
}

VeltraneEngine::~VeltraneEngine()
{
    // The builder thread is stopped by the owner before the engine goes; whatever is still
    // pending or retired is freed by the CoeffBuilder member.
    delete nextBundle;
    delete installedBundle;
}

//==============================================================================
void VeltraneEngine::prepare (double sampleRate, int maximumExpectedSamplesPerBlock, int numChannels)
{
    if (! (sampleRate > 0.0))
        return; // hosts always prepare with a positive rate; anything else keeps the old state

    preparedBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
    preparedChannels = juce::jlimit (1, 2, numChannels);
    preparedSampleRate = sampleRate;

    const juce::dsp::ProcessSpec processSpec { sampleRate, (juce::uint32) preparedBlockSize, (juce::uint32) preparedChannels };
    const auto fs = (float) sampleRate;

    snapshot.read (rawParameters);
    ramps.reset (sampleRate);

    // Filters, tables, constants and stage state.
    inputStage.prepare (processSpec, snapshot);
    fetStyle.prepare (processSpec, snapshot);
    tubeStyle.prepare (processSpec, snapshot);
    tapeStage.prepare (processSpec, snapshot);
    punchStyle.prepare (processSpec, snapshot);
    veltStyle.prepare (processSpec, snapshot);
    warmthStyle.prepare (processSpec, snapshot);
    depthMakeupStage.prepare (processSpec, snapshot);
    outputStage.prepare (processSpec, snapshot);
    autoGain.prepare (processSpec, snapshot, preparedBlockSize);
    clipper.prepare (processSpec, snapshot, ramps);

    dryBuffer.setSize (preparedChannels, preparedBlockSize, false, false, true);
    ramps.resizeBuffers (preparedBlockSize);

    // Every ramp starts at its target: nothing moves after a prepare.
    setRampTargets (snapshot, true);
    ramps.tapeHeldRamp.setCurrentAndTargetValue (tapeStage.initialHeldAmount());

    // The style filters are designed here for the current settings, so the first sample has
    // the filters a later one will have, however long the builder takes. The request is
    // recorded, not posted: the builder has nothing to do, and a bundle it may still publish
    // for an earlier request is older than this one and never installed.
    const auto request = currentRequest (fs);
    delete nextBundle; // an offline design for the old settings
    nextBundle = nullptr;
    installBundle (designCoeffBundle (request, coeffBuilder.recordRequest (request)).release(), true);
}

CoeffRequest VeltraneEngine::currentRequest (float sampleRate) const noexcept
{
    const float warmth = (1.0f - 0.3f * ramps.cleanWeightRamp.getCurrentValue()) * ramps.warmthBlockRamp.getCurrentValue();
    return { sampleRate,
             ramps.tapeDriveBlockRamp.getCurrentValue(),
             ramps.tapeBlockRamp.getCurrentValue(),
             ramps.tubeBlockRamp.getCurrentValue(),
             ramps.punchBlockRamp.getCurrentValue(),
             warmth };
}

void VeltraneEngine::setRampTargets (const ParameterSnapshot& p, bool jump) noexcept
{
    auto set = [jump] (LinearRamp& ramp, float target)
    {
        if (jump)
            ramp.setCurrentAndTargetValue (target);
        else
            ramp.setTargetValue (target);
    };

    const int mode = p.mode();
    const float wV = mode == kModeVelt ? 1.0f : 0.0f;
    const float wL = mode == kModeVeltter ? 1.0f : 0.0f;
    const float wC = mode == kModeClean ? 1.0f : 0.0f;

    set (ramps.bypassRamp, p.isOn (kBypassOn) ? 0.0f : 1.0f);
    set (ramps.globalMixRamp, p[kGlobalMix] / 100.0f);
    set (ramps.modeMakeupRamp, 0.45f * wV + 0.75f * wL);
    set (ramps.veltWeightRamp, wV);
    set (ramps.veltterWeightRamp, wL);
    set (ramps.cleanWeightRamp, wC);
    set (ramps.lowCutQRamp, mode == kModeVeltter ? 1.81f : (mode == kModeClean ? 0.707f : 1.2f));
    set (ramps.driveTrimRamp, 3.0f * wL - 9.0f * wC);
    set (ramps.outputTrimRamp, 0.21f * wV - 2.77f * wL + 9.0f * wC);
    set (ramps.clipOnRamp, p.clipMode() != kClipOff ? 1.0f : 0.0f);

    set (ramps.inputGainRamp, decibelsToGain (p[kInputGain]));
    set (ramps.outputGainRamp, decibelsToGain (p[kOutputGain]));
    set (ramps.lowCutFreqRamp, lowCutDspFrequency (p[kLowCutFreq]));
    set (ramps.highCutFreqRamp, highCutDspFrequency (p[kHighCutFreq]));
    set (ramps.outputHpfFreqRamp, lowCutDspFrequency (p[kOutputHpf]));
    set (ramps.outputLpfFreqRamp, highCutDspFrequency (p[kOutputLpf]));
    set (ramps.lowCutOnRamp, isLowCutActive (p[kLowCutFreq]) ? 1.0f : 0.0f);
    set (ramps.highCutOnRamp, isHighCutActive (p[kHighCutFreq]) ? 1.0f : 0.0f);
    set (ramps.outputHpfOnRamp, isLowCutActive (p[kOutputHpf]) ? 1.0f : 0.0f);
    set (ramps.outputLpfOnRamp, isHighCutActive (p[kOutputLpf]) ? 1.0f : 0.0f);
    set (ramps.tiltRamp, p[kToneTilt]);
    set (ramps.depthRamp, p[kDepthGain]);
    set (ramps.fetAmountRamp, p.amount (kFetMix));
    set (ramps.tubeAmountRamp, p.amount (kTubeMix));
    set (ramps.tapeAmountRamp, p.amount (kTapeMix));
    set (ramps.punchAmountRamp, p.amount (kSslMix));
    set (ramps.veltAmountRamp, p.amount (kUreiMix));
    set (ramps.warmthAmountRamp, p.amount (kNeveMix));
    set (ramps.clarityRamp, p.isOn (kClarityOn) ? 1.0f : 0.0f);

    set (ramps.tapeBlockRamp, p.amount (kTapeMix));
    set (ramps.tapeDriveBlockRamp, tapeDriveFromAmount (p.amount (kTapeMix)));
    set (ramps.tubeBlockRamp, p.amount (kTubeMix));
    set (ramps.punchBlockRamp, p.amount (kSslMix));
    set (ramps.warmthBlockRamp, p.amount (kNeveMix));
}

//==============================================================================
void VeltraneEngine::processBlock (juce::AudioBuffer<float>& buffer, bool offline) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    if (! isPrepared())
        return; // nothing to process with yet: the audio passes through

    const int total = buffer.getNumSamples();
    if (total <= preparedBlockSize)
    {
        processChain (buffer, offline);
    }
    else
    {
        const int channels = juce::jmin (buffer.getNumChannels(), preparedChannels);
        float* channelData[2] = { nullptr, nullptr };
        for (int c = 0; c < channels; ++c)
            channelData[c] = buffer.getWritePointer (c);

        for (int start = 0; start < total; start += preparedBlockSize)
        {
            const int length = juce::jmin (preparedBlockSize, total - start);
            juce::AudioBuffer<float> view (channelData, channels, start, length);
            processChain (view, offline);
        }
    }

    // At most one wake-up call per block, and only for a request the sleeping builder has not
    // seen yet.
    coeffBuilder.wakeBuilderForPostedRequest();
}

void VeltraneEngine::processChain (juce::AudioBuffer<float>& block, bool offline) noexcept
{
    if (! isPrepared())
        return;

    const int n = juce::jmin (block.getNumSamples(), preparedBlockSize);
    const int channels = juce::jmin (block.getNumChannels(), preparedChannels);
    const auto fs = (float) preparedSampleRate;

    // 1. V3 snapshot.
    const bool v3On = v3EnabledFlag.load (std::memory_order_relaxed);
    const float v3Drift = v3On ? juce::jlimit (0.0f, 5.0f, v3AmountValue.load (std::memory_order_relaxed)) : 0.0f;

    // 2. A newly designed coefficient bundle goes in before anything reads the filters: one the
    // last sub-block designed offline, then what the builder published (real time) or the
    // design of a real-time request the builder has not delivered yet (offline).
    if (nextBundle != nullptr)
    {
        installBundle (nextBundle, offline);
        nextBundle = nullptr;
    }
    if (offline)
        catchUpOffline();
    else
        installPendingCoeffBundle();

    // 3. One read of every parameter; the rest of the sub-block uses this snapshot.
    snapshot.read (rawParameters);
    const int mode = snapshot.mode();
    const int clipMode = snapshot.clipMode();

    // 4. and 6. Ramp targets; the clipper's release follows the clip mode and the rate.
    setRampTargets (snapshot, false);
    clipper.updateRelease (clipMode, fs, ramps);

    // 5. The dry copy, before any stage touches the audio.
    for (int c = 0; c < channels && n > 0; ++c)
        juce::FloatVectorOperations::copy (dryBuffer.getWritePointer (c), block.getReadPointer (c), n);

    // 7. TAPE hysteresis.
    ramps.tapeHeldRamp.setTargetValue (tapeStage.updateHysteresis (snapshot, n));

    // 8. Block-rate ramps move by the sub-block length and are read at its end.
    advanceRamp (ramps.tapeBlockRamp, n);
    advanceRamp (ramps.tapeDriveBlockRamp, n);
    advanceRamp (ramps.tubeBlockRamp, n);
    advanceRamp (ramps.punchBlockRamp, n);
    advanceRamp (ramps.warmthBlockRamp, n);

    // 9. Depth shelf from the depth at the sub-block start.
    depthMakeupStage.updateDesign (ramps.depthRamp.getCurrentValue(), fs);
    advanceRamp (ramps.depthRamp, n);

    // 10. One low-cut resonance for the whole sub-block; an empty sub-block does not move it.
    float lowCutQ = ramps.lowCutQRamp.getCurrentValue();
    if (n > 0)
    {
        lowCutQ = ramps.lowCutQRamp.getNextValue();
        advanceRamp (ramps.lowCutQRamp, n - 1);
    }

    // Tone activity reads the tilt and clarity ramps before they are expanded.
    inputStage.updateActivity (ramps, n, fs);

    // 11. Expand the per-sample ramps.
    ramps.expand (n, rampBlocks);

    ChainContext ctx;
    ctx.params = &snapshot;
    ctx.ramps = &rampBlocks;
    ctx.engineRamps = &ramps;
    ctx.dryBuffer = &dryBuffer;
    ctx.sampleRate = fs;
    ctx.numSamples = n;
    ctx.numChannels = channels;
    ctx.mode = mode;
    ctx.clipMode = clipMode;
    ctx.v3Enabled = v3On;
    ctx.v3DriftAmount = v3Drift;
    ctx.lowCutQ = lowCutQ;
    ctx.coeffBundle = installedBundle;

    // 12. Style activity holds and per-sub-block tables.
    fetStyle.beginSubBlock (ctx);
    tubeStyle.beginSubBlock (ctx);
    tapeStage.beginSubBlock (ctx);
    punchStyle.beginSubBlock (ctx);
    veltStyle.beginSubBlock (ctx);
    warmthStyle.beginSubBlock (ctx);

    // 13. Ask for new style-filter coefficients when their inputs moved. Offline the design is
    // made here, and goes in at the start of the next sub-block: where the builder's design
    // lands in real time when it keeps up.
    const auto request = currentRequest (fs);
    if (! offline)
        coeffBuilder.requestCoefficientsIfChanged (request);
    else if (coeffBuilder.differsFromLastRequest (request))
        designOffline (request);

    // 14. Auto-gain fingerprint and holds; 15. TAPE random walk.
    autoGain.beginSubBlock (ctx);
    tapeStage.stepRandomWalk (fs);

    // Any finite input must give finite output: the wet path starts from the input limited to
    // +120 dBFS, which no real signal reaches, so the gain stages and filters cannot overflow;
    // a NaN or an infinity enters it as silence.
    for (int c = 0; c < channels && n > 0; ++c)
        limitWetInput (block.getReadPointer (c), block.getWritePointer (c), n, wetInputLimit);

    // The stages, in chain order.
    inputStage.preShape (ctx, block);        // 1. mode pre-shaper
    inputStage.process (ctx, block);         // 2. gain, drive trim, cuts, tone
    fetStyle.process (ctx, block);           //    FET
    tubeStyle.process (ctx, block);          //    TUBE
    tapeStage.process (ctx, block);          // 3. TAPE, across the channels
    punchStyle.process (ctx, block);         // 4. PUNCH
    veltStyle.process (ctx, block);          //    VELT
    warmthStyle.process (ctx, block);        //    WARMTH
    depthMakeupStage.process (ctx, block);   //    depth shelf and mode make-up
    if (channels == 2)
        tapeStage.crossFeed (ctx, block);    // 5. stereo tape cross-feed
    outputStage.process (ctx, block);        // 6. output trim and gain, drift, output filters
    autoGain.process (ctx, block);           // 7. auto gain
    clipper.process (ctx, block, ramps);     // 8. clipper

    float peaks[2] = { 0.0f, 0.0f };
    applyGlobalMix (ctx, block, peaks);      // 9. global mix with the bypass cross-fade
    meterFeed.write (peaks, channels);       // 10. meter feed
}

//==============================================================================
void VeltraneEngine::installPendingCoeffBundle() noexcept
{
    auto* bundle = coeffBuilder.takePendingBundle();
    if (bundle == nullptr)
        return;

    // A bundle designed from an earlier request than the installed one's is dropped: one asked
    // for before a prepare (another sample rate, perhaps), or overtaken by an offline design.
    // In real time the builder publishes its bundles in the order of their requests.
    if (installedBundle != nullptr && bundle->requestNumber < installedBundle->requestNumber)
    {
        coeffBuilder.retireBundle (bundle);
        return;
    }

    installBundle (bundle, false);
}

// Offline nothing real-time is at stake, so the two functions below may allocate and free.
void VeltraneEngine::designOffline (const CoeffRequest& request) noexcept
{
    try
    {
        auto bundle = designCoeffBundle (request, coeffBuilder.getLastRequestNumber() + 1);
        coeffBuilder.recordRequest (request);
        jassert (nextBundle == nullptr); // the start of every sub-block installs it
        delete nextBundle;
        nextBundle = bundle.release();
    }
    catch (const std::bad_alloc&)
    {
        // Out of memory: the request is not recorded, so the next sub-block asks again.
    }
}

void VeltraneEngine::catchUpOffline() noexcept
{
    // What the builder published would land at a moment set by the machine's speed: it is
    // dropped. A request it was still to deliver (made in real time, just before the render
    // went offline) is designed here instead, which is where real time puts it when the
    // builder keeps up.
    delete coeffBuilder.takePendingBundle();

    const auto number = coeffBuilder.getLastRequestNumber();
    if (installedBundle != nullptr && installedBundle->requestNumber >= number)
        return;

    try
    {
        installBundle (designCoeffBundle (coeffBuilder.getLastPostedRequest(), number).release(), true);
    }
    catch (const std::bad_alloc&)
    {
        // Out of memory: the filters keep their sets, and the next sub-block tries again.
    }
}

void VeltraneEngine::installBundle (CoeffBundle* bundle, bool freeReplacedHere) noexcept
{
    if (bundle == nullptr)
        return;

    tubeStyle.installCoefficients (*bundle);
    punchStyle.installCoefficients (*bundle);
    warmthStyle.installCoefficients (*bundle);
    tapeStage.installCoefficients (*bundle);

    // The replaced bundle still holds the sets the filters just let go of. On the real-time
    // path nothing is freed here: the builder thread frees it later.
    if (freeReplacedHere)
        delete installedBundle;
    else
        coeffBuilder.retireBundle (installedBundle);
    installedBundle = bundle;
    installedBundles.fetch_add (1, std::memory_order_relaxed);
}
