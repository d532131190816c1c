// What the host hears of changes to the state it saves: the non-parameter state-change report
// (updateHostDisplay with nonParameterStateChanged), counted by a host-side listener.

#include "HostReportSupport.h"
#include "RealtimeGuard.h"
#include "SlotTestSupport.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

using slot_test::chunkOf;
using slot_test::load;

namespace
{
using ReportCounter = veltrane::test::HostReportCounter;

// A processor as the given format's wrapper creates it.
std::unique_ptr<MorvVeltraneAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    return veltrane::test::makeProcessorAs (type);
}

// Runs `operation` in one message-loop turn and returns the reports that follow it.
int reportsAfter (MorvVeltraneAudioProcessor& p, const std::function<void (MorvVeltraneAudioProcessor&)>& operation)
{
    ReportCounter counter (p);
    operation (p);
    veltrane::test::pumpMessagesFor (50);
    EXPECT_EQ (counter.offMessageThread.load(), 0);
    EXPECT_EQ (counter.otherFlags.load(), 0);
    return counter.reports.load();
}

juce::File presetFile (MorvVeltraneAudioProcessor& p, const juce::String& id)
{
    return p.getPresetManager()->resolvePresetFile (id);
}

// A preset load as the editor makes it: the file replaces the parameters, then the live slot
// names the preset.
void loadPreset (MorvVeltraneAudioProcessor& p, const juce::String& id)
{
    ASSERT_TRUE (p.getPresetManager()->loadPresetFile (presetFile (p, id))) << id;
    p.getStateSlots().setActivePresetId (id);
}

// What the slot menu's "Paste state" does with what "Copy state" kept of the other slot.
void pasteOtherSlotIntoLive (MorvVeltraneAudioProcessor& p)
{
    auto& slots = p.getStateSlots();
    const auto live = slots.isStateA() ? 0 : 1;
    juce::MemoryBlock blob;
    ASSERT_TRUE (slots.getSlotStateBlob (1 - live, blob));
    std::vector<float> baseline;
    slots.getSlotBaseline (1 - live, baseline);
    ASSERT_TRUE (slots.loadSlotState (live, blob));
    slots.setSlotMeta (live, slots.getSlotPresetId (1 - live), slots.isSlotDirty (1 - live), true, baseline);
}

struct Operation
{
    const char* what;
    std::function<void (MorvVeltraneAudioProcessor&)> setUp; // before counting
    std::function<void (MorvVeltraneAudioProcessor&)> run;
    int vst3Reports; // also the Standalone's and any other format's
    int lv2Reports;
};

