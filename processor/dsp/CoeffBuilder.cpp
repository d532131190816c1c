#include "processor/dsp/CoeffBuilder.h"

#include "processor/dsp/CoeffBundleDesign.h"

#include <cmath>

bool coefficientChanged (float lastValue, float newValue, float tolerance) noexcept
{
    const bool lastNaN = std::isnan (lastValue);
    const bool newNaN = std::isnan (newValue);
    if (lastNaN && newNaN)
        return false;
    if (lastNaN != newNaN)
        return true;
    return std::abs (lastValue - newValue) > tolerance;
}

CoeffBuilder::~CoeffBuilder()
{
    delete pendingCoeffBundle.exchange (nullptr);
    freeRetiredBundles();
}

bool CoeffBuilder::differsFromLastRequest (const CoeffRequest& r) const noexcept
{
    const auto& last = lastPostedRequest;
    return coefficientChanged (last.sampleRate, r.sampleRate, 1.0e-6f)
           || coefficientChanged (last.tapeDrive, r.tapeDrive, 0.001f)
           || coefficientChanged (last.tapeAmount, r.tapeAmount, 0.001f)
           || coefficientChanged (last.tubeAmount, r.tubeAmount, 0.001f)
           || coefficientChanged (last.punchAmount, r.punchAmount, 0.001f)
           || coefficientChanged (last.warmthAmount, r.warmthAmount, 0.001f);
}

std::uint64_t CoeffBuilder::recordRequest (const CoeffRequest& r) noexcept
{
    lastPostedRequest = r;
    return ++lastRequestNumber;
}

bool CoeffBuilder::requestCoefficientsIfChanged (const CoeffRequest& r) noexcept
{
    if (! postRetryPending && ! differsFromLastRequest (r))
        return false;

    recordRequest (r);
    postCoefficientRequest (r);
    return true;
}

void CoeffBuilder::postCoefficientRequest (const CoeffRequest& r) noexcept
{
    // One try and up to twenty more, as juce::SpinLock::enter does before it starts yielding;
    // the audio thread never goes on to wait.
    bool locked = false;
    for (int attempt = 0; attempt < 21 && ! locked; ++attempt)
        locked = coeffRequestLock.tryEnter();

    if (! locked)
    {
        postRetryPending = true;
        return;
    }

    coeffRequest = r;
    coeffRequestNumber = lastRequestNumber;
    coeffRequestLock.exit();
    postRetryPending = false;
    postedSinceWakeCheck = true;

    // Sequentially consistent, as the builder's side in sleepUntilRequest: see there.
    coefficientsDirty.store (true, std::memory_order_seq_cst);
    postedRequests.fetch_add (1, std::memory_order_relaxed);
}

bool CoeffBuilder::wakeBuilderForPostedRequest() noexcept
{
    if (! postedSinceWakeCheck)
        return false;

    // A builder that is awake finds the dirty flag itself (see sleepUntilRequest).
    if (! builderAsleep.load (std::memory_order_seq_cst))
    {
        postedSinceWakeCheck = false;
        return false;
    }

    // Asleep, but woken less than minimumWakeInterval ago: the request waits for the end of a
    // later block. The clock is read only here, in blocks that have a request for a sleeping
    // builder.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastWakeCall < minimumWakeInterval)
        return false;

    // Only the side that clears the flag signals, so a sleeping builder gets one post however
    // many requests arrive before it runs.
    postedSinceWakeCheck = false;
    if (! builderAsleep.exchange (false, std::memory_order_seq_cst))
        return false;

    lastWakeCall = now;
    wakeSignals.fetch_add (1, std::memory_order_relaxed);
    coeffRequestEvent.signal();
    return true;
}

CoeffBundle* CoeffBuilder::takePendingBundle() noexcept
{
    if (pendingCoeffBundle.load (std::memory_order_relaxed) == nullptr)
        return nullptr;
    return pendingCoeffBundle.exchange (nullptr, std::memory_order_acq_rel);
}

void CoeffBuilder::retireBundle (CoeffBundle* bundle) noexcept
{
    if (bundle == nullptr)
        return;
    retiredCount.fetch_add (1, std::memory_order_relaxed); // counted before the builder can see it
    auto* head = retiredBundles.load (std::memory_order_relaxed);
    do
        bundle->nextRetired = head;
    while (! retiredBundles.compare_exchange_weak (head, bundle, std::memory_order_release, std::memory_order_relaxed));
}

void CoeffBuilder::freeRetiredBundles() noexcept
{
    auto* bundle = retiredBundles.exchange (nullptr, std::memory_order_acquire);
    while (bundle != nullptr)
    {
        auto* next = bundle->nextRetired;
        delete bundle;
        freedCount.fetch_add (1, std::memory_order_relaxed);
        bundle = next;
    }
}

bool CoeffBuilder::sleepUntilRequest (int timeoutMilliseconds) noexcept
{
    // The flag goes up before the dirty flag is read, and a post raises the dirty flag before it
    // reads this one (all four sequentially consistent): so either this sees the request, or the
    // audio thread sees the builder asleep and posts the semaphore, which the wait below then
    // takes even if the post came first. No wake-up is lost between the check and the wait.
    builderAsleep.store (true, std::memory_order_seq_cst);
    if (coefficientsDirty.load (std::memory_order_seq_cst) && builderAsleep.exchange (false, std::memory_order_seq_cst))
        return true; // a request is already waiting: no need to sleep

    const bool signalled = coeffRequestEvent.wait (timeoutMilliseconds);
    builderAsleep.store (false, std::memory_order_seq_cst);

    builderWakeUps.fetch_add (1, std::memory_order_relaxed);
    if (! signalled)
        timedOutWakeUps.fetch_add (1, std::memory_order_relaxed);
    return signalled;
}

void CoeffBuilder::buildCoeffBundle()
{
    CoeffRequest request;
    std::uint64_t requestNumber = 0;
    {
        const juce::SpinLock::ScopedLockType lock (coeffRequestLock);
        request = coeffRequest;
        requestNumber = coeffRequestNumber;
    }

    auto bundle = designCoeffBundle (request, requestNumber);
    if (bundle == nullptr)
        return;

    // Latest wins: a bundle that was published before and never taken is freed here.
    delete pendingCoeffBundle.exchange (bundle.release(), std::memory_order_acq_rel);
    publishedBundles.fetch_add (1, std::memory_order_release);
}

//==============================================================================
CoeffBuilderThread::CoeffBuilderThread (CoeffBuilder& owner)
    : juce::Thread ("VeltraneCoeffBuilder"), builder (&owner)
{
}

CoeffBuilderThread::~CoeffBuilderThread()
{
    stop();
}

void CoeffBuilderThread::run()
{
    while (! threadShouldExit())
    {
        builder->freeRetiredBundles();
        if (builder->takeDirtyFlag())
            builder->buildCoeffBundle();
        else
            builder->sleepUntilRequest (idleWakeMilliseconds);
    }
}

void CoeffBuilderThread::stop()
{
    signalThreadShouldExit();
    builder->wakeBuilder();
    stopThread (1500);
}
