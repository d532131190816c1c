#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/Parameters.h"
#include "processor/PresetManager.h"
#include "processor/StateSlot.h"
#include "processor/dsp/VeltraneEngine.h"

#include <array>
#include <atomic>
#include <unordered_map>
#include <vector>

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
    // A/B slots, dirty tracking, host state chunk and slot exchange
    // (ProcessorSlots.cpp, DirtyTracking.cpp, ProcessorStateChunk.cpp, StateMigration.cpp,
    // SlotExchange.cpp)
    void switchToStateA();
    void switchToStateB();
    void captureLiveState (juce::MemoryBlock& dest);
    bool applySlotBlob (const juce::MemoryBlock& blob);
    void normaliseStateBlob (juce::MemoryBlock& blob);
    void seedInactiveSlot();
    juce::String getDefaultPresetId() const;

    void captureBaseline (int slot);
    void ensureBaseline (int slot);
    void recomputeDirtyMask (int slot);
    void setActivePresetId (const juce::String& id);
    void suppressDirtyTracking (int ms);
    bool isDirtyTrackingSuppressed() const noexcept;
    void endDirtyTrackingSuppression() noexcept;
    static float quantiseNormalisedValue (const juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float x);
    static juce::String formatTrackedValue (const juce::String& id, double v);
    static bool valuesMatchAsText (const juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float a, float b);

    static juce::String formatBaselineText (const std::array<float, kNumTrackedParams>& values);
    static bool parseBaselineText (const juce::String& text, std::array<float, kNumTrackedParams>& values);
    static void migrateStateTree (juce::ValueTree& tree);
    static void migrateFilterOffSentinels (juce::ValueTree node);

    bool copySlot (int from, int to);
    bool resetSlotToDefault (int slot);
    bool getSlotStateBlob (int slot, juce::MemoryBlock& out);
    bool loadSlotState (int slot, const juce::MemoryBlock& blob);
    void setSlotMeta (int slot, const juce::String& id, bool dirty, bool valid, const std::vector<float>& values);
    bool isValidStateBlob (const juce::MemoryBlock& blob) const;
    void getSlotBaseline (int slot, std::vector<float>& out) const;
    juce::String getSlotPresetId (int slot) const;
    bool isSlotDirty (int slot) const noexcept;
    bool isSlotBaselineValid (int slot) const noexcept;

    StateSlot slots[2];                       // slot A at 0, slot B at 1
    std::atomic<bool> isStateA { true };      // slot A is live
    juce::SpinLock stateLock;                 // guards the two stateBlob fields only
    std::atomic<bool> inactiveSlotSeeded { false };
    juce::StringArray trackedParameterIds;
    std::unordered_map<juce::String, int> trackedParameterIndex;
    std::atomic<juce::uint32> stateSuppressUntilMs { 0 };

private:
    void initialiseSlotsAndTracking();
    void releaseSlotsAndTracking();
    void switchToSlot (int entering);
    bool applyParsedStateTree (juce::ValueTree incoming);
    void restoreStateChunk (const juce::XmlElement& root);
    bool captureLiveStateInto (juce::MemoryBlock& dest);
    juce::RangedAudioParameter* getTrackedParameter (int index) const noexcept;
    int computeDirtyMask (int slot) const;
    static int clampSlotIndex (int slot) noexcept { return slot < 0 ? 0 : (slot > 1 ? 1 : slot); }
    int liveSlotIndex() const noexcept { return isStateA.load() ? 0 : 1; }

    std::array<juce::RangedAudioParameter*, kNumTrackedParams> trackedParameters {};
    // End of A/B slots block
    //==============================================================================

public:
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
