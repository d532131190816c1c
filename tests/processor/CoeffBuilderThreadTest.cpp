#include "EngineTestSupport.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using veltrane::test::prepareProcessor;
using veltrane::test::setParameterValue;

namespace
{
CoeffRequest makeRequest (float fs, float amount)
{
    return { fs, tapeDriveFromAmount (amount), amount, amount, amount, amount };
}
} // namespace

// The hand-over without a thread: the test plays the builder.
TEST (CoeffBuilder, LatestPublishedBundleWinsAndRequestsCoalesce)
{
    CoeffBuilder builder;

    // Two posts before the builder runs: one build, from the newer request.
    builder.postCoefficientRequest (makeRequest (48000.0f, 0.2f));
    builder.postCoefficientRequest (makeRequest (48000.0f, 0.7f));
    ASSERT_TRUE (builder.takeDirtyFlag());
    EXPECT_FALSE (builder.takeDirtyFlag());
    builder.buildCoeffBundle();

    // A second publish before the audio side takes the first replaces it.
    builder.postCoefficientRequest (makeRequest (48000.0f, 0.9f));
    ASSERT_TRUE (builder.takeDirtyFlag());
    builder.buildCoeffBundle();
    EXPECT_EQ (builder.getPublishedBundleCount(), 2);

    auto* taken = builder.takePendingBundle();
    ASSERT_NE (taken, nullptr);
    EXPECT_EQ (taken->designedFrom.tubeAmount, 0.9f);
    EXPECT_EQ (builder.takePendingBundle(), nullptr);

    builder.retireBundle (taken);
    builder.freeRetiredBundles();
}

TEST (CoeffBuilder, RequestIfChangedUsesTolerances)
{
    CoeffBuilder builder;
    const CoeffRequest base { 48000.0f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f };
    EXPECT_TRUE (builder.requestCoefficientsIfChanged (base)); // first: compared with NaNs
    EXPECT_FALSE (builder.requestCoefficientsIfChanged (base));

    // Each amount field alone: a step of 0.0009 is ignored, 0.0011 posts.
    for (int field = 1; field <= 5; ++field)
    {
        auto r = builder.getLastPostedRequest();
        (&r.sampleRate)[field] += 0.0009f;
        EXPECT_FALSE (builder.requestCoefficientsIfChanged (r)) << field;
        (&r.sampleRate)[field] += 0.002f;
        EXPECT_TRUE (builder.requestCoefficientsIfChanged (r)) << field;
    }
    auto r = builder.getLastPostedRequest();
    r.sampleRate = 44100.0f;
    EXPECT_TRUE (builder.requestCoefficientsIfChanged (r));
    EXPECT_EQ (builder.getPostedRequestCount(), 7);
    EXPECT_EQ (builder.getLastPostedRequest().sampleRate, 44100.0f);
}

TEST (CoeffBuilderThread, PrepareInstallsTheDesignAndABlockInstallsWhatTheBuilderPublishes)
{
    MorvVeltraneAudioProcessor p;
    ASSERT_NE (p.getCoeffBuilderThread(), nullptr);
    EXPECT_TRUE (p.getCoeffBuilderThread()->isThreadRunning());
    EXPECT_EQ (p.getCoeffBuilderThread()->getThreadName(), "VeltraneCoeffBuilder");

    // The filters hold the sets for the settings from the prepare on; the builder has nothing
    // to design.
    setParameterValue (p, ParamIDs::tapeMix, 40.0f);
    prepareProcessor (p, 48000.0, 256);
    auto& engine = p.getEngine();
    const auto* installed = engine.getInstalledBundle();
    ASSERT_NE (installed, nullptr);
    EXPECT_EQ (engine.getInstalledBundleCount(), 1);
    EXPECT_EQ (installed->designedFrom.tapeAmount, 0.4f);
    EXPECT_EQ (installed->designedFrom.sampleRate, 48000.0f);
    EXPECT_EQ (engine.tapeStage.presenceShelves[0].coefficients, installed->presenceShelf);
    EXPECT_EQ (engine.tubeStyle.tubePreFilters[1].coefficients, installed->tubePre);
    EXPECT_EQ (engine.warmthStyle.warmthPostFilters[0].coefficients, installed->warmthPost);

    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    juce::MidiBuffer midi;
    for (int i = 0; i < 20; ++i)
        p.processBlock (block, midi);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (engine.getCoeffBuilder().getPublishedBundleCount(), 0);
    EXPECT_EQ (engine.getInstalledBundle(), installed);

    // A move is designed by the builder and taken by the first sub-block after it published.
    setParameterValue (p, ParamIDs::tapeMix, 60.0f);
    for (int i = 0; i < 20; ++i)
        p.processBlock (block, midi);
    ASSERT_TRUE (veltrane::test::settleCoefficients (p));
    installed = engine.getInstalledBundle();
    EXPECT_FLOAT_EQ (installed->designedFrom.tapeAmount, 0.6f);
    EXPECT_EQ (engine.tapeStage.presenceShelves[1].coefficients, installed->presenceShelf);
    EXPECT_EQ (engine.tubeStyle.tubePreFilters[0].coefficients, installed->tubePre);
}

