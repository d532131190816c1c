#include "processor/PluginProcessor.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace
{
// Stands in for the editor: counts broadcasts and records the counters it saw in each.
struct CountingListener : juce::ChangeListener
{
    explicit CountingListener (MorvVeltraneAudioProcessor& p) : processor (p) {}

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        ++calls;
        presetSeen = processor.getPresetRevision();
        featureSeen = processor.getFeatureRevision();
    }

    MorvVeltraneAudioProcessor& processor;
    int calls = 0;
    int presetSeen = -1;
    int featureSeen = -1;
};

// Runs the message loop for a while so that any stray second broadcast would arrive.
void settle (int ms = 100)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

bool pendingCleared (MorvVeltraneAudioProcessor& p)
{
    return veltrane::test::pumpMessagesUntil ([&] { return ! p.isChangeBroadcastPending(); });
}
} // namespace

// Test names containing "Thread" also run under ThreadSanitizer (see tests/CMakeLists.txt).
TEST (NotifierThreads, BurstFromSeveralThreadsGivesOneBroadcastShowingEveryIncrement)
{
    MorvVeltraneAudioProcessor processor;
    CountingListener listener (processor);
    processor.addChangeListener (&listener);
    pendingCleared (processor); // whatever construction asked for is delivered first
    settle (20);
    listener.calls = 0;
    const auto preset0 = processor.getPresetRevision();
    const auto feature0 = processor.getFeatureRevision();

    constexpr int numThreads = 4;
    constexpr int perThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&processor, t]
        {
            for (int i = 0; i < perThread; ++i)
            {
                switch ((i + t) % 3)
                {
                    case 0: processor.bumpPresetRevision(); break;
                    case 1: processor.bumpFeatureRevision(); break;
                    default: processor.requestChangeBroadcast(); break;
                }
            }
        });
    for (auto& th : threads)
        th.join();

    int presetBumps = 0, featureBumps = 0;
    for (int t = 0; t < numThreads; ++t)
        for (int i = 0; i < perThread; ++i)
        {
            presetBumps += (i + t) % 3 == 0 ? 1 : 0;
            featureBumps += (i + t) % 3 == 1 ? 1 : 0;
        }

    EXPECT_EQ (listener.calls, 0) << "delivered before the message loop ran";
    EXPECT_TRUE (processor.isChangeBroadcastPending());

    ASSERT_TRUE (veltrane::test::pumpMessagesUntil ([&] { return listener.calls > 0; }));
    settle();
    EXPECT_EQ (listener.calls, 1);
    EXPECT_FALSE (processor.isChangeBroadcastPending());
    EXPECT_EQ (processor.getPresetRevision(), preset0 + presetBumps);
    EXPECT_EQ (processor.getFeatureRevision(), feature0 + featureBumps);
    EXPECT_EQ (listener.presetSeen, preset0 + presetBumps);
    EXPECT_EQ (listener.featureSeen, feature0 + featureBumps);

    processor.removeChangeListener (&listener);
}

TEST (NotifierThreads, RequestFromAnotherThreadWhileTheLoopRunsIsDelivered)
{
    MorvVeltraneAudioProcessor processor;
    CountingListener listener (processor);
    processor.addChangeListener (&listener);
    pendingCleared (processor);
    settle (20);
    listener.calls = 0;

    // One request per round from a worker, each waited for: every round ends in its own broadcast.
    for (int round = 1; round <= 5; ++round)
    {
        std::thread worker ([&processor] { processor.bumpPresetRevision(); });
        worker.join();
        ASSERT_TRUE (veltrane::test::pumpMessagesUntil ([&] { return listener.calls == round; })) << round;
    }
    settle();
    EXPECT_EQ (listener.calls, 5);
    processor.removeChangeListener (&listener);
}

// Another thread (the host's audio thread, for one) posts no message: its request waits for the
// message thread's poll, which runs while a listener is registered and delivers within a few of
// its periods.
TEST (NotifierThreads, RequestFromAnotherThreadArrivesWithinAFewPollPeriods)
{
    MorvVeltraneAudioProcessor processor;
    CountingListener listener (processor);
    processor.addChangeListener (&listener);
    pendingCleared (processor);
    settle (20);
    listener.calls = 0;

    double fastestMs = 1.0e9;
    for (int round = 1; round <= 5; ++round)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        std::thread worker ([&processor] { processor.requestChangeBroadcast(); });
        worker.join();
        ASSERT_TRUE (veltrane::test::pumpMessagesUntil ([&] { return listener.calls == round; })) << round;
        fastestMs = std::min (fastestMs, juce::Time::getMillisecondCounterHiRes() - start);
        settle (7); // the next request comes at another point of the timer's period
    }
    EXPECT_LE (fastestMs, 2.0 * MorvVeltraneAudioProcessor::changePollMilliseconds + 10.0);
    processor.removeChangeListener (&listener);
}

// With nobody listening, a request from another thread is dropped at once, and one still waiting
// for the poll when the last listener leaves is dropped with it: neither reaches a listener
// registered later.
TEST (NotifierThreads, RequestFromAnotherThreadWithNobodyListeningIsDropped)
{
    MorvVeltraneAudioProcessor processor;
    CountingListener listener (processor);
    pendingCleared (processor);
    const auto preset0 = processor.getPresetRevision();

    std::thread before ([&processor] { processor.bumpPresetRevision(); });
    before.join();
    EXPECT_FALSE (processor.isChangeBroadcastPending());
    EXPECT_EQ (processor.getPresetRevision(), preset0 + 1) << "the revision counts all the same";

    processor.addChangeListener (&listener);
    settle();
    EXPECT_EQ (listener.calls, 0);

    std::thread whileListening ([&processor] { processor.bumpFeatureRevision(); });
    whileListening.join();
    EXPECT_TRUE (processor.isChangeBroadcastPending());
    processor.removeChangeListener (&listener);
    EXPECT_FALSE (processor.isChangeBroadcastPending());

    processor.addChangeListener (&listener);
    settle();
    EXPECT_EQ (listener.calls, 0);

    // Still delivered as ever once somebody listens.
    std::thread after ([&processor] { processor.requestChangeBroadcast(); });
    after.join();
    EXPECT_TRUE (veltrane::test::pumpMessagesUntil ([&] { return listener.calls == 1; }));
    processor.removeChangeListener (&listener);
}
