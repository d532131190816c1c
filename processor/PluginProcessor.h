#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/Parameters.h"
#include "processor/PresetManager.h"
#include "processor/dsp/VeltraneEngine.h"

#include <array>
#include <atomic>

class MorvVeltraneAudioProcessor : public juce::AudioProcessor,
                                   public juce::ChangeBroadcaster,
                                   public juce::AudioProcessorValueTreeState::Listener,
                                   public juce::AsyncUpdater
{
public:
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
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // juce::AudioProcessorValueTreeState::Listener
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // juce::AsyncUpdater
    void handleAsyncUpdate() override;

    //==============================================================================
    // Parameters
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void cacheParameterPointers();

    //==============================================================================
    // Instance settings and notifiers (any thread)
    void setUiShortcutsEnabled (bool enabled) noexcept { uiShortcutsEnabled.store (enabled); }
    bool getUiShortcutsEnabled() const noexcept { return uiShortcutsEnabled.load(); }
    void setV3Enabled (bool on);
    void setV3Amount (float x) noexcept;

    // Change listeners are counted so that a broadcast with nobody listening is dropped.
    void addChangeListener (juce::ChangeListener* listener);
    void removeChangeListener (juce::ChangeListener* listener);
    void removeAllChangeListeners();
    int getNumChangeListeners() const noexcept { return registeredChangeListeners.size(); }

    void requestChangeBroadcast();
    void bumpPresetRevision();
    void bumpFeatureRevision();

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;

    std::atomic<bool> changeBroadcastPending { false };
    std::atomic<int> presetRevision { 0 };
    std::atomic<int> featureRevision { 0 };
    std::atomic<bool> v3Enabled { false };
    std::atomic<float> v3Amount { 1.0f };
    std::atomic<bool> uiShortcutsEnabled { true };

    std::array<std::atomic<float>*, kNumParams> rawParameterValues {};

    // Preset store on disk; the editor takes a plain pointer to it.
    std::unique_ptr<PresetManager> presetManager;

    //==============================================================================
    // DSP engine (processor/dsp/, processor/ProcessorEngine.cpp)
    using CoeffBundle = ::CoeffBundle;
    using CoeffRequest = ::CoeffRequest;
    using CoeffBuilderThread = ::CoeffBuilderThread;

    void prepareEngine (double sampleRate, int maximumExpectedSamplesPerBlock);
    VeltraneEngine& getEngine() noexcept { return engine; }
    float getMeterLevelDb (int channel) const noexcept { return engine.getMeterLevelDb (channel); }
    int getMeterUpdateCounter() const noexcept { return engine.getMeterUpdateCounter(); }

    VeltraneEngine engine { rawParameterValues, v3Enabled, v3Amount };
    std::unique_ptr<CoeffBuilderThread> coeffBuilderThread; // started last, stopped first

    //==============================================================================
    // Output stage and auto gain readers (processor/ProcessorOutput.cpp)
    juce::String getAutoGainDebugText() const;

private:
    juce::Array<juce::ChangeListener*> registeredChangeListeners; // message thread only

    static BusesProperties makeBuses();

    void startCoeffBuilderThread();
    void stopCoeffBuilderThread();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvVeltraneAudioProcessor)
};
