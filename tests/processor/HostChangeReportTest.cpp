// What the host hears of changes to the state it saves: the non-parameter state-change report
// (updateHostDisplay with nonParameterStateChanged), counted by a host-side listener.

#include "SlotTestSupport.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>

using slot_test::chunkOf;
using slot_test::load;

namespace
{
// A host's listener: counts the reports, and notes any that did not come on the message thread
// or carried anything but the non-parameter state flag.
struct ReportCounter : juce::AudioProcessorListener
{
    explicit ReportCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ReportCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++offMessageThread;
        if (details.latencyChanged || details.parameterInfoChanged || details.programChanged)
            ++otherFlags;
        if (details.nonParameterStateChanged)
            ++reports;
    }

    juce::AudioProcessor& processor;
    std::atomic<int> reports { 0 };
    std::atomic<int> offMessageThread { 0 };
    std::atomic<int> otherFlags { 0 };
};

// A processor as the given format's wrapper creates it.
std::unique_ptr<MorvVeltraneAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto p = std::make_unique<MorvVeltraneAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    p->prepareToPlay (48000.0, 256); // the inactive slot is seeded, as in a host
    veltrane::test::pumpMessagesFor (30);
    return p;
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
        { "V3 on", none, [] (P p) { p.setV3Enabled (true); }, 1, 1 },
        { "V3 on twice, then off", none, [] (P p) { p.setV3Enabled (true); p.setV3Enabled (true); p.setV3Enabled (false); }, 1, 1 },
        { "V3 off, already off", none, [] (P p) { p.setV3Enabled (false); }, 0, 0 },
        { "V3 amount", none, [] (P p) { p.setV3Amount (2.5f); }, 1, 1 },
        { "V3 amount, unchanged", none, [] (P p) { p.setV3Amount (p.getV3Amount()); }, 0, 0 },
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
