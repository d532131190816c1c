#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Tells the host that the state it saves has changed, so that it marks its session modified.
// JUCE's wrappers turn the report (updateHostDisplay with nonParameterStateChanged) into the
// VST3 host's dirty flag and into a state:StateChanged event on the LV2 output port.
//
// Reports are made on the message thread, one per message-loop turn however many changes the
// turn brought. Nothing that the thread restoring the host's state changes is reported: the
// host knows what it restored.
//
// Parameter changes are the host's own business in most formats: it hears them as they happen.
// Hosts of the LV2 may ignore the parameter events JUCE's client writes (the session then stays
// unmarked), so with `reportParameterChanges` a parameter change is reported like any other
// change, unless it came from the host. JUCE's LV2 client applies the host's parameter events
// (automation, the host's own controls) inside its run call, on the host's audio thread; the
// plug-in's own changes (its window, preset loads, A/B switches) are made on the message thread.
// So a parameter change counts when it is made on the message thread; one made on any other
// thread is dropped at once, without a lock.
class HostChangeReporter : private juce::AsyncUpdater,
                           private juce::AudioProcessorListener
{
public:
    HostChangeReporter (juce::AudioProcessor& processorToReportFor, bool reportParameterChanges);
    ~HostChangeReporter() override;

    // A change to the saved state other than a parameter's value. Any thread; the report follows
    // on the message thread.
    void stateChanged();

    // Marks the calling thread as restoring the host's state while it lives.
    class ScopedRestore
    {
    public:
        explicit ScopedRestore (HostChangeReporter& reporterToMute);
        ~ScopedRestore();

    private:
        HostChangeReporter& reporter;
        const juce::Thread::ThreadID previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedRestore)
    };

private:
    bool isRestoringOnThisThread() const noexcept;

    void handleAsyncUpdate() override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    const bool reportsParameterChanges;
    std::atomic<juce::Thread::ThreadID> restoringThread { nullptr };

    JUCE_DECLARE_NON_COPYABLE (HostChangeReporter)
};