const std::vector<Operation>& operations()
{
    using P = MorvVeltraneAudioProcessor&;
    auto none = [] (P) {};
    static const std::vector<Operation> table {
        { "switch to B", none, [] (P p) { p.getStateSlots().switchToStateB(); }, 1, 1 },
        { "switch to A, already live", none, [] (P p) { p.getStateSlots().switchToStateA(); }, 0, 0 },
        { "switch B then A", none, [] (P p) { p.getStateSlots().switchToStateB(); p.getStateSlots().switchToStateA(); }, 1, 1 },
        { "copy A to B", none, [] (P p) { EXPECT_TRUE (p.getStateSlots().copySlot (0, 1)); }, 1, 1 },
        { "copy B onto the live A", [] (P p) { slot_test::set (p, "fetMix", 70.0f); p.getStateSlots().switchToStateB(); },
          [] (P p) { EXPECT_TRUE (p.getStateSlots().copySlot (1, 0)); }, 1, 1 },
        { "paste into the live slot", [] (P p) { slot_test::set (p, "tubeMix", 40.0f); p.getStateSlots().switchToStateB(); },
          [] (P p) { pasteOtherSlotIntoLive (p); }, 1, 1 },
        { "reset the inactive slot", none, [] (P p) { EXPECT_TRUE (p.getStateSlots().resetSlotToDefault (1)); }, 1, 1 },
        { "reset the live slot", [] (P p) { slot_test::set (p, "outputGain", 3.0f); },
          [] (P p) { EXPECT_TRUE (p.getStateSlots().resetSlotToDefault (0)); }, 1, 1 },
        // V3 is not saved with the host's state: turning it on or off, or changing its amount, leaves
        // the host's project as it was.
        { "V3 on", none, [] (P p) { p.setV3Enabled (true); }, 0, 0 },
        { "V3 on, then off", none, [] (P p) { p.setV3Enabled (true); p.setV3Enabled (false); }, 0, 0 },
        { "V3 amount", none, [] (P p) { p.setV3Amount (2.5f); }, 0, 0 },
        { "SHORTCUTS off", none, [] (P p) { p.setUiShortcutsEnabled (false); }, 1, 1 },
        { "SHORTCUTS on, already on", none, [] (P p) { p.setUiShortcutsEnabled (true); }, 0, 0 },
        { "load another preset", none, [] (P p) { loadPreset (p, "Factory/Crunchy"); }, 1, 1 },
        { "load the live slot's preset again, nothing changed", [] (P p) { loadPreset (p, "Factory/Default"); },
          [] (P p) { loadPreset (p, "Factory/Default"); }, 0, 0 },
        { "load the live slot's preset again over a change", [] (P p) { loadPreset (p, "Factory/Default"); slot_test::set (p, "fetMix", 55.0f); },
          [] (P p) { loadPreset (p, "Factory/Default"); }, 0, 1 }, // a VST3 host hears the parameters go back
        { "save the live settings as a new preset", none,
          [] (P p) { ASSERT_TRUE (p.getPresetManager()->saveUserPreset ("Mine").wasOk()); p.getStateSlots().setActivePresetId ("User/Mine"); }, 1, 1 },
        { "a knob turned in the window", none, [] (P p) { slot_test::set (p, "fetMix", 35.0f); }, 0, 1 },
        { "BYP clicked in the window", none, [] (P p) { slot_test::set (p, "bypassOn", 1.0f); }, 0, 1 },
        { "the host's state restored", [] (P p) { slot_test::set (p, "fetMix", 80.0f); },
          [] (P p)
          {
              // A chunk of other settings: another live slot, other parameters, the bypass on.
              auto other = makeProcessor (juce::AudioProcessor::wrapperType_Undefined);
              slot_test::set (*other, "tubeMix", 66.0f);
              slot_test::set (*other, "bypassOn", 1.0f);
              other->getStateSlots().switchToStateB();
              other->setUiShortcutsEnabled (false);
              load (p, chunkOf (*other));
          }, 0, 0 },
    };
    return table;
}
} // namespace

// One report for each operation that changes what the host saves, in every format; the LV2 also
// reports the parameter changes made by the window.
TEST (HostChangeReport, EachOperationGivesTheReportsItShould)
{
    for (const auto& op : operations())
    {
        for (const auto& [type, expected, format] : { std::tuple { juce::AudioProcessor::wrapperType_VST3, op.vst3Reports, "VST3" },
                                                     std::tuple { juce::AudioProcessor::wrapperType_LV2, op.lv2Reports, "LV2" } })
        {
            auto p = makeProcessor (type);
            op.setUp (*p);
            veltrane::test::pumpMessagesFor (30);
            EXPECT_EQ (reportsAfter (*p, op.run), expected) << op.what << " (" << format << ")";
        }
    }
}

// Many changes in one message-loop turn give one report; the next turn's change gives another.
TEST (HostChangeReport, ABurstInOneTurnGivesOneReport)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2 })
    {
        auto p = makeProcessor (type);
        ReportCounter counter (*p);

        p->getStateSlots().switchToStateB();
        slot_test::set (*p, "fetMix", 20.0f);
        p->setV3Enabled (true);
        p->setV3Amount (4.0f);
        EXPECT_TRUE (p->getStateSlots().copySlot (1, 0));
        p->getStateSlots().switchToStateA();
        p->setUiShortcutsEnabled (false);
        EXPECT_EQ (counter.reports.load(), 0) << "reported before the message loop ran";

        veltrane::test::pumpMessagesFor (50);
        EXPECT_EQ (counter.reports.load(), 1);

        p->getStateSlots().switchToStateB();
        veltrane::test::pumpMessagesFor (50);
        EXPECT_EQ (counter.reports.load(), 2);
    }
}

