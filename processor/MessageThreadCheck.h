#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

// Tells whether the calling thread is the message thread, on any thread, the audio thread
// included: one atomic load and a comparison with the caller's thread id (pthread_self on
// Linux), no lock, no system call. JUCE's own answer (MessageManager::existsAndIsCurrentThread)
// locks a mutex, so it is asked only when the ids match: a thread id is reused for a new thread
// once its thread has ended, so a match alone does not prove that the caller is the message
// thread. The audio thread never matches while the message thread lives, and so never locks.
//
// The id is learnt on the message thread: at construction when that runs there, otherwise by an
// asynchronous update posted at construction, and again at every noteIfMessageThread made there.
// The owner calls that from the places that run on the message thread (its asynchronous updates
// and timers, its change listeners' registration), so that the id follows a message thread that
// moves: JUCE's LV2 client on Linux runs a thread of its own as the message thread while no
// window is open, and makes the host's UI thread the message thread while one is. Until the id
// is learnt no thread counts as the message thread; after a move, the old message thread counts
// until the new one notes itself.
class MessageThreadCheck : private juce::AsyncUpdater
{
public:
    MessageThreadCheck();
    ~MessageThreadCheck() override;

    // Any thread. No lock, no system call and no allocation unless the caller's id is the
    // recorded one; then JUCE confirms it, which locks.
    bool isMessageThread() const noexcept;

    // Records the calling thread when it is the message thread. Asks JUCE, which locks: never on
    // the audio thread.
    void noteIfMessageThread();

private:
    void handleAsyncUpdate() override;

    std::atomic<juce::Thread::ThreadID> messageThread { nullptr };

    JUCE_DECLARE_NON_COPYABLE (MessageThreadCheck)
};
