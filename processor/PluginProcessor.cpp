#include "processor/PluginProcessor.h"

juce::AudioProcessor::BusesProperties MorvVeltraneAudioProcessor::makeBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

// Construction order: bases, the parameter tree, the reset members (declaration order), the
// tree's filter-OFF marker, the preset store, the meter levels, the raw-value cache, the
// tracked-parameter list, both slots with their baselines, the parameter listeners, and last
// the coefficient builder thread, so that the thread never sees a half-built processor.
// Destruction runs the other way: the pending broadcast is cancelled first, the listeners
// removed and the builder thread stopped before any member goes away.
MorvVeltraneAudioProcessor::MorvVeltraneAudioProcessor()
    : juce::AudioProcessor (makeBuses()),
      parameters (*this, nullptr, "VeltraneParamsV2", createParameterLayout())
{
    parameters.state.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    presetManager = std::make_unique<PresetManager> (parameters, "VELT");
    cacheParameterPointers();

    startCoeffBuilderThread(); // keep last
}

MorvVeltraneAudioProcessor::~MorvVeltraneAudioProcessor()
{
    stopCoeffBuilderThread(); // keep first
    cancelPendingUpdate();
    changeBroadcastPending.store (false);
}

juce::AudioProcessorValueTreeState::ParameterLayout MorvVeltraneAudioProcessor::createParameterLayout()
{
    return createVeltraneParameterLayout();
}

void MorvVeltraneAudioProcessor::cacheParameterPointers()
{
    for (size_t i = 0; i < allParameterIds.size(); ++i)
        rawParameterValues[i] = parameters.getRawParameterValue (allParameterIds[i]);
}

bool MorvVeltraneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    const auto numOut = out.size();
    if (numOut < 1 || numOut > 2)
        return false;
    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
void MorvVeltraneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    prepareEngine (sampleRate, maximumExpectedSamplesPerBlock);
}

void MorvVeltraneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    engine.processBlock (buffer);
}

juce::AudioProcessorEditor* MorvVeltraneAudioProcessor::createEditor()
{
    // The product's own editor is not built yet; JUCE's generic editor shows the parameters.
    return new juce::GenericAudioProcessorEditor (*this);
}

void MorvVeltraneAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
    // The host state chunk is not built yet: nothing is saved.
}

void MorvVeltraneAudioProcessor::setStateInformation (const void*, int)
{
    // The host state chunk is not built yet: nothing is restored.
}

void MorvVeltraneAudioProcessor::parameterChanged (const juce::String&, float)
{
}

//==============================================================================
void MorvVeltraneAudioProcessor::setV3Enabled (bool on)
{
    if (v3Enabled.exchange (on) != on)
        bumpFeatureRevision();
}

void MorvVeltraneAudioProcessor::setV3Amount (float x) noexcept
{
    // The audio thread uses the amount as is, so a NaN must not get through: it counts as 0.
    v3Amount.store (! (x >= 0.0f) ? 0.0f : (x > 5.0f ? 5.0f : x));
}

void MorvVeltraneAudioProcessor::addChangeListener (juce::ChangeListener* listener)
{
    if (listener != nullptr)
        registeredChangeListeners.addIfNotAlreadyThere (listener);
    juce::ChangeBroadcaster::addChangeListener (listener);
}

void MorvVeltraneAudioProcessor::removeChangeListener (juce::ChangeListener* listener)
{
    registeredChangeListeners.removeAllInstancesOf (listener);
    juce::ChangeBroadcaster::removeChangeListener (listener);
}

void MorvVeltraneAudioProcessor::removeAllChangeListeners()
{
    registeredChangeListeners.clear();
    juce::ChangeBroadcaster::removeAllChangeListeners();
}

void MorvVeltraneAudioProcessor::requestChangeBroadcast()
{
    bool expected = false;
    if (changeBroadcastPending.compare_exchange_strong (expected, true))
        triggerAsyncUpdate();
}

void MorvVeltraneAudioProcessor::bumpPresetRevision()
{
    presetRevision.fetch_add (1);
    requestChangeBroadcast();
}

void MorvVeltraneAudioProcessor::bumpFeatureRevision()
{
    featureRevision.fetch_add (1);
    requestChangeBroadcast();
}

void MorvVeltraneAudioProcessor::handleAsyncUpdate()
{
    const auto wasPending = changeBroadcastPending.exchange (false);
    if (wasPending && getNumChangeListeners() > 0)
        sendChangeMessage();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MorvVeltraneAudioProcessor();
}
