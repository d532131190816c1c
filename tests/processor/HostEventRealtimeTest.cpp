// The host's parameter events in the LV2 build, on the host's audio thread: what they cost that
// thread (locks, system calls) and what the window and the host hear of them afterwards, with
// the plug-in's window closed and open.
//
// JUCE's LV2 client applies each event inside its run call with setValueNotifyingHost, then
// processes the block under the processor's callback lock. JUCE's own parameter code takes
// locks of its own there (the parameter's listener lock, the parameter tree's listener lock);
// those are measured on a plain JUCE processor with a parameter tree of the same kinds of
// parameter, and the plug-in must take no more than that. With the window open, JUCE's slider
// and button attachments post a message for each change of the parameter they are attached to,
// whichever thread makes it: events on those parameters are left out of the count there.

#include "AllocationCounter.h"
#include "HostReportSupport.h"
#include "RealtimeGuard.h"
#include "SlotTestSupport.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

using veltrane::test::LockTally;
using veltrane::test::ScopedLockCount;
using veltrane::test::SyscallWatch;

namespace
{
//==============================================================================
// A JUCE processor with nothing of ours: a parameter tree holding a switch, a continuous
// parameter and a choice, made as the LV2 wrapper makes a processor.
class PlainProcessor : public juce::AudioProcessor
{
public:
    PlainProcessor()
        : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                 .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          tree (*this, nullptr, "PLAIN", makeLayout())
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "switch", 0 }, "Switch", false),
                    std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "amount", 0 }, "Amount",
                                                                 juce::NormalisableRange<float> (0.0f, 100.0f, 0.01f), 0.0f),
                    std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "choice", 0 }, "Choice",
                                                                  juce::StringArray { "One", "Two", "Three" }, 1));
        return layout;
    }

    const juce::String getName() const override { return "Plain"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

std::unique_ptr<PlainProcessor> makePlainLv2Processor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    auto p = std::make_unique<PlainProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    p->setRateAndBufferSizeDetails (48000.0, 256);
    p->prepareToPlay (48000.0, 256);
    return p;
}

// One event as the host sends it (a real value), on the plug-in and, on the parameter of the
// same kind, on the plain processor. The events run in this order, from the default preset,
// and end where they began. None of them feeds the engine's filter designs: a block after a
// move of TUBE, TAPE, PUNCH, WARMTH or the mode wakes the coefficient builder (one semaphore
// post, at most one per block, see CoeffBuilder), and one after a move of Depth redesigns its
// shelf on the audio thread (see DepthMakeupStage). Those belong to the engine, not to the
// notifications measured here.
struct HostEvent
{
    const char* what;
    const char* id;
    float value;
    const char* plainId;
    bool dirtyAfter;        // the live slot's state after the event
    bool flips;             // the event turns the live slot clean or dirty
    bool juceAttachedInWindow; // the open window has a JUCE attachment on the parameter
    const char* windowShows; // the limiter mode button's text after the event, where it changes
};

const HostEvent hostEvents[] = {
    { "FET leaves the preset: the slot turns dirty", ParamIDs::fetMix, 40.0f, "amount", true, true, true, nullptr },
    { "FET further", ParamIDs::fetMix, 60.0f, "amount", true, false, true, nullptr },
    { "a second knob moves", ParamIDs::globalMix, 80.0f, "amount", true, false, true, nullptr },
    { "the second knob back", ParamIDs::globalMix, 100.0f, "amount", true, false, true, nullptr },
    { "FET back: the slot is clean again", ParamIDs::fetMix, 0.0f, "amount", false, true, true, nullptr },
    { "the bypass on (no slot tracks it)", ParamIDs::bypassOn, 1.0f, "switch", false, false, true, nullptr },
    { "the bypass off", ParamIDs::bypassOn, 0.0f, "switch", false, false, true, nullptr },
    { "a choice, the limiter mode: dirty", ParamIDs::clipMode, 2.0f, "choice", true, true, false, "AGGRO" },
    { "the limiter mode back: clean", ParamIDs::clipMode, 1.0f, "choice", false, true, false, "SAFE" },
    { "a choice with no attachment in the window, the clean mode: dirty", ParamIDs::cleanMode, 2.0f, "choice", true, true, false, nullptr },
    { "the clean mode back: clean", ParamIDs::cleanMode, 0.0f, "choice", false, true, false, nullptr },
};
constexpr int numHostEvents = (int) (sizeof (hostEvents) / sizeof (hostEvents[0]));