TEST (CoeffBuilderThread, LatestRequestWinsUnderABusyBuilder)
{
    CoeffBuilder builder;
    CoeffBuilderThread thread (builder);
    thread.startThread();

    // Many requests in quick succession while the test takes bundles as the audio side would:
    // whatever was built in between, the last request is the last bundle.
    CoeffBundle* installed = nullptr;
    auto take = [&]
    {
        if (auto* b = builder.takePendingBundle())
        {
            builder.retireBundle (installed);
            installed = b;
        }
    };
    for (int i = 1; i <= 200; ++i)
    {
        builder.requestCoefficientsIfChanged (makeRequest (48000.0f, (float) i / 200.0f));
        builder.wakeBuilderForPostedRequest(); // as the end of a block does
        if (i % 7 == 0)
            take();
    }

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    while ((installed == nullptr || installed->designedFrom.tubeAmount != 1.0f) && std::chrono::steady_clock::now() < end)
    {
        take();
        builder.wakeBuilderForPostedRequest(); // the blocks that follow
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    ASSERT_NE (installed, nullptr);
    EXPECT_EQ (installed->designedFrom.tubeAmount, 1.0f);
    EXPECT_LE (builder.getPublishedBundleCount(), 200);

    // Nothing newer follows.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (builder.takePendingBundle(), nullptr);

    thread.stop();
    builder.retireBundle (installed);
}

TEST (CoeffBuilderThread, BundleAskedForBeforeAPrepareIsNeverInstalled)
{
    // A bundle the builder publishes for a request made before a prepare, at another rate or at
    // the same one, is older than the design the prepare installed: the next block drops it.
    for (const double newRate : { 44100.0, 96000.0 })
    {
        MorvVeltraneAudioProcessor p;
        prepareProcessor (p, 96000.0, 128);
        setParameterValue (p, ParamIDs::neveMix, 80.0f);
        juce::AudioBuffer<float> block (2, 128);
        block.clear();
        juce::MidiBuffer midi;
        p.processBlock (block, midi); // asks for WARMTH at 80 as its ramp starts
        ASSERT_TRUE (veltrane::test::waitForPublishedBundles (p, 1)) << newRate;

        setParameterValue (p, ParamIDs::neveMix, 0.0f);
        prepareProcessor (p, newRate, 128);
        const auto* prepared = p.getEngine().getInstalledBundle();
        const int installedCount = p.getEngine().getInstalledBundleCount();
        for (int i = 0; i < 5; ++i)
            p.processBlock (block, midi);
        EXPECT_EQ (p.getEngine().getInstalledBundle(), prepared) << newRate;
        EXPECT_EQ (p.getEngine().getInstalledBundleCount(), installedCount) << newRate;
        EXPECT_EQ (prepared->sampleRate, newRate);
        EXPECT_EQ (prepared->designedFrom.warmthAmount, 0.0f);
    }
}

TEST (CoeffBuilderThread, DestroyingDuringABuildIsSafeAndQuick)
{
    for (int round = 0; round < 25; ++round)
    {
        auto p = std::make_unique<MorvVeltraneAudioProcessor>();
        prepareProcessor (*p, 48000.0, 64);
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        juce::MidiBuffer midi;

        // Keep the builder busy: every sub-block asks for new coefficients.
        setParameterValue (*p, ParamIDs::tapeMix, (float) (round % 2 == 0 ? 100 : 0));
        for (int i = 0; i < round % 5; ++i)
            p->processBlock (block, midi);

        const auto start = std::chrono::steady_clock::now();
        p.reset();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT (std::chrono::duration_cast<std::chrono::milliseconds> (took).count(), 1500);
    }
}

TEST (CoeffBuilderThread, AudioAndBuilderRunConcurrently)
{
    // An audio thread processing while parameters move, so that the builder designs and the
    // audio thread installs at the same time (a race here shows under ThreadSanitizer).
    MorvVeltraneAudioProcessor p;
    prepareProcessor (p, 48000.0, 32);
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 32);
        juce::MidiBuffer midi;
        int position = 0;
        while (! done.load())
        {
            veltrane::test::fillTestSignal (block, 48000.0, position);
            p.processBlock (block, midi);
            position += 32;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 32; ++i)
                    if (! std::isfinite (block.getSample (c, i)))
                        ADD_FAILURE() << "non-finite output";
        }
    });

    for (int i = 0; i < 40; ++i)
    {
        setParameterValue (p, ParamIDs::tapeMix, (float) ((i * 37) % 101));
        setParameterValue (p, ParamIDs::neveMix, (float) ((i * 53) % 101));
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    done.store (true);
    audio.join();
    EXPECT_GT (p.getEngine().getCoeffBuilder().getPublishedBundleCount(), 1);
}