// In the LV2, the host's parameter events arrive on its audio thread, inside the plug-in's run
// call: the changes they make (the slot's dirty state included) are not reported back, while a
// change the window makes at the same time is.
TEST (HostChangeReportThreads, Lv2ChangesMadeOnTheHostsAudioThreadAreNotReportedBack)
{
    auto p = makeProcessor (juce::AudioProcessor::wrapperType_LV2);
    ReportCounter counter (*p);

    auto* fet = p->getValueTreeState().getParameter ("fetMix");
    auto* bypass = p->getValueTreeState().getParameter ("bypassOn");
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 200; ++block)
        {
            fet->setValueNotifyingHost ((float) (block % 10) / 10.0f);
            bypass->setValueNotifyingHost ((float) (block % 2));
            buffer.clear();
            p->processBlock (buffer, midi);
        }
    });
    audio.join();
    veltrane::test::pumpMessagesFor (50);
    EXPECT_EQ (counter.reports.load(), 0);
    EXPECT_TRUE (p->getStateSlots().isSlotDirty (0)) << "the host's changes still count for the slot";

    slot_test::set (*p, "tubeMix", 10.0f);
    veltrane::test::pumpMessagesFor (50);
    EXPECT_EQ (counter.reports.load(), 1);
}

// A restore on the host's own thread reports nothing either, and a change the window makes later
// is reported as usual.
TEST (HostChangeReportThreads, RestoreOnTheHostsThreadReportsNothing)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2 })
    {
        auto p = makeProcessor (type);
        auto source = makeProcessor (juce::AudioProcessor::wrapperType_Undefined);
        slot_test::set (*source, "neveMix", 90.0f);
        slot_test::set (*source, "bypassOn", 1.0f);
        source->getStateSlots().switchToStateB();
        source->setUiShortcutsEnabled (false);
        const auto chunk = chunkOf (*source);

        ReportCounter counter (*p);
        std::thread host ([&] { load (*p, chunk); });
        host.join();
        veltrane::test::pumpMessagesFor (50);
        EXPECT_EQ (counter.reports.load(), 0);
        EXPECT_FALSE (p->getStateSlots().isStateA()) << "the chunk was restored";

        p->getStateSlots().switchToStateA();
        veltrane::test::pumpMessagesFor (50);
        EXPECT_EQ (counter.reports.load(), 1);
    }
}

namespace
{
// A thread that runs the steps it is given one at a time, each waited for, so that a test can
// interleave what several threads do in an exact order.
class ScriptedThread
{
public:
    ScriptedThread() : thread ([this] { serve(); }) {}

    ~ScriptedThread()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }

    void run (std::function<void()> step)
    {
        std::unique_lock<std::mutex> lock (mutex);
        pending = std::move (step);
        wake.notify_all();
        wake.wait (lock, [this] { return pending == nullptr; });
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            wake.wait (lock, [this] { return quit || pending != nullptr; });
            if (quit)
                return;
            pending();
            pending = nullptr;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> pending;
    bool quit = false;
    std::thread thread;
};

// A reporter of its own on a processor, so that the test decides who restores and when; the
// processor's own reporter has nothing to report meanwhile.
struct RestoreRig
{
    std::unique_ptr<MorvVeltraneAudioProcessor> processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    MessageThreadCheck messageThread;
    HostChangeReporter reporter { *processor, messageThread, false };
    ReportCounter host { *processor };

    // Whether a change on the thread that `onThread` runs its step on reaches the host.
    bool changeIsReported (const std::function<void (const std::function<void()>&)>& onThread)
    {
        const auto before = host.reports.load();
        onThread ([this] { reporter.stateChanged(); });
        veltrane::test::pumpMessagesUntil ([&] { return host.reports.load() > before; }, 60);
        return host.reports.load() > before;
    }
};
} // namespace