// What JUCE's LV2 client does with a parameter event (setValueFromHost).
void applyHostEvent (juce::RangedAudioParameter& parameter, float value)
{
    const auto scaled = parameter.convertTo0to1 (value);
    if (scaled != parameter.getValue())
        parameter.setValueNotifyingHost (scaled);
}

// The block that follows, as run() processes it.
void processAsRunDoes (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedLock lock (p.getCallbackLock());
    p.processBlock (buffer, midi);
}

struct StepResult
{
    // Audio thread, the plug-in
    SyscallWatch::Tally syscalls;
    LockTally locks;
    std::size_t allocations = 0;
    // Audio thread, the plain processor
    LockTally plainLocks;
    std::size_t plainAllocations = 0;
    // Message thread, afterwards
    bool dirtyAfter = false;
    int broadcasts = 0;
    int reports = 0;
    juce::String windowShows; // with the window open: the limiter mode button's text
};

// The plug-in's window is closed, or open (made as the host makes it; the window follows host
// events through its timer and its attachments whether it is on screen or not).
struct WindowCase
{
    const char* what;
    bool open;
};
const WindowCase windowCases[] = { { "window closed", false }, { "window open", true } };

// Whether an event is counted against the plain processor in this window case.
bool countsLocksAndCalls (const HostEvent& e, const WindowCase& window)
{
    return ! (window.open && e.juceAttachedInWindow);
}

// Three passes over the events: a warm-up with blocks, the events alone, the events with a
// block on each side. Every event is one step: the audio thread runs it while the message
// thread waits, then the message thread runs its loop and counts what reached the window (change
// broadcasts) and the host (state-change reports).
struct Lv2HostEventsRun
{
    static constexpr int passes = 3;
    static bool withBlocks (int pass) { return pass != 1; }

    std::string unavailable;
    std::vector<StepResult> steps = std::vector<StepResult> ((size_t) (passes * numHostEvents));
    int windowEditReports = -1;
    int windowEditBroadcasts = -1;

    const StepResult& step (int pass, int event) const { return steps[(size_t) (pass * numHostEvents + event)]; }

    explicit Lv2HostEventsRun (bool windowOpen)
    {
        auto plugin = veltrane::test::makeProcessorAs (juce::AudioProcessor::wrapperType_LV2);
        auto plain = makePlainLv2Processor();
        std::unique_ptr<juce::AudioProcessorEditor> editor (windowOpen ? plugin->createEditor() : nullptr);
        auto* ourEditor = dynamic_cast<MorvVeltraneAudioProcessorEditor*> (editor.get());
        slot_test::BroadcastCounter window (*plugin);
        veltrane::test::HostReportCounter host (*plugin);
        veltrane::test::pumpMessagesFor (50);
        window.count = 0;

        std::vector<juce::RangedAudioParameter*> ours, theirs;
        for (const auto& e : hostEvents)
        {
            ours.push_back (plugin->getValueTreeState().getParameter (e.id));
            theirs.push_back (plain->tree.getParameter (e.plainId));
        }

        juce::AudioBuffer<float> buffer (2, 256);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.25f * std::sin (0.05f * (float) i));
        juce::MidiBuffer midi;

        std::atomic<int> requested { -1 };
        std::atomic<int> completed { -1 };
        const int numSteps = (int) steps.size();

