/*
 * Measures what prepared, silent processor instances cost while JUCE's message loop idles. The
 * instances are made and prepared one by one, and the threads that appear with each are noted. Two
 * timer callbacks are then scheduled on the message loop. The first, after the warm-up, snapshots
 * builder wake-up counts, per-thread activity, process CPU and the clock. The second takes another
 * snapshot and stops the loop. The differences, divided by the elapsed seconds, are printed per
 * instance and per thread.
 */
#include "IdleBench.h"

#include "processor/PluginProcessor.h"
#include "tests/support/ThreadActivity.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// Returns argv[index] as an integer raised to at least smallest, or fallback when that argument is
// absent; atoi reads a non-numeric argument as 0, so "abc" for instances becomes 1.
int argument (int argc, char** argv, int index, int fallback, int smallest)
{
    return argc > index ? std::max (smallest, std::atoi (argv[index])) : fallback;
}

// What the measurement starts from.
struct Snapshot
{
    std::map<int, veltrane::test::ThreadActivity> threads;
    std::vector<int> builderWakeUps;
    double cpuSeconds = 0.0;
    double milliseconds = 0.0;

    // Counts are pushed in instance order, so builderWakeUps[i] belongs to instances[i] in both
    // snapshots.
    static Snapshot take (const std::vector<std::unique_ptr<MorvVeltraneAudioProcessor>>& instances)
    {
        Snapshot s;
        for (auto& p : instances)
            s.builderWakeUps.push_back (p->getEngine().getCoeffBuilder().getBuilderWakeUpCount());
        s.threads = veltrane::test::sampleThreadActivity();
        s.cpuSeconds = veltrane::test::processCpuSeconds();
        s.milliseconds = juce::Time::getMillisecondCounterHiRes();
        return s;
    }
};
} // namespace

int runIdleInstances (int argc, char** argv)
{
    // After the option come the instance count (default 100, at least 1), the measured seconds
    // (default 10, at least 1) and the warm-up seconds (default 8, may be 0).
    const int instanceCount = argument (argc, argv, 2, 100, 1);
    const int seconds = argument (argc, argv, 3, 10, 1);
    const int warmUpSeconds = argument (argc, argv, 4, 8, 0);

    juce::ScopedJuceInitialiser_GUI juceInit;

    // The threads each instance brings are those that appear while it is made and prepared (the
    // first one may also start threads that all instances then share, such as JUCE's timer).
    std::vector<std::unique_ptr<MorvVeltraneAudioProcessor>> instances;
    // Filled in step with instances, so threadsOfInstance[i] holds the thread ids newThreads
    // reported right after instance i was prepared.
    std::vector<std::set<int>> threadsOfInstance;
    veltrane::test::NewThreads newThreads;
    for (int i = 0; i < instanceCount; ++i)
    {
        auto p = std::make_unique<MorvVeltraneAudioProcessor>();
        p->setPlayConfigDetails (2, 2, 48000.0, 512);
        p->prepareToPlay (48000.0, 512);
        instances.push_back (std::move (p));
        threadsOfInstance.push_back (newThreads.take());
    }
    // JUCE's message loop runs as a host's event loop does, asleep until a message or a timer
    // is due (the loop stops for good once stopped, so one run covers both spans).
    Snapshot before, after;
    // Both delays count from now, so the measured span follows the warm-up; the by-reference
    // captures hold because runDispatchLoop below blocks until the second callback stops it.
    juce::Timer::callAfterDelay (warmUpSeconds * 1000, [&] { before = Snapshot::take (instances); });
    juce::Timer::callAfterDelay ((warmUpSeconds + seconds) * 1000, [&]
    {
        after = Snapshot::take (instances);
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();

    // Taken from the snapshots' own clock readings, not the requested seconds, since a timer
    // callback can fire late.
    const double elapsed = (after.milliseconds - before.milliseconds) / 1000.0;
    const double cpu = after.cpuSeconds - before.cpuSeconds;
    const auto& threadsBefore = before.threads;
    const auto& threadsAfter = after.threads;
    const auto& builderWakeUpsBefore = before.builderWakeUps;
    // A thread missing from either snapshot, because it started after the first or ended before
    // the second, counts as 0 per second.
    auto wakeUpsPerSecond = [&] (int tid)
    {
        const auto last = threadsAfter.find (tid);
        const auto first = threadsBefore.find (tid);
        if (last == threadsAfter.end() || first == threadsBefore.end())
            return 0.0;
        return (double) (last->second.wakeUps - first->second.wakeUps) / elapsed;
    };

    std::printf ("%d prepared instances (48 kHz, 512), no audio, JUCE's message loop running; %d s warm-up, %.1f s measured\n",
                 instanceCount, warmUpSeconds, elapsed);
    std::printf ("process CPU: %.3f s = %.2f %% of one core\n", cpu, 100.0 * cpu / elapsed);

    std::printf ("per instance: builder wake-ups per second (its own count), and the wake-ups per second of the\n"
                 "threads that came with the instance (voluntary context switches in /proc)\n");
    double mostBuilder = 0.0, totalBuilder = 0.0, mostThreads = 0.0;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const int counted = after.builderWakeUps[i] - builderWakeUpsBefore[i];
        const double builder = (double) counted / elapsed;
        double threads = 0.0;
        std::string names;
        for (int tid : threadsOfInstance[i])
        {
            threads += wakeUpsPerSecond (tid);
            const auto found = threadsAfter.find (tid);
            // A thread that had ended by the second snapshot prints as "?" with its id.
            names += " " + (found != threadsAfter.end() ? found->second.name : std::string ("?")) + " (" + std::to_string (tid) + ")";
        }
        mostBuilder = std::max (mostBuilder, builder);
        totalBuilder += builder;
        mostThreads = std::max (mostThreads, threads);
        std::printf ("  instance %3zu: builder %5.2f /s; %zu thread(s) %6.2f /s:%s\n", i + 1, builder,
                     threadsOfInstance[i].size(), threads, names.c_str());
    }
    std::printf ("builder wake-ups per instance: %.2f /s on average, %.2f /s at most; an instance's threads: %.2f /s at most\n",
                 totalBuilder / (double) instances.size(), mostBuilder, mostThreads);

    std::printf ("every thread that woke up (wake-ups per second, CPU seconds):\n");
    for (const auto& [tid, activity] : threadsAfter)
    {
        const auto first = threadsBefore.find (tid);
        // A thread started during the measurement has no first sample, so all its CPU time counts;
        // its wake-up rate reads 0, so only that CPU time gets it listed.
        const double cpuSeconds = activity.cpuSeconds - (first != threadsBefore.end() ? first->second.cpuSeconds : 0.0);
        if (wakeUpsPerSecond (tid) > 0.0 || cpuSeconds > 0.0)
            std::printf ("  %-16s (%d): %8.2f /s, %.3f s\n", activity.name.c_str(), tid, wakeUpsPerSecond (tid), cpuSeconds);
    }

    instances.clear();
    return 0;
}
