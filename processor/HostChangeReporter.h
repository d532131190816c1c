#pragma once

#include "processor/MessageThreadCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// Tells the host that the state it saves has changed, so that it marks its session modified.
// JUCE's wrappers turn the report (updateHostDisplay with nonParameterStateChanged) into the
// VST3 host's dirty flag and into a state:StateChanged event on the LV2 output port.
//
// Reports are made on the message thread, one per message-loop turn however many changes the
// turn brought. Nothing that a thread restoring the host's state changes is reported: the host
// knows what it restored.
//
// Parameter changes are the host's own business in most formats: it hears them as they happen.
// Hosts of the LV2 may ignore the parameter events JUCE's client writes (the session then stays
// unmarked), so with `reportParameterChanges` a parameter change is reported like any other
// change, unless it came from the host. JUCE's LV2 client applies the host's parameter events
// (automation, the host's own controls) inside its run call, on the host's audio thread; the
// plug-in's own changes (its window, preset loads, A/B switches) are made on the message thread.
// So a parameter change counts when it is made on the message thread, as `messageThread` tells;
// one made on any other thread is dropped at once, after one atomic load: no lock, no system
// call.
class HostChangeReporter : private juce::AsyncUpdater,
                           private juce::AudioProcessorListener
{
public:
    // `messageThread` must outlive this object.
    HostChangeReporter (juce::AudioProcessor& processorToReportFor, MessageThreadCheck& messageThread,
                        bool reportParameterChanges);
    ~HostChangeReporter() override;

    // A change to the saved state other than a parameter's value. Any thread; the report follows
    // on the message thread.
    void stateChanged();

    // Marks the calling thread as restoring the host's state while it lives. Restores on several
    // threads at once each mute only their own thread, whatever order they end in; one nested
    // in another on the same thread leaves the mute to the outer one. Lock-free: the thread
    // claims one of a few slots with a compare-and-swap. A restore that finds every slot taken
    // (more than maxConcurrentRestores threads at once) is not muted: the host is then told of
    // a change it made, which at worst marks its session modified.
    class ScopedRestore
    {
    public:
        explicit ScopedRestore (HostChangeReporter& reporterToMute);
        ~ScopedRestore();

    private:
        HostChangeReporter& reporter;
        int claimedSlot = -1; // none: nested in a restore of this thread, or no slot was free

        JUCE_DECLARE_NON_COPYABLE (ScopedRestore)
    };

    static constexpr int maxConcurrentRestores = 8;

private:
    bool isRestoringOnThisThread() const noexcept;

    void handleAsyncUpdate() override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    MessageThreadCheck& messageThread;
    const bool reportsParameterChanges;

    // The threads restoring now, each in a slot of its own; empty slots hold null.
    std::array<std::atomic<juce::Thread::ThreadID>, maxConcurrentRestores> restoringThreads {};

    JUCE_DECLARE_NON_COPYABLE (HostChangeReporter)
};