        SyscallWatch audioThread ([&]
        {
            for (int s = 0; s < numSteps; ++s)
            {
                while (requested.load() < s)
                    std::this_thread::sleep_for (std::chrono::microseconds (200));

                const auto pass = s / numHostEvents;
                const auto index = s % numHostEvents;
                const auto& e = hostEvents[index];
                auto& result = steps[(size_t) s];
                {
                    ScopedLockCount locks;
                    veltrane::test::ScopedAllocationCount allocations;
                    SyscallWatch::begin();
                    if (withBlocks (pass))
                        processAsRunDoes (*plugin, buffer, midi);
                    applyHostEvent (*ours[(size_t) index], e.value);
                    if (withBlocks (pass))
                        processAsRunDoes (*plugin, buffer, midi);
                    result.syscalls = SyscallWatch::end();
                    result.locks = locks.tally();
                    result.allocations = allocations.tally().allocations;
                }
                {
                    ScopedLockCount locks;
                    veltrane::test::ScopedAllocationCount allocations;
                    if (withBlocks (pass))
                        processAsRunDoes (*plain, buffer, midi);
                    applyHostEvent (*theirs[(size_t) index], e.value);
                    if (withBlocks (pass))
                        processAsRunDoes (*plain, buffer, midi);
                    result.plainLocks = locks.tally();
                    result.plainAllocations = allocations.tally().allocations;
                }
                completed.store (s);
            }
        });

        unavailable = audioThread.waitUntilWatching();
        if (! unavailable.empty())
            return;

        for (int s = 0; s < numSteps; ++s)
        {
            const auto broadcastsBefore = window.count;
            const auto reportsBefore = host.reports.load();
            requested.store (s);
            while (completed.load() < s)
                std::this_thread::sleep_for (std::chrono::microseconds (200));

            // The window hears a flip within a few timer ticks; then nothing more may come.
            const auto& event = hostEvents[s % numHostEvents];
            if (event.flips)
                veltrane::test::pumpMessagesUntil ([&] { return window.count > broadcastsBefore; }, 1000);
            if (ourEditor != nullptr && event.windowShows != nullptr)
                veltrane::test::pumpMessagesUntil ([&] { return ourEditor->clipModeButton.getButtonText() == event.windowShows; }, 1000);
            veltrane::test::pumpMessagesFor (60);

            auto& result = steps[(size_t) s];
            if (ourEditor != nullptr)
                result.windowShows = ourEditor->clipModeButton.getButtonText();
            result.dirtyAfter = plugin->getStateSlots().isSlotDirty (plugin->getStateSlots().isStateA() ? 0 : 1);
            result.broadcasts = window.count - broadcastsBefore;
            result.reports = host.reports.load() - reportsBefore;
        }
        audioThread.join();
        EXPECT_EQ (host.offMessageThread.load(), 0);

        // The window's own change, on the message thread, is still reported to the host.
        const auto broadcastsBefore = window.count;
        const auto reportsBefore = host.reports.load();
        slot_test::set (*plugin, ParamIDs::tubeMix, 30.0f);
        veltrane::test::pumpMessagesUntil ([&] { return window.count > broadcastsBefore && host.reports.load() > reportsBefore; }, 1000);
        veltrane::test::pumpMessagesFor (60);
        windowEditBroadcasts = window.count - broadcastsBefore;
        windowEditReports = host.reports.load() - reportsBefore;

        editor.reset();
        veltrane::test::pumpMessagesFor (30);
    }
};

// A system call that is one on every kernel and C library: no vDSO, no caching.
#if defined(__linux__)
constexpr long madeSystemCall = SYS_getppid;
void makeASystemCall() { syscall (SYS_getppid); }
#else
constexpr long madeSystemCall = -1;
void makeASystemCall() {}
#endif
} // namespace