// Restores on two threads that overlap each mute their own thread only, for as long as each
// lasts, whichever ends first; the message thread is one of them in some orders.
TEST (HostChangeReportThreads, OverlappingRestoresEachMuteOnlyTheirOwnThreadWhileTheyLast)
{
    enum Who { messageThread, threadA, threadB, numWho };
    struct Step { Who who; bool enters; };
    struct Case { const char* what; std::vector<Step> steps; };
    const Case cases[] = {
        { "message thread in, A in, message thread out, A out", { { messageThread, true }, { threadA, true }, { messageThread, false }, { threadA, false } } },
        { "A in, message thread in, A out, message thread out", { { threadA, true }, { messageThread, true }, { threadA, false }, { messageThread, false } } },
        { "A in, B in, A out, B out", { { threadA, true }, { threadB, true }, { threadA, false }, { threadB, false } } },
        { "A in, B in, B out, A out", { { threadA, true }, { threadB, true }, { threadB, false }, { threadA, false } } },
    };
    const char* names[] = { "the message thread", "A", "B" };

    for (const auto& c : cases)
    {
        RestoreRig rig;
        ScriptedThread a, b;
        std::optional<HostChangeReporter::ScopedRestore> restores[numWho];
        const auto onThread = [&] (Who who) -> std::function<void (const std::function<void()>&)>
        {
            if (who == threadA)
                return [&a] (const std::function<void()>& f) { a.run (f); };
            if (who == threadB)
                return [&b] (const std::function<void()>& f) { b.run (f); };
            return [] (const std::function<void()>& f) { f(); };
        };

        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const auto& step = c.steps[i];
            onThread (step.who) ([&]
            {
                if (step.enters)
                    restores[step.who].emplace (rig.reporter);
                else
                    restores[step.who].reset();
            });

            for (int who = 0; who < numWho; ++who)
                EXPECT_EQ (rig.changeIsReported (onThread ((Who) who)), ! restores[who].has_value())
                    << c.what << ", after step " << i + 1 << ": " << names[who];
        }
    }
}

// A restore nested in another on the same thread leaves the thread muted until the outer one
// ends, on the message thread as on any other.
TEST (HostChangeReportThreads, NestedRestoresOnOneThreadMuteItUntilTheOuterOneEnds)
{
    for (const auto onWorker : { false, true })
    {
        RestoreRig rig;
        ScriptedThread worker;
        const auto onThread = [&] (const std::function<void()>& f)
        {
            if (onWorker)
                worker.run (f);
            else
                f();
        };
        const auto what = onWorker ? "on another thread" : "on the message thread";

        std::optional<HostChangeReporter::ScopedRestore> outer, inner;
        onThread ([&] { outer.emplace (rig.reporter); });
        onThread ([&] { inner.emplace (rig.reporter); });
        EXPECT_FALSE (rig.changeIsReported (onThread)) << what;
        onThread ([&] { inner.reset(); });
        EXPECT_FALSE (rig.changeIsReported (onThread)) << what << ": the outer restore still runs";
        onThread ([&] { outer.reset(); });
        EXPECT_TRUE (rig.changeIsReported (onThread)) << what;
    }
}

// Threads restoring at once, each with a restore nested in another, as fast as they can: none of
// their changes is reported, and once they are done no thread is left muted.
TEST (HostChangeReportThreads, ConcurrentNestedRestoresReportNothingAndLeaveNoThreadMuted)
{
    RestoreRig rig;
    constexpr int numThreads = HostChangeReporter::maxConcurrentRestores - 2;
    std::atomic<int> ready { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&]
        {
            ++ready;
            while (ready.load() < numThreads) {}
            for (int i = 0; i < 500; ++i)
            {
                const HostChangeReporter::ScopedRestore outer (rig.reporter);
                {
                    const HostChangeReporter::ScopedRestore inner (rig.reporter);
                    rig.reporter.stateChanged();
                }
                rig.reporter.stateChanged();
            }
        });
    for (auto& t : threads)
        t.join();

    veltrane::test::pumpMessagesFor (50);
    EXPECT_EQ (rig.host.reports.load(), 0);

    EXPECT_TRUE (rig.changeIsReported ([] (const std::function<void()>& f) { f(); })) << "the message thread";
    for (int t = 0; t < HostChangeReporter::maxConcurrentRestores + 1; ++t)
    {
        ScriptedThread other;
        EXPECT_TRUE (rig.changeIsReported ([&other] (const std::function<void()>& f) { other.run (f); })) << "thread " << t;
    }
}

