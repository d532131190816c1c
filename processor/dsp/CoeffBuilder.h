#pragma once

#include "processor/dsp/CoeffBundle.h"
#include "processor/dsp/RealtimeWakeEvent.h"

#include <juce_core/juce_core.h>

#include <atomic>

// True when a coefficient input moved: one NaN side counts as a change, two NaNs do not.
bool coefficientChanged (float lastValue, float newValue, float tolerance) noexcept;

// The request and hand-over between the audio thread and the coefficient builder thread.
//
// The audio thread posts a CoeffRequest (a short spin-locked copy, then a flag and a wake-up)
// and, at the start of each sub-block, takes the latest published bundle with one atomic
// exchange. Bundles travel as raw pointers through a single-slot exchange, so the audio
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

    // Stores the request, raises the dirty flag and wakes the builder. Never blocks: when the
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

    // Wakes the builder thread without a request (used when stopping it).
    void wakeBuilder() noexcept { coeffRequestEvent.signal(); }

    //==============================================================================
    // Counters for tests and diagnostics (any thread).
    int getPostedRequestCount() const noexcept { return postedRequests.load(); }
    int getPublishedBundleCount() const noexcept { return publishedBundles.load(); }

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

    JUCE_DECLARE_NON_COPYABLE (CoeffBuilder)
};

// The background thread that designs coefficient bundles on request. It wakes at least once a
// second to free retired bundles.
class CoeffBuilderThread : public juce::Thread
{
public:
    explicit CoeffBuilderThread (CoeffBuilder& owner);
    ~CoeffBuilderThread() override;

    void run() override;

    // Sets the exit flag, wakes the thread and waits up to 1500 ms for it to finish.
    void stop();

private:
    CoeffBuilder* builder;

    JUCE_DECLARE_NON_COPYABLE (CoeffBuilderThread)
};
