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

TEST (CoeffBuilderThread, PublishesOnceAfterPrepareAndTheBlockInstallsIt)
{
    MorvVeltraneAudioProcessor p;
    ASSERT_NE (p.getCoeffBuilderThread(), nullptr);
    EXPECT_TRUE (p.getCoeffBuilderThread()->isThreadRunning());
    EXPECT_EQ (p.getCoeffBuilderThread()->getThreadName(), "VeltraneCoeffBuilder");

    setParameterValue (p, ParamIDs::tapeMix, 40.0f);
    prepareProcessor (p, 48000.0, 256);
    ASSERT_TRUE (veltrane::test::waitForPublishedBundles (p, 1));
    std::this_thread::sleep_for (std::chrono::milliseconds (150));
    EXPECT_EQ (p.getEngine().getCoeffBuilder().getPublishedBundleCount(), 1);

    // The next sub-block takes it; the filters then hold its sets.
    EXPECT_EQ (p.getEngine().getInstalledBundleCount(), 0);
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    juce::MidiBuffer midi;
    p.processBlock (block, midi);
    EXPECT_EQ (p.getEngine().getInstalledBundleCount(), 1);
    const auto* installed = p.getEngine().getInstalledBundle();
    ASSERT_NE (installed, nullptr);
    EXPECT_EQ (installed->designedFrom.tapeAmount, 0.4f);
    EXPECT_EQ (installed->designedFrom.sampleRate, 48000.0f);
    EXPECT_EQ (p.getEngine().tapeStage.presenceShelves[0].coefficients, installed->presenceShelf);
    EXPECT_EQ (p.getEngine().tubeStyle.tubePreFilters[1].coefficients, installed->tubePre);
    EXPECT_EQ (p.getEngine().warmthStyle.warmthPostFilters[0].coefficients, installed->warmthPost);

    // Settled settings: no more builds.
    for (int i = 0; i < 20; ++i)
        p.processBlock (block, midi);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (p.getEngine().getCoeffBuilder().getPublishedBundleCount(), 1);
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
        if (i % 7 == 0)
            take();
    }

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    while ((installed == nullptr || installed->designedFrom.tubeAmount != 1.0f) && std::chrono::steady_clock::now() < end)
    {
        take();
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

TEST (CoeffBuilderThread, BundleForAnEarlierRateIsNeverInstalled)
{
    MorvVeltraneAudioProcessor p;
    prepareProcessor (p, 96000.0, 128);
    ASSERT_TRUE (veltrane::test::waitForPublishedBundles (p, 1));

    // Re-prepared at another rate before the 96 kHz bundle was taken.
    prepareProcessor (p, 44100.0, 128);
    ASSERT_TRUE (veltrane::test::settleCoefficients (p));
    EXPECT_EQ (p.getEngine().getInstalledBundle()->sampleRate, 44100.0);
    EXPECT_EQ (p.getEngine().getInstalledBundleCount(), 1);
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

TEST (CoeffBuilderThread, AudioThreadRequestsWithoutWakingTheBuilder)
{
    // Waking a sleeping thread is a system call, so the audio thread only raises a flag; the
    // builder finds the request on its own within a few milliseconds.
    MorvVeltraneAudioProcessor p;
    prepareProcessor (p, 48000.0, 256);
    ASSERT_TRUE (veltrane::test::settleCoefficients (p));
    auto& builder = p.getEngine().getCoeffBuilder();
    const int wakesBefore = builder.getWakeSignalCount();
    const int postsBefore = builder.getPostedRequestCount();
    const int bundlesBefore = builder.getPublishedBundleCount();

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 30; ++i)
    {
        setParameterValue (p, ParamIDs::tapeMix, (float) (20 + 2 * i));
        setParameterValue (p, ParamIDs::neveMix, (float) (70 - 2 * i));
        veltrane::test::fillTestSignal (block, 48000.0, i * 256);
        p.processBlock (block, midi);
    }
    EXPECT_GE (builder.getPostedRequestCount() - postsBefore, 30);
    EXPECT_EQ (builder.getWakeSignalCount(), wakesBefore);

    // The last request is designed and installed without any signal.
    ASSERT_TRUE (veltrane::test::settleCoefficients (p));
    EXPECT_GT (builder.getPublishedBundleCount(), bundlesBefore);
    EXPECT_EQ (p.getEngine().getInstalledBundle()->designedFrom.tapeAmount, builder.getLastPostedRequest().tapeAmount);
    EXPECT_EQ (builder.getWakeSignalCount(), wakesBefore);
}

TEST (CoeffBuilderThread, PolledRequestArrivesWithinTheActivePollAfterAQuietSpell)
{
    CoeffBuilder builder;
    CoeffBuilderThread thread (builder);
    thread.startThread();
    std::this_thread::sleep_for (std::chrono::milliseconds (CoeffBuilderThread::idleAfterMilliseconds + 100));

    // After a quiet spell the first request waits at most one idle poll; the ones that follow
    // at most one active poll. Generous bounds: sanitizer builds on a loaded machine are slow.
    auto timeToPublish = [&builder] (float amount)
    {
        const int published = builder.getPublishedBundleCount();
        const auto start = std::chrono::steady_clock::now();
        builder.postCoefficientRequest (makeRequest (48000.0f, amount));
        while (builder.getPublishedBundleCount() == published
               && std::chrono::steady_clock::now() - start < std::chrono::seconds (3))
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    };
    EXPECT_LT (timeToPublish (0.3f), 500);
    EXPECT_LT (timeToPublish (0.6f), 500);
    EXPECT_EQ (builder.getWakeSignalCount(), 0);

    thread.stop();
}