//==============================================================================
// The counters themselves: a check that cannot see a lock or a system call proves nothing.
namespace
{
struct GuardReading
{
    std::string unavailable;
    LockTally idleLocks, locks;               // while other threads lock; then one std::mutex and one CriticalSection
    SyscallWatch::Tally idleSyscalls, syscalls; // while other threads make calls; then one getppid
};

// The watched thread first counts while another thread locks and makes system calls (none of
// which may be counted), then locks a std::mutex and a juce::CriticalSection and makes one
// system call itself.
GuardReading readGuardOnTheWatchedThread()
{
    GuardReading reading;
    std::atomic<bool> counting { false };
    std::atomic<bool> othersDone { false };

    SyscallWatch watch ([&]
    {
        std::mutex stdMutex;
        juce::CriticalSection criticalSection;
        {
            ScopedLockCount locks;
            SyscallWatch::begin();
            counting.store (true);
            while (! othersDone.load()) {}
            reading.idleSyscalls = SyscallWatch::end();
            reading.idleLocks = locks.tally();
        }
        {
            ScopedLockCount locks;
            SyscallWatch::begin();
            stdMutex.lock();
            stdMutex.unlock();
            criticalSection.enter();
            criticalSection.exit();
            makeASystemCall();
            reading.syscalls = SyscallWatch::end();
            reading.locks = locks.tally();
        }
    });
    reading.unavailable = watch.waitUntilWatching();
    if (! reading.unavailable.empty())
        return reading;

    while (! counting.load()) {}
    std::mutex elsewhere;
    for (int i = 0; i < 100; ++i)
    {
        const std::lock_guard<std::mutex> lock (elsewhere);
        makeASystemCall();
    }
    othersDone.store (true);
    watch.join();
    return reading;
}

struct PostReading
{
    std::string unavailable;
    LockTally locks;
    SyscallWatch::Tally syscalls;
    bool delivered = false;
};

// What an AsyncUpdater triggered off the message thread does: it posts a JUCE message.
PostReading postAMessageFromTheWatchedThread()
{
    struct Update : juce::AsyncUpdater
    {
        void handleAsyncUpdate() override { ++calls; }
        int calls = 0;
    } update;

    PostReading reading;
    SyscallWatch watch ([&]
    {
        ScopedLockCount locks;
        SyscallWatch::begin();
        update.triggerAsyncUpdate();
        reading.syscalls = SyscallWatch::end();
        reading.locks = locks.tally();
    });
    reading.unavailable = watch.waitUntilWatching();
    watch.join();
    if (reading.unavailable.empty())
        reading.delivered = veltrane::test::pumpMessagesUntil ([&] { return update.calls == 1; });
    return reading;
}
} // namespace

TEST (HostEventsRealtime, SyscallWatchCountsTheWatchedThreadsOwnCallsOnly)
{
    const auto reading = readGuardOnTheWatchedThread();
    if (! reading.unavailable.empty())
        GTEST_SKIP() << reading.unavailable;

    EXPECT_EQ (reading.idleSyscalls.count, 0) << reading.idleSyscalls.describe();
    EXPECT_EQ (reading.syscalls.count, 1) << reading.syscalls.describe();
    EXPECT_EQ (reading.syscalls.numbers[0], madeSystemCall) << reading.syscalls.describe();
}

TEST (HostEventsRealtime, LockCountCountsTheWatchedThreadsOwnLocksOnly)
{
    if (! ScopedLockCount::available())
        GTEST_SKIP() << ScopedLockCount::unavailableReason();
    const auto reading = readGuardOnTheWatchedThread();
    if (! reading.unavailable.empty())
        GTEST_SKIP() << reading.unavailable;

    EXPECT_EQ (reading.idleLocks.total(), 0u);
    EXPECT_EQ (reading.locks.mutexLocks, 2u) << "std::mutex and juce::CriticalSection";
    EXPECT_EQ (reading.locks.otherLocks, 0u);
}

// The very fault the guard is for: a JUCE message posted from the watched thread shows as a lock
// and a system call.
TEST (HostEventsRealtime, SyscallWatchSeesAMessagePostedFromTheWatchedThread)
{
    const auto reading = postAMessageFromTheWatchedThread();
    if (! reading.unavailable.empty())
        GTEST_SKIP() << reading.unavailable;

    EXPECT_TRUE (reading.delivered);
    EXPECT_GE (reading.syscalls.count, 1) << "the post wakes the message loop";
}

TEST (HostEventsRealtime, LockCountSeesAMessagePostedFromTheWatchedThread)
{
    if (! ScopedLockCount::available())
        GTEST_SKIP() << ScopedLockCount::unavailableReason();
    const auto reading = postAMessageFromTheWatchedThread();
    if (! reading.unavailable.empty())
        GTEST_SKIP() << reading.unavailable;

    EXPECT_TRUE (reading.delivered);
    EXPECT_GE (reading.locks.mutexLocks, 1u) << "the message queue's lock";
}

