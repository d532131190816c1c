#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

// Tells whether the calling thread is the message thread, on any thread, the audio thread
// included: one atomic load and a comparison with the caller's thread id (pthread_self on
// Linux), no lock, no system call, whenever the caller's id is not the recorded one.
//
// A match alone proves nothing: a thread id is reused for a new thread once its thread has
// ended, and a recorded message thread can end. JUCE's LV2 client ends its own message thread
// when a window opens (below), and a thread the host starts after that, its audio thread
// included, may get the ended thread's id. So on a match JUCE confirms the answer
// (MessageManager::existsAndIsCurrentThread), which locks a mutex. When JUCE says no, the record
// is stale (its thread has ended, or is no longer the message thread), so it is dropped: the next
// calls from that thread cost no lock again, and until the message thread notes itself anew no
// thread counts as the message thread. A thread that takes over an ended message thread's id thus
// locks once.
//
// The id is learnt on the message thread: at construction when that runs there, otherwise by an
// asynchronous update posted at construction, and again at every noteIfMessageThread made there.
// The owner calls that from the places that run on the message thread (its asynchronous updates
// and timers, its change listeners' registration), so that the id follows a message thread that
// moves: JUCE's LV2 client on Linux runs a thread of its own as the message thread while no
// window is open, and makes the host's UI thread the message thread while one is. Until the id
// is learnt no thread counts as the message thread, nor after a move until the new message thread
// notes itself.
class MessageThreadCheck : private juce::AsyncUpdater
{
public:
    MessageThreadCheck();
    ~MessageThreadCheck() override;

    // Any thread. No lock, no system call and no allocation unless the caller's id is the
    // recorded one; then JUCE confirms it, which locks, and a record it does not confirm is
    // dropped.
    bool isMessageThread() const noexcept;

    // Records the calling thread when it is the message thread. Asks JUCE, which locks: never on
    // the audio thread.
    void noteIfMessageThread();

private:
    void handleAsyncUpdate() override;

    // Mutable: isMessageThread drops a record that has turned out stale.
    mutable std::atomic<juce::Thread::ThreadID> messageThread { nullptr };

    JUCE_DECLARE_NON_COPYABLE (MessageThreadCheck)
};
