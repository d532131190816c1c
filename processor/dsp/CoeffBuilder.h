#pragma once

#include "processor/dsp/CoeffBundle.h"
#include "processor/dsp/RealtimeWakeEvent.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstdint>

// True when a coefficient input moved: one NaN side counts as a change, two NaNs do not.
bool coefficientChanged (float lastValue, float newValue, float tolerance) noexcept;

// The request and hand-over between the audio thread and the coefficient builder thread.
//
// The audio thread posts a CoeffRequest (a short spin-locked copy, then an atomic flag) and, at
// the start of each sub-block, takes the latest published bundle with one atomic exchange. The
// builder thread sleeps until a request comes: once per block at most, the audio thread wakes
// it, and only for a request posted while the builder was asleep (a semaphore post: no mutex, no
// allocation, never blocks). A block with no such request makes no system call.
// Bundles travel as raw pointers through a single-slot exchange, so the audio thread never
// waits and never frees one: a bundle it replaces goes onto a lock-free retire list that the
// builder thread empties each time it wakes. A bundle published over one not yet taken is
// freed by the builder itself, so only the latest one is ever installed.
// Where nothing real-time is at stake (prepare, and a host's offline render) the engine designs
// its bundles itself and only records the request here, so that later requests compare with it.
class CoeffBuilder
{
public:
    CoeffBuilder() = default;
    ~CoeffBuilder(); // frees whatever is still pending or retired; the thread must be stopped

    //==============================================================================
    // Audio thread
    // The audio side numbers its requests in the order it makes them; every bundle carries the
    // number of the request it was designed from, so a bundle that an earlier request asked for
    // can be told from the current one.

    // True when any value differs from the last request (rate by 1e-6, amounts by 0.001).
    bool differsFromLastRequest (const CoeffRequest& request) const noexcept;

    // Makes `request` the last request, under a new number, without posting it: for a request
    // the audio side designs itself (prepare, and every request while the host renders
    // offline). Returns its number.
    std::uint64_t recordRequest (const CoeffRequest& request) noexcept;

    // In real time: when the request differs from the last one, records it and posts it.
    // Returns true when a request was posted.
    bool requestCoefficientsIfChanged (const CoeffRequest& request) noexcept;

    // Stores the request, under the number of the last recorded one, and raises the dirty flag;
    // no system call (the wake-up, if one is needed, comes from wakeBuilderForPostedRequest).
    // Never blocks: when the builder holds the request lock at that instant, the post is
    // retried at the next call of requestCoefficientsIfChanged.
    void postCoefficientRequest (const CoeffRequest& request) noexcept;

    // Called once at the end of every block: when a request posted since the builder last
    // looked is waiting and the builder is asleep, wakes it with one semaphore post, unless the
    // last such call was less than minimumWakeInterval ago (then a later block makes it).
    // Returns true when it made the call. Never blocks, takes no lock.
    bool wakeBuilderForPostedRequest() noexcept;

    // While parameters move in small blocks, or faster than real time, designs follow one
    // another no closer than this: a wake-up is a system call on the audio thread. In real time
    // with blocks of 2 ms or more, every block's request is designed at once.
    static constexpr std::chrono::microseconds minimumWakeInterval { 2000 };

    // The last request made, posted or recorded, and its number.
    const CoeffRequest& getLastPostedRequest() const noexcept { return lastPostedRequest; }
    std::uint64_t getLastRequestNumber() const noexcept { return lastRequestNumber; }

    // Takes the latest published bundle, or null. The caller owns it and must hand it back
    // through retireBundle once it is no longer installed.
    CoeffBundle* takePendingBundle() noexcept;

    // Queues a bundle to be freed off the audio thread. Lock-free.
    void retireBundle (CoeffBundle* bundle) noexcept;

    //==============================================================================
    // Builder thread
    // Sleeps until the audio thread wakes it for a request, wakeBuilder is called or the
    // time-out (on a monotonic clock) passes; returns at once when a request is already
    // waiting. Returns true when it was woken by a signal.
    bool sleepUntilRequest (int timeoutMilliseconds) noexcept;
    bool takeDirtyFlag() noexcept { return coefficientsDirty.exchange (false, std::memory_order_acq_rel); }
    void buildCoeffBundle();
    void freeRetiredBundles() noexcept;

    // Wakes the builder thread whether it sleeps or not (stopping the thread uses it to make
    // the thread see its exit flag). A system call: never on the audio thread.
    void wakeBuilder() noexcept
    {
        wakeSignals.fetch_add (1, std::memory_order_relaxed);
        coeffRequestEvent.signal();
    }

    //==============================================================================
    // Counters for tests and diagnostics (any thread).
    int getPostedRequestCount() const noexcept { return postedRequests.load(); }
    int getPublishedBundleCount() const noexcept { return publishedBundles.load(); }
    int getWakeSignalCount() const noexcept { return wakeSignals.load(); }       // wake-up calls made
    int getBuilderWakeUpCount() const noexcept { return builderWakeUps.load(); } // sleeps that ended
    int getTimedOutWakeUpCount() const noexcept { return timedOutWakeUps.load(); } // ... by the time-out
    bool isBuilderAsleep() const noexcept { return builderAsleep.load(); }
    // Bundles handed to retireBundle and not yet freed.
    int getRetiredBundlesAwaitingFree() const noexcept
    {
        const int freed = freedCount.load(); // first: a bundle is counted as retired before it can be freed
        return retiredCount.load() - freed;
    }

private:
    CoeffRequest coeffRequest {};                                   // guarded by coeffRequestLock
    std::uint64_t coeffRequestNumber = 0;                           // guarded by coeffRequestLock
    juce::SpinLock coeffRequestLock;
    CoeffRequest lastPostedRequest = CoeffRequest::unposted();      // audio thread only
    std::uint64_t lastRequestNumber = 0;                            // audio thread only
    bool postRetryPending = false;                                  // audio thread only
    bool postedSinceWakeCheck = false;                              // audio thread only
    std::chrono::steady_clock::time_point lastWakeCall {};          // audio thread only
    std::atomic<bool> coefficientsDirty { false };
    std::atomic<bool> builderAsleep { false }; // set by the builder, cleared by whoever wakes it
    RealtimeWakeEvent coeffRequestEvent;
    std::atomic<CoeffBundle*> pendingCoeffBundle { nullptr };
    std::atomic<CoeffBundle*> retiredBundles { nullptr };

    std::atomic<int> postedRequests { 0 };
    std::atomic<int> publishedBundles { 0 };
    std::atomic<int> wakeSignals { 0 };
    std::atomic<int> builderWakeUps { 0 };
    std::atomic<int> timedOutWakeUps { 0 };
    std::atomic<int> retiredCount { 0 };
    std::atomic<int> freedCount { 0 };

    JUCE_DECLARE_NON_COPYABLE (CoeffBuilder)
};

// The background thread that designs coefficient bundles on request. It sleeps until the audio
// thread wakes it for a request, or for at most idleWakeMilliseconds: an idle instance's builder
// wakes about once a second, and each wake also frees the bundles retired since the last one.
class CoeffBuilderThread : public juce::Thread
{
public:
    explicit CoeffBuilderThread (CoeffBuilder& owner);
    ~CoeffBuilderThread() override;

    void run() override;

    // Sets the exit flag, wakes the thread and waits up to 1500 ms for it to finish.
    void stop();

    static constexpr int idleWakeMilliseconds = 1000;

private:
    CoeffBuilder* builder;

    JUCE_DECLARE_NON_COPYABLE (CoeffBuilderThread)
};