//==============================================================================
// Calls `check` with each step that is counted against the plain processor (every pass after
// the warm-up, every event that countsLocksAndCalls in this window case) and what it was.
template <typename Check>
void forEachCountedStep (const Lv2HostEventsRun& run, const WindowCase& window, Check&& check)
{
    for (int pass = 1; pass < Lv2HostEventsRun::passes; ++pass)
        for (int e = 0; e < numHostEvents; ++e)
            if (countsLocksAndCalls (hostEvents[e], window))
                check (run.step (pass, e),
                       std::string (window.what) + ", " + hostEvents[e].what + (Lv2HostEventsRun::withBlocks (pass) ? ", with blocks" : ""));
}

// No event, with or without the blocks around it, with the window closed or open, makes a
// system call on the audio thread: no message is posted from there, whatever the event does to
// the live slot.
TEST (HostEventsRealtime, Lv2HostParameterEventsMakeNoSystemCall)
{
    for (const auto& window : windowCases)
    {
        const Lv2HostEventsRun run (window.open);
        if (! run.unavailable.empty())
            GTEST_SKIP() << run.unavailable;

        forEachCountedStep (run, window, [] (const StepResult& step, const std::string& what)
        {
            EXPECT_EQ (step.syscalls.count, 0) << what << ": " << step.syscalls.describe();
        });
    }
}

// Every event takes exactly the locks JUCE's own parameter code takes for it in a plain
// processor: the plug-in's listeners (dirty tracking, the host report, the window's
// notification) add none.
TEST (HostEventsRealtime, Lv2HostParameterEventsTakeOnlyJucesOwnLocks)
{
    if (! ScopedLockCount::available())
        GTEST_SKIP() << ScopedLockCount::unavailableReason();

    for (const auto& window : windowCases)
    {
        const Lv2HostEventsRun run (window.open);
        if (! run.unavailable.empty())
            GTEST_SKIP() << run.unavailable;

        forEachCountedStep (run, window, [] (const StepResult& step, const std::string& what)
        {
            EXPECT_GT (step.plainLocks.mutexLocks, 0u) << what << ": JUCE's own lock was not seen";
            EXPECT_EQ (step.locks.mutexLocks, step.plainLocks.mutexLocks) << what;
            EXPECT_EQ (step.locks.otherLocks, step.plainLocks.otherLocks) << what;
            EXPECT_EQ (step.allocations, step.plainAllocations) << what;
        });
    }
}

// What the events do is still heard: each one that turns the live slot clean or dirty gives the
// window one change broadcast, the others none; an open window shows the new limiter mode; the
// host, which made the events, is not told of them; and a change made in the window afterwards
// is reported to the host as before.
TEST (HostEventsRealtime, Lv2HostParameterEventsReachTheWindowButAreNotReportedBack)
{
    for (const auto& window : windowCases)
    {
        const Lv2HostEventsRun run (window.open);
        if (! run.unavailable.empty())
            GTEST_SKIP() << run.unavailable;

        for (int pass = 0; pass < Lv2HostEventsRun::passes; ++pass)
            for (int e = 0; e < numHostEvents; ++e)
            {
                const auto& step = run.step (pass, e);
                const auto& event = hostEvents[e];
                const auto what = std::string (window.what) + ", " + event.what + ", pass " + std::to_string (pass);
                EXPECT_EQ (step.dirtyAfter, event.dirtyAfter) << what;
                EXPECT_EQ (step.broadcasts, event.flips ? 1 : 0) << what;
                EXPECT_EQ (step.reports, 0) << what;
                if (window.open && event.windowShows != nullptr)
                {
                    EXPECT_EQ (step.windowShows, event.windowShows) << what;
                }
            }
        EXPECT_EQ (run.windowEditReports, 1) << window.what;
        EXPECT_EQ (run.windowEditBroadcasts, 1) << window.what;
    }
}
