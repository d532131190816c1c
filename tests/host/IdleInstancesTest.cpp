// A session with the plug-in on every track and the transport stopped: many loaded and prepared
// instances, no audio, the host otherwise idle. The threads each instance brings must sleep
// almost all the time; the test counts their wake-ups (voluntary context switches) and prints
// the process's CPU time.

#include "PluginLoading.h"

#include "support/ThreadActivity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <thread>
#include <vector>

using veltrane::host::Format;

namespace
{
class HostedIdleInstances : public ::testing::TestWithParam<Format>
{
};

std::string formatLabel (const ::testing::TestParamInfo<Format>& info)
{
    return veltrane::host::formatName (info.param);
}
} // namespace

TEST_P (HostedIdleInstances, HundredPreparedInstancesEachWakeAtMostTwiceASecond)
{
    constexpr int instanceCount = 100;
    constexpr int warmUpSeconds = 8; // the parameter trees' timers back off to their idle rate
    constexpr int measuredSeconds = 5;

    // The threads of an instance are those that appear while it is loaded and prepared. The first
    // instance also starts what all of them share (the module's message and timer threads), so
    // it is left out of the per-instance figures.
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    std::vector<std::set<int>> threadsOfInstance;
    veltrane::host::BuiltPluginLoader loader (GetParam());
    veltrane::test::NewThreads newThreads;
    for (int i = 0; i < instanceCount; ++i)
    {
        juce::String error;
        auto plugin = loader.load (48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->setPlayConfigDetails (2, 2, 48000.0, 512);
        plugin->prepareToPlay (48000.0, 512);
        plugins.push_back (std::move (plugin));
        threadsOfInstance.push_back (newThreads.take());
    }

    // The host sleeps: no audio, nothing on its own message loop.
    std::this_thread::sleep_for (std::chrono::seconds (warmUpSeconds));
    const auto before = veltrane::test::sampleThreadActivity();
    const double cpuBefore = veltrane::test::processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for (std::chrono::seconds (measuredSeconds));
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const double cpu = veltrane::test::processCpuSeconds() - cpuBefore;
    const auto after = veltrane::test::sampleThreadActivity();

    auto wakeUpsPerSecond = [&] (int tid)
    {
        const auto first = before.find (tid), last = after.find (tid);
        return first == before.end() || last == after.end() ? 0.0 : (double) (last->second.wakeUps - first->second.wakeUps) / elapsed;
    };

    double most = 0.0, total = 0.0;
    for (int i = 1; i < instanceCount; ++i)
    {
        EXPECT_FALSE (threadsOfInstance[(size_t) i].empty()) << "instance " << i + 1 << " brought no thread of its own";
        double perSecond = 0.0;
        for (int tid : threadsOfInstance[(size_t) i])
            perSecond += wakeUpsPerSecond (tid);
        EXPECT_LE (perSecond, 2.0) << "instance " << i + 1;
        most = std::max (most, perSecond);
        total += perSecond;
    }

    std::printf ("%d idle %s instances: process CPU %.2f %% of one core over %.1f s; the threads of an instance "
                 "wake %.2f /s on average, %.2f /s at most\n",
                 instanceCount, veltrane::host::formatName (GetParam()), 100.0 * cpu / elapsed, elapsed,
                 total / (instanceCount - 1), most);
    std::printf ("threads that woke more than twice a second (wake-ups, CPU time):\n");
    for (const auto& [tid, activity] : after)
        if (wakeUpsPerSecond (tid) > 2.0)
            std::printf ("  %-16s (%d): %.1f /s, %.3f s\n", activity.name.c_str(), tid, wakeUpsPerSecond (tid),
                         activity.cpuSeconds - (before.count (tid) != 0 ? before.at (tid).cpuSeconds : 0.0));

    for (auto& p : plugins)
        p->releaseResources();
    plugins.clear();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedIdleInstances, ::testing::Values (Format::vst3, Format::lv2), formatLabel);
