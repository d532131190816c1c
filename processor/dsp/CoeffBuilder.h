#pragma once

#include "processor/dsp/CoeffBundle.h"
#include "processor/dsp/RealtimeWakeEvent.h"

#include <juce_core/juce_core.h>

#include <atomic>

// True when a coefficient input moved: one NaN side counts as a change, two NaNs do not.
bool coefficientChanged (float lastValue, float newValue, float tolerance) noexcept;

// The request and hand-over between the audio thread and the coefficient builder thread.
//
// The audio thread posts a CoeffRequest (a short spin-locked copy, then an atomic flag) and, at
// the start of each sub-block, takes the latest published bundle with one atomic exchange. The
// audio thread never wakes the builder: waking a sleeping thread is a system call. The builder
// thread looks at the flag on its own, every couple of milliseconds (see CoeffBuilderThread). Bundles travel as raw pointers through a single-slot exchange, so the audio
// thread never waits and never frees one: a bundle it replaces goes onto a lock-free retire
// list that the builder thread empties. A bundle published over one not yet taken is freed by
// the builder itself, so only the latest one is ever installed.
class CoeffBuilder
{
public:
    CoeffBuilder() = default;
    ~CoeffBuilder(); // frees whatever is still pending or retired; the thread must be stopped

    //==============================================================================
    // Audio thread
    // Posts when any value differs from the last posted one (rate by 1e-6, amounts by 0.001).
    // Returns true when a request was posted.
    bool requestCoefficientsIfChanged (const CoeffRequest& request) noexcept;

    // Stores the request and raises the dirty flag; no system call. Never blocks: when the
    // builder holds the request lock at that instant, the post is retried at the next call of
    // requestCoefficientsIfChanged.
    void postCoefficientRequest (const CoeffRequest& request) noexcept;

    // Sets the last-posted copy (prepare does this before its unconditional first post).
    void setLastPostedRequest (const CoeffRequest& request) noexcept { lastPostedRequest = request; }
    const CoeffRequest& getLastPostedRequest() const noexcept { return lastPostedRequest; }

    // Takes the latest published bundle, or null. The caller owns it and must hand it back
    // through retireBundle once it is no longer installed.
    CoeffBundle* takePendingBundle() noexcept;

    // Queues a bundle to be freed off the audio thread. Lock-free.
    void retireBundle (CoeffBundle* bundle) noexcept;

    //==============================================================================
    // Builder thread
    bool waitForRequest (int timeoutMilliseconds) noexcept { return coeffRequestEvent.wait (timeoutMilliseconds); }
    bool takeDirtyFlag() noexcept { return coefficientsDirty.exchange (false, std::memory_order_acq_rel); }
    void buildCoeffBundle();
    void freeRetiredBundles() noexcept;

    // Wakes the builder thread at once (a system call: never on the audio thread). Prepare
    // uses it after its first post, and stopping the thread to make it see the exit flag.
    void wakeBuilder() noexcept
    {
        wakeSignals.fetch_add (1, std::memory_order_relaxed);
        coeffRequestEvent.signal();
    }

    //==============================================================================
    // Counters for tests and diagnostics (any thread).
    int getPostedRequestCount() const noexcept { return postedRequests.load(); }
    int getPublishedBundleCount() const noexcept { return publishedBundles.load(); }
    int getWakeSignalCount() const noexcept { return wakeSignals.load(); }

private:
    CoeffRequest coeffRequest {};                                   // guarded by coeffRequestLock
    juce::SpinLock coeffRequestLock;
    CoeffRequest lastPostedRequest = CoeffRequest::unposted();      // audio thread only
    bool postRetryPending = false;                                  // audio thread only
    std::atomic<bool> coefficientsDirty { false };
    RealtimeWakeEvent coeffRequestEvent;
    std::atomic<CoeffBundle*> pendingCoeffBundle { nullptr };
    std::atomic<CoeffBundle*> retiredBundles { nullptr };

    std::atomic<int> postedRequests { 0 };
    std::atomic<int> publishedBundles { 0 };
    std::atomic<int> wakeSignals { 0 };

    JUCE_DECLARE_NON_COPYABLE (CoeffBuilder)
};

// The background thread that designs coefficient bundles on request. The audio thread does not
// signal it, so it checks for a request every activePollMilliseconds while requests keep coming
// and every idlePollMilliseconds once none came for idleAfterMilliseconds: a request is picked
// up within 2 ms while a knob moves and within 10 ms after a quiet spell, and an idle instance
// wakes 100 times a second. Each wake also frees retired bundles.
class CoeffBuilderThread : public juce::Thread
{
public:
    explicit CoeffBuilderThread (CoeffBuilder& owner);
    ~CoeffBuilderThread() override;

    void run() override;

    // Sets the exit flag, wakes the thread and waits up to 1500 ms for it to finish.
    void stop();

    static constexpr int activePollMilliseconds = 2;
    static constexpr int idlePollMilliseconds = 10;
    static constexpr int idleAfterMilliseconds = 500;

private:
    CoeffBuilder* builder;

    JUCE_DECLARE_NON_COPYABLE (CoeffBuilderThread)
};
