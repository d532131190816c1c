#pragma once

#include <juce_core/juce_core.h>

// An auto-reset wake-up signal whose signal() is safe on the audio thread: it takes no mutex
// (a semaphore post), unlike juce::WaitableEvent::signal. One waiting thread.
class RealtimeWakeEvent
{
public:
    RealtimeWakeEvent();
    ~RealtimeWakeEvent();

    // Wakes the waiting thread, or lets its next wait return at once. Never blocks.
    void signal() noexcept;

    // Waits until signalled or until the timeout, measured on a monotonic clock; returns true
    // when signalled. Signals that arrived while nobody waited are merged into one.
    bool wait (int timeoutMilliseconds) noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (RealtimeWakeEvent)
};