// JUCE's LV2 client on Linux makes the processor off the message thread (its message thread is a
// thread of its own). Once the message loop has run, changes the window makes there are
// reported, and the host's audio-thread events still are not.
TEST (HostChangeReportThreads, Lv2ProcessorMadeOffTheMessageThreadReportsTheWindowsChangesOnly)
{
    std::unique_ptr<MorvVeltraneAudioProcessor> p;
    std::thread maker ([&p]
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
        p = std::make_unique<MorvVeltraneAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        p->prepareToPlay (48000.0, 256);
    });
    maker.join();
    veltrane::test::pumpMessagesFor (30);
    ReportCounter counter (*p);

    std::thread audio ([&p] { p->getValueTreeState().getParameter ("fetMix")->setValueNotifyingHost (0.5f); });
    audio.join();
    veltrane::test::pumpMessagesFor (50);
    EXPECT_EQ (counter.reports.load(), 0);

    slot_test::set (*p, "tubeMix", 10.0f);
    veltrane::test::pumpMessagesFor (50);
    EXPECT_EQ (counter.reports.load(), 1);
}

// A thread id is reused for a new thread once its thread has ended. A message thread that was
// recorded, then ended while the message thread moved on (as JUCE's LV2 client moves it), must
// not make a new thread with its old id count as the message thread: a parameter change made on
// that thread is the host's, and is not reported back. Only the first answer to that thread
// locks (JUCE's check): it drops the stale record.
TEST (HostChangeReportThreads, ANewThreadWithAnEndedMessageThreadsIdIsNotTheMessageThread)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    MessageThreadCheck messageThread;
    HostChangeReporter reporter { *processor, messageThread, true };
    ReportCounter host { *processor };
    auto* messageManager = juce::MessageManager::getInstance();

    juce::Thread::ThreadID endedMessageThread = nullptr;
    std::thread ([&]
    {
        messageManager->setCurrentThreadAsMessageThread();
        messageThread.noteIfMessageThread();
        endedMessageThread = juce::Thread::getCurrentThreadId();
    }).join();
    messageManager->setCurrentThreadAsMessageThread();

    bool reusedId = false, countedAsMessageThread = false;
    int locksAfterTheFirstAnswer = 0;
    for (int attempt = 0; attempt < 20 && ! reusedId; ++attempt)
        std::thread ([&]
        {
            if (juce::Thread::getCurrentThreadId() != endedMessageThread)
                return;
            reusedId = true;
            countedAsMessageThread = messageThread.isMessageThread();

            // The first answer dropped the stale record: the next ones take no lock.
            if (veltrane::test::ScopedLockCount::available())
            {
                const veltrane::test::ScopedLockCount count;
                countedAsMessageThread = messageThread.isMessageThread() || countedAsMessageThread;
                locksAfterTheFirstAnswer = (int) count.tally().total();
            }
            processor->getValueTreeState().getParameter ("fetMix")->setValueNotifyingHost (0.5f);
        }).join();
    if (! reusedId)
        GTEST_SKIP() << "the C library gave no new thread the ended thread's id";

    veltrane::test::pumpMessagesFor (50);
    EXPECT_FALSE (countedAsMessageThread);
    EXPECT_EQ (host.reports.load(), 0);
    EXPECT_EQ (locksAfterTheFirstAnswer, 0);

    // The message thread, once noted, is still told apart as before.
    messageThread.noteIfMessageThread();
    EXPECT_TRUE (messageThread.isMessageThread());
    processor->getValueTreeState().getParameter ("fetMix")->setValueNotifyingHost (0.25f);
    veltrane::test::pumpMessagesFor (50);
    EXPECT_EQ (host.reports.load(), 1);
}
