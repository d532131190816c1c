#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/HostChangeReporter.h"
#include "processor/MessageThreadCheck.h"
#include "processor/Parameters.h"
#include "processor/dsp/VeltraneEngine.h"
#include "processor/presets/PresetManager.h"
#include "processor/state/AbStateSlots.h"

#include <atomic>
#include <memory>

// The plug-in's juce::AudioProcessor: the hub that owns the parameter tree, the DSP engine
// with its coefficient builder thread, the preset store and the A/B compare state, and
// delegates to them. It also holds the instance settings the editor shows (V3 switch and
// amount, keyboard shortcuts) and the notification chain by which any thread tells the editor
// that something changed: two revision counters and one change broadcast per burst, delivered
// on the message thread and dropped while no change listener is registered. Changes to what the
// host saves are reported to the host through its HostChangeReporter.
class MorvVeltraneAudioProcessor : public juce::AudioProcessor,
                                   public juce::ChangeBroadcaster,
                                   public juce::AsyncUpdater,
                                   private juce::Timer
{
public:
    using CoeffBundle = ::CoeffBundle;
    using CoeffRequest = ::CoeffRequest;
    using CoeffBuilderThread = ::CoeffBuilderThread;

    MorvVeltraneAudioProcessor();
    ~MorvVeltraneAudioProcessor() override;

    //==============================================================================
    // juce::AudioProcessor
    const juce::String getName() const override { return "Veltrane"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    // Defined with the editor's window (editor/PluginEditor.cpp), so the processor's code needs
    // none of the editor's.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // The one program stands for the settings the instance has: choosing it changes nothing.
    const juce::String getProgramName (int) override { return "Current settings"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // juce::AsyncUpdater: the message-thread end of the notification chain, for requests made
    // on the message thread
    void handleAsyncUpdate() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    // The units this processor owns
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameters; }
    const juce::AudioProcessorValueTreeState& getValueTreeState() const noexcept { return parameters; }
    const RawParameterArray& getRawParameterValues() const noexcept { return rawParameterValues; }

    AbStateSlots& getStateSlots() noexcept { return *stateSlots; }
    const AbStateSlots& getStateSlots() const noexcept { return *stateSlots; }

    // Whether the calling thread is the message thread. Any thread; no lock on the audio thread.
    bool isOnMessageThread() const noexcept { return messageThread.isMessageThread(); }

    // The preset store; the editor keeps this plain pointer, never owning it.
    PresetManager* getPresetManager() const noexcept { return presetManager.get(); }

    VeltraneEngine& getEngine() noexcept { return engine; }
    const CoeffBuilderThread* getCoeffBuilderThread() const noexcept { return coeffBuilderThread.get(); }

    //==============================================================================
    // Meter and auto-gain readers for the editor (any thread)
    float getMeterLevelDb (int channel) const noexcept { return engine.getMeterLevelDb (channel); }
    int getMeterUpdateCounter() const noexcept { return engine.getMeterUpdateCounter(); }
    juce::String getAutoGainDebugText() const { return engine.autoGain.getAutoGainDebugText(); }

    //==============================================================================
    // Instance settings (any thread). Only the shortcuts setting is saved with the host state.
    // A setter that changes its value reports the change to the host.
    bool getUiShortcutsEnabled() const noexcept { return uiShortcutsEnabled.load(); }
    void setUiShortcutsEnabled (bool enabled);
    bool getV3Enabled() const noexcept { return v3Enabled.load(); }
    void setV3Enabled (bool on);              // bumps the feature revision when the value changes
    float getV3Amount() const noexcept { return v3Amount.load(); }
    void setV3Amount (float x);               // kept within 0..5; NaN counts as 0

    //==============================================================================
    // Notifiers. Any thread, the audio thread included (the host's parameter events reach them
    // there through the slots' dirty tracking): off the message thread they use only atomic
    // operations, take no lock, make no system call, allocate nothing and never block. A burst
    // of requests ends in at most one ChangeBroadcaster broadcast, on the message thread,
    // dropped while no change listener is registered. On the message thread a request posts its
    // delivery at once (a JUCE message: the queue's lock and a wake-up of the loop); from any
    // other thread it only raises the pending flag, which a timer on the message thread takes
    // up within changePollMilliseconds, and which is dropped at once while nobody listens.
    void requestChangeBroadcast();
    void bumpPresetRevision();
    void bumpFeatureRevision();
    int getPresetRevision() const noexcept { return presetRevision.load(); }
    int getFeatureRevision() const noexcept { return featureRevision.load(); }
    bool isChangeBroadcastPending() const noexcept { return changeBroadcastPending.load(); }

    // How often the message thread looks for requests made on other threads, while a change
    // listener is registered (the editor, while its window is open). No timer runs otherwise.
    static constexpr int changePollMilliseconds = 20;

    // Change listeners are counted so that a broadcast with nobody listening is dropped. Message
    // thread (or with the message manager locked).
    void addChangeListener (juce::ChangeListener* listener);
    void removeChangeListener (juce::ChangeListener* listener);
    void removeAllChangeListeners();
    int getNumChangeListeners() const noexcept { return registeredChangeListeners.size(); }

private:
    static BusesProperties makeBuses();
    void cacheParameterPointers();

    // juce::Timer: runs while a change listener is registered, for requests made off the
    // message thread.
    void timerCallback() override;
    void deliverPendingBroadcast();
    void changeListenersChanged();

    // Declaration order is construction order; see the constructor.
    juce::AudioProcessorValueTreeState parameters;
    RawParameterArray rawParameterValues {};

    std::atomic<bool> changeBroadcastPending { false };
    std::atomic<int> presetRevision { 0 };
    std::atomic<int> featureRevision { 0 };
    std::atomic<bool> v3Enabled { false };
    std::atomic<float> v3Amount { 1.0f };
    std::atomic<bool> uiShortcutsEnabled { true };
    juce::Array<juce::ChangeListener*> registeredChangeListeners; // message thread only
    std::atomic<bool> hasChangeListeners { false };               // its reading for other threads

    // Before the reporter and the slots, which ask it.
    MessageThreadCheck messageThread;

    // Before the slots, which report to it. Only the LV2 reports parameter changes too: its hosts
    // may ignore the parameter events that JUCE's LV2 client sends.
    HostChangeReporter hostChangeReporter { *this, messageThread, wrapperType == wrapperType_LV2 };
    std::unique_ptr<PresetManager> presetManager;
    std::unique_ptr<AbStateSlots> stateSlots;
    VeltraneEngine engine { rawParameterValues, v3Enabled, v3Amount };
    std::unique_ptr<CoeffBuilderThread> coeffBuilderThread; // started last, stopped first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvVeltraneAudioProcessor)
};