TEST (CoeffBuilderThread, AudioThreadWakesTheBuilderAtMostOncePerBlock)
{
    // Waking a sleeping thread is a system call: a block makes at most one, and only when it
    // posted a request; settled blocks make none.
    MorvVeltraneAudioProcessor p;
    prepareProcessor (p, 48000.0, 256);
    ASSERT_TRUE (veltrane::test::settleCoefficients (p));
    auto& builder = p.getEngine().getCoeffBuilder();
    const int wakesBefore = builder.getWakeSignalCount();
    const int postsBefore = builder.getPostedRequestCount();
    const int bundlesBefore = builder.getPublishedBundleCount();

    // Blocks of one sub-block, and oversized blocks of four that post in every sub-block.
    juce::AudioBuffer<float> block (2, 256);
    juce::AudioBuffer<float> oversized (2, 4 * 256);
    juce::MidiBuffer midi;
    constexpr int blocks = 40;
    for (int i = 0; i < blocks; ++i)
    {
        setParameterValue (p, ParamIDs::tapeMix, (float) (20 + 2 * i));
        setParameterValue (p, ParamIDs::neveMix, (float) (70 - i));
        auto& b = i % 2 == 0 ? block : oversized;
        veltrane::test::fillTestSignal (b, 48000.0, i * 256);
        p.processBlock (b, midi);
        if (i % 4 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (3)); // let the builder fall asleep
    }
    const int posts = builder.getPostedRequestCount() - postsBefore;
    const int wakes = builder.getWakeSignalCount() - wakesBefore;
    EXPECT_GE (posts, 60) << "the oversized blocks post once per sub-block";
    EXPECT_GE (wakes, 1);
    EXPECT_LE (wakes, blocks);

    // Once the block-rate ramps have arrived (0.09 s), the last request is designed and
    // installed, and blocks that post nothing make no call.
    for (int i = 0; i < 30; ++i)
        p.processBlock (block, midi);
    ASSERT_TRUE (veltrane::test::settleCoefficients (p));
    EXPECT_GT (builder.getPublishedBundleCount(), bundlesBefore);
    EXPECT_EQ (p.getEngine().getInstalledBundle()->designedFrom.tapeAmount, builder.getLastPostedRequest().tapeAmount);
    const int wakesSettled = builder.getWakeSignalCount();
    const int postsSettled = builder.getPostedRequestCount();
    for (int i = 0; i < 50; ++i)
        p.processBlock (block, midi);
    EXPECT_EQ (builder.getPostedRequestCount(), postsSettled);
    EXPECT_EQ (builder.getWakeSignalCount(), wakesSettled);
}

TEST (CoeffBuilderThread, IdlePreparedInstanceWakesAboutOnceASecond)
{
    // A prepared instance with no audio running: the builder sleeps until its time-out. Counted,
    // not timed: a polling builder wakes hundreds of times in two seconds.
    MorvVeltraneAudioProcessor p;
    prepareProcessor (p, 48000.0, 512);
    ASSERT_TRUE (veltrane::test::settleCoefficients (p));
    const auto& builder = p.getEngine().getCoeffBuilder();

    const int wakeUpsBefore = builder.getBuilderWakeUpCount();
    const int timedOutBefore = builder.getTimedOutWakeUpCount();
    const int signalsBefore = builder.getWakeSignalCount();
    std::this_thread::sleep_for (std::chrono::seconds (2));
    const int wakeUps = builder.getBuilderWakeUpCount() - wakeUpsBefore;
    const int timedOut = builder.getTimedOutWakeUpCount() - timedOutBefore;
    EXPECT_LE (wakeUps, 3);

    // Idle wake-ups come from the time-out only: nothing signalled the builder. (The builder counts
    // a wake-up, then whether it timed out, and these two reads are not one: one wake-up may fall
    // between the two counts or the two reads.)
    EXPECT_EQ (builder.getWakeSignalCount(), signalsBefore);
    EXPECT_NEAR (timedOut, wakeUps, 1);
}

namespace
{
// Waits until the builder has published more than `published` bundles, making the end-of-block
// wake-up call meanwhile as the audio thread's blocks do; false after 3 s.
bool waitForPublish (CoeffBuilder& builder, int published)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    while (builder.getPublishedBundleCount() <= published)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        builder.wakeBuilderForPostedRequest();
        std::this_thread::sleep_for (std::chrono::microseconds (100));
    }
    return true;
}

