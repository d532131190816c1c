#include "processor/PluginProcessor.h"

#include "processor/state/StateXml.h"

juce::AudioProcessor::BusesProperties MorvVeltraneAudioProcessor::makeBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

// Construction order: bases, the parameter tree, the reset members (declaration order), the
// tree's filter-OFF marker, the preset store (which may save the default preset from the marked
// tree), the raw-value cache, the A/B slots with their baselines and parameter listener, and
// last the coefficient builder thread, so that the thread never sees a half-built processor.
// Destruction runs the other way: the builder thread is stopped, and the poll timer and the
// pending broadcast cancelled, before any member goes away.
MorvVeltraneAudioProcessor::MorvVeltraneAudioProcessor()
    : juce::AudioProcessor (makeBuses()),
      parameters (*this, nullptr, kParameterTreeType, createParameterLayout())
{
    parameters.state.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    presetManager = std::make_unique<PresetManager> (parameters, "VELT");
    cacheParameterPointers();
    stateSlots = std::make_unique<AbStateSlots> (parameters, presetManager.get(),
                                                 AbStateSlots::Callbacks { [this] { bumpPresetRevision(); },
                                                                           [this] { requestChangeBroadcast(); },
                                                                           [this] { hostChangeReporter.stateChanged(); } });

    coeffBuilderThread = std::make_unique<CoeffBuilderThread> (engine.getCoeffBuilder()); // keep last
    coeffBuilderThread->startThread();
}

MorvVeltraneAudioProcessor::~MorvVeltraneAudioProcessor()
{
    // Exit flag, wake-up, up to 1500 ms for the current build to finish, then the thread goes.
    coeffBuilderThread->stop(); // keep first
    coeffBuilderThread.reset();

    stopTimer();
    cancelPendingUpdate();
    changeBroadcastPending.store (false);
    stateSlots.reset(); // its parameter listeners go before the tree does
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
    stateSlots->seedInactiveSlot();
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels());
}

void MorvVeltraneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    engine.processBlock (buffer, isNonRealtime());
}

//==============================================================================
// The host state chunk: the A/B slots' part (which slot is live, both slots and their
// metadata), the keyboard-shortcuts setting, the global bypass and the version. Hosts save and
// restore on threads of their own while the window works the slots: both run as one slot
// operation, the bypass included (a preset load leaves it alone).
void MorvVeltraneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root ("VeltraneState");
    {
        const AbStateSlots::ScopedOperation operation (*stateSlots);
        stateSlots->writeToChunk (root);
        root.setAttribute ("uiShortcutsEnabled", uiShortcutsEnabled.load() ? 1 : 0);
        root.setAttribute ("globalBypassOn", rawParameterValues[kBypassOn]->load() > 0.5f ? 1 : 0);
    }
    root.setAttribute ("pluginVersion", "1.3.0");
    copyXmlToBinary (root, destData);
}

// Project data comes from outside: malformed data or another plug-in's chunk changes nothing,
// and no exception leaves this function. The host knows what it restores: nothing is reported.
void MorvVeltraneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const HostChangeReporter::ScopedRestore restoring (hostChangeReporter);
    try
    {
        if (data == nullptr || sizeInBytes <= 0)
            return;

        const auto root = StateXml::readXmlFromBinary (data, (size_t) sizeInBytes);
        if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("VeltraneState"))
            return;

        uiShortcutsEnabled.store (root->getBoolAttribute ("uiShortcutsEnabled", true));
        const auto bypass = root->getBoolAttribute ("globalBypassOn", false);

        const AbStateSlots::ScopedOperation operation (*stateSlots);
        stateSlots->restoreFromChunk (*root);

        // The slots never carry the bypass: restore it as a change the host sees, and only when
        // it is one, as JUCE reports the other parameters a restore sets.
        if (auto* bypassParameter = parameters.getParameter (ParamIDs::bypassOn))
        {
            const auto restored = bypass ? 1.0f : 0.0f;
            if (bypassParameter->getValue() != restored)
            {
                bypassParameter->beginChangeGesture();
                bypassParameter->setValueNotifyingHost (restored);
                bypassParameter->endChangeGesture();
            }
        }
    }
    catch (...)
    {
        stateSlots->endDirtyTrackingSuppression();
    }
}

//==============================================================================
// The shortcut setting is saved with the host's state, so the host hears of its change. V3 is
// not saved, so a change to it is no change to the host's project: only the window hears of it.
void MorvVeltraneAudioProcessor::setUiShortcutsEnabled (bool enabled)
{
    if (uiShortcutsEnabled.exchange (enabled) != enabled)
        hostChangeReporter.stateChanged();
}

void MorvVeltraneAudioProcessor::setV3Enabled (bool on)
{
    if (v3Enabled.exchange (on) != on)
        bumpFeatureRevision();
}

void MorvVeltraneAudioProcessor::setV3Amount (float x)
{
    // The audio thread uses the amount as is, so a NaN must not get through: it counts as 0.
    v3Amount.store (! (x >= 0.0f) ? 0.0f : (x > 5.0f ? 5.0f : x));
}

//==============================================================================
void MorvVeltraneAudioProcessor::addChangeListener (juce::ChangeListener* listener)
{
    if (listener != nullptr)
        registeredChangeListeners.addIfNotAlreadyThere (listener);
    juce::ChangeBroadcaster::addChangeListener (listener);
    changeListenersChanged();
}

void MorvVeltraneAudioProcessor::removeChangeListener (juce::ChangeListener* listener)
{
    registeredChangeListeners.removeAllInstancesOf (listener);
    juce::ChangeBroadcaster::removeChangeListener (listener);
    changeListenersChanged();
}

void MorvVeltraneAudioProcessor::removeAllChangeListeners()
{
    registeredChangeListeners.clear();
    juce::ChangeBroadcaster::removeAllChangeListeners();
    changeListenersChanged();
}

// The poll timer runs exactly while somebody listens. A new window may also come with a new
// message thread (JUCE's LV2 client on Linux moves it to the host's UI thread): noted here.
void MorvVeltraneAudioProcessor::changeListenersChanged()
{
    messageThread.noteIfMessageThread();
    const auto listening = ! registeredChangeListeners.isEmpty();
    hasChangeListeners.store (listening);

    if (listening)
    {
        if (! isTimerRunning())
            startTimer (changePollMilliseconds);
        return;
    }

    stopTimer();
    // A request from another thread that only the timer would have delivered is dropped with
    // it; one posted on the message thread is settled by its own delivery.
    if (! isUpdatePending())
        changeBroadcastPending.store (false);
}

// Posting a message takes a lock and makes a system call: only the message thread does it. On
// any other thread (the host's audio thread, for one) the request only raises the flag, which
// the poll timer takes up; with nobody listening, the request is dropped there and then.
void MorvVeltraneAudioProcessor::requestChangeBroadcast()
{
    if (messageThread.isMessageThread())
    {
        changeBroadcastPending.store (true);
        triggerAsyncUpdate(); // one post per delivery, however many requests
        return;
    }

    if (hasChangeListeners.load())
        changeBroadcastPending.store (true);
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
    messageThread.noteIfMessageThread();
    deliverPendingBroadcast();
}

void MorvVeltraneAudioProcessor::timerCallback()
{
    messageThread.noteIfMessageThread();
    deliverPendingBroadcast();
}

void MorvVeltraneAudioProcessor::deliverPendingBroadcast()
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