bool waitUntilAsleep (const CoeffBuilder& builder)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    while (! builder.isBuilderAsleep())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
} // namespace

TEST (CoeffBuilderThread, RequestPostedWhileTheBuilderSleepsIsDesignedInOneWakeUp)
{
    CoeffBuilder builder;
    CoeffBuilderThread thread (builder);
    thread.startThread();

    // The test plays the audio thread: post, then the end-of-block wake-up call. Each time the
    // builder is asleep, is woken once, designs the request in that wake-up and sleeps again,
    // long before its time-out.
    for (int round = 0; round < 5; ++round)
    {
        ASSERT_TRUE (waitUntilAsleep (builder));
        std::this_thread::sleep_for (CoeffBuilder::minimumWakeInterval); // a quiet spell
        const int published = builder.getPublishedBundleCount();
        const int wakeUps = builder.getBuilderWakeUpCount();
        const int timedOut = builder.getTimedOutWakeUpCount();

        builder.postCoefficientRequest (makeRequest (48000.0f, 0.1f * (float) (round + 1)));
        EXPECT_TRUE (builder.wakeBuilderForPostedRequest());
        EXPECT_FALSE (builder.wakeBuilderForPostedRequest()) << "nothing new posted: no second call";

        ASSERT_TRUE (waitForPublish (builder, published));
        ASSERT_TRUE (waitUntilAsleep (builder));
        EXPECT_EQ (builder.getBuilderWakeUpCount() - wakeUps, 1);
        EXPECT_EQ (builder.getTimedOutWakeUpCount(), timedOut);
        EXPECT_EQ (builder.getPublishedBundleCount(), published + 1);
        auto* bundle = builder.takePendingBundle();
        ASSERT_NE (bundle, nullptr);
        EXPECT_EQ (bundle->designedFrom.tubeAmount, 0.1f * (float) (round + 1));
        builder.retireBundle (bundle);
    }

    thread.stop();
}

TEST (CoeffBuilderThread, NoWakeUpIsLostWhileTheBuilderFallsAsleep)
{
    // Each request is posted the moment the previous bundle appears, that is while the builder
    // is on its way back to sleep: the window between its last look at the flag and its wait.
    // A lost wake-up (the audio side taking the builder for awake while it falls asleep without
    // seeing the request) would leave the request to the one-second time-out.
    CoeffBuilder builder;
    CoeffBuilderThread thread (builder);
    thread.startThread();

    CoeffBundle* installed = nullptr;
    for (int round = 1; round <= 400; ++round)
    {
        const int published = builder.getPublishedBundleCount();
        const float amount = (float) round / 400.0f;
        builder.postCoefficientRequest (makeRequest (48000.0f, amount));
        ASSERT_TRUE (waitForPublish (builder, published)) << "round " << round;

        if (auto* b = builder.takePendingBundle())
        {
            builder.retireBundle (installed);
            installed = b;
        }
    }
    EXPECT_EQ (builder.getTimedOutWakeUpCount(), 0);
    ASSERT_NE (installed, nullptr);
    EXPECT_EQ (installed->designedFrom.tubeAmount, 1.0f);

    thread.stop();
    builder.retireBundle (installed);
}

TEST (CoeffBuilderThread, RetiredBundlesAreFreedWhileAutomationRunsAndOnceItStops)
{
    // Every installed bundle retires the one before; the builder frees them each time it wakes,
    // so they never pile up, and the last ones go at the latest with the idle time-out.
    MorvVeltraneAudioProcessor p;
    prepareProcessor (p, 48000.0, 128);
    ASSERT_TRUE (veltrane::test::settleCoefficients (p));
    const auto& builder = p.getEngine().getCoeffBuilder();
    const int installedBefore = p.getEngine().getInstalledBundleCount();

    juce::AudioBuffer<float> block (2, 128);
    juce::MidiBuffer midi;
    int mostAwaiting = 0;
    for (int i = 0; i < 300; ++i)
    {
        setParameterValue (p, ParamIDs::tubeMix, (float) (i % 100));
        veltrane::test::fillTestSignal (block, 48000.0, i * 128);
        p.processBlock (block, midi);
        mostAwaiting = std::max (mostAwaiting, builder.getRetiredBundlesAwaitingFree());
        std::this_thread::sleep_for (std::chrono::microseconds (300));
    }
    EXPECT_GT (p.getEngine().getInstalledBundleCount() - installedBefore, 20);
    EXPECT_LE (mostAwaiting, 3);

    // No audio any more: nothing wakes the builder but its time-out.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    while (builder.getRetiredBundlesAwaitingFree() > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_EQ (builder.getRetiredBundlesAwaitingFree(), 0);
}
