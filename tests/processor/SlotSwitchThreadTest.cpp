#include "SlotTestSupport.h"

#include <thread>

using namespace slot_test;

// Host automation on its own thread drives the dirty-tracking listener while the message
// thread switches slots. Built for the ThreadSanitizer pass as well.
TEST (SlotSwitchThread, AutomationOnAnotherThreadWhileSwitching)
{
    MorvVeltraneAudioProcessor p;
    p.prepareToPlay (48000.0, 512);

    set (p, "tubeMix", 10.0f);
    p.getStateSlots().setActivePresetId ("User/A");
    p.getStateSlots().switchToStateB();
    set (p, "tubeMix", 20.0f);
    p.getStateSlots().setActivePresetId ("User/B");
    p.getStateSlots().switchToStateA();
    set (p, "bypassOn", 1.0f);

    auto* gain = p.getValueTreeState().getParameter ("inputGain");
    std::atomic<bool> stop { false };
    std::atomic<int> changes { 0 };
    std::thread automation ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            gain->setValueNotifyingHost ((i & 1) != 0 ? 0.6f : 0.5f);
            changes.fetch_add (1);
        }
    });

    while (changes.load() == 0)
        std::this_thread::yield();

    for (int n = 0; n < 200; ++n)
    {
        switchToOtherSlot (p);

        EXPECT_FLOAT_EQ (realValue (p, "tubeMix"), p.getStateSlots().isStateA() ? 10.0f : 20.0f) << n;
        EXPECT_TRUE (bypassOn (p)) << n;
    }

    stop.store (true);
    automation.join();

    // Only the automated parameter may have marked anything.
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ (p.getStateSlots().getSlotDirtyMask (s) & ~1, 0) << s;
        EXPECT_TRUE (p.getStateSlots().isSlotBaselineValid (s));
    }
    EXPECT_EQ (p.getStateSlots().getSlotPresetId (0), "User/A");
    EXPECT_EQ (p.getStateSlots().getSlotPresetId (1), "User/B");

    // With the automation stopped, the listener follows the live slot exactly again.
    const auto live = p.getStateSlots().isStateA() ? 0 : 1;
    set (p, "inputGain", 0.0f);
    EXPECT_EQ (p.getStateSlots().getSlotDirtyMask (live), 0);
    set (p, "inputGain", 2.0f);
    EXPECT_EQ (p.getStateSlots().getSlotDirtyMask (live), 1);
}

// A host saving the state on its own thread while the editor switches slots and loads presets
// on the message thread: every save is a complete chunk that loads again.
TEST (SlotSwitchThread, HostSavesOnItsOwnThreadWhileSlotsChange)
{
    MorvVeltraneAudioProcessor p;
    p.prepareToPlay (48000.0, 512);

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 };
    std::vector<juce::MemoryBlock> chunks;
    std::thread host ([&]
    {
        while (! stop.load())
        {
            juce::MemoryBlock chunk;
            p.getStateInformation (chunk);
            if (chunks.size() < 50)
                chunks.push_back (chunk);
            saves.fetch_add (1);
        }
    });

    while (saves.load() == 0)
        std::this_thread::yield();

    for (int n = 0; n < 100; ++n)
    {
        switchToOtherSlot (p);
        set (p, "tubeMix", (float) n);
        p.getStateSlots().setActivePresetId ("User/Preset " + juce::String (n));
    }

    stop.store (true);
    host.join();

    ASSERT_FALSE (chunks.empty());
    for (const auto& chunk : chunks)
    {
        MorvVeltraneAudioProcessor target;
        load (target, chunk);
        EXPECT_TRUE (target.getStateSlots().getSlotPresetId (0) == "Factory/Default" || target.getStateSlots().getSlotPresetId (0).startsWith ("User/Preset "));
        EXPECT_TRUE (target.getStateSlots().isSlotBaselineValid (target.getStateSlots().isStateA() ? 0 : 1));
        juce::MemoryBlock blob;
        EXPECT_TRUE (target.getStateSlots().getSlotStateBlob (0, blob));
        EXPECT_TRUE (target.getStateSlots().getSlotStateBlob (1, blob));
    }
}

// The editor reads the live slot's preset id and mask on the message thread while the host
// restores projects on its own thread. In each project the preset ids name the slot that is
// live in it, so a reading that pairs the live index of one project with an id of the other
// is caught. The projects' slots hold no settings, so that restores are quick and many run.
TEST (SlotSwitchThread, LiveSlotInfoPairsEachIdWithItsSlotWhileTheHostRestores)
{
    MorvVeltraneAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    set (p, "tubeMix", 25.0f);

    auto projectWithLiveSlot = [&p] (bool aLive)
    {
        auto xml = chunkXml (chunkOf (p));
        xml->setAttribute ("isStateA", aLive ? 1 : 0);
        setText (*xml->getChildByName ("STATE_A"), juce::MemoryBlock().toBase64Encoding());
        setText (*xml->getChildByName ("STATE_B"), juce::MemoryBlock().toBase64Encoding());
        auto* meta = xml->getChildByName ("PRESET_META");
        meta->setAttribute ("slotAPath", aLive ? "User/live A" : "User/idle A");
        meta->setAttribute ("slotBPath", aLive ? "User/idle B" : "User/live B");
        return xmlChunk (*xml);
    };
    const juce::MemoryBlock projects[] = { projectWithLiveSlot (true), projectWithLiveSlot (false) };
    load (p, projects[1]);

    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 };
    std::thread host ([&]
    {
        for (int n = 0; ! stop.load(); ++n)
        {
            load (p, projects[n & 1]);
            restores.fetch_add (1);
        }
    });

    int readings[2] = { 0, 0 };
    int mismatches = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (restores.load() < 5000 && juce::Time::getMillisecondCounter() < deadline)
    {
        const auto info = p.getStateSlots().getLiveSlotInfo();
        ASSERT_TRUE (info.index == 0 || info.index == 1);
        ++readings[info.index];
        if (info.presetId != (info.index == 0 ? "User/live A" : "User/live B"))
            ++mismatches;
        EXPECT_EQ (info.dirtyMask & ~((1 << kNumTrackedParams) - 1), 0);
    }

    stop.store (true);
    host.join();

    EXPECT_EQ (mismatches, 0);
    EXPECT_GE (restores.load(), 1000);
    EXPECT_GT (readings[0], 0);
    EXPECT_GT (readings[1], 0);
}

// Any thread may read the live slot while the message thread switches: each reading is the
// index of one side of the switch together with that slot's own id.
TEST (SlotSwitchThread, LiveSlotInfoReadOnAnotherThreadWhileSwitching)
{
    MorvVeltraneAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.getStateSlots().setActivePresetId ("User/A");
    p.getStateSlots().switchToStateB();
    p.getStateSlots().setActivePresetId ("User/B");

    std::atomic<bool> stop { false };
    std::atomic<int> readings { 0 };
    std::atomic<int> mismatches { 0 };
    std::thread reader ([&]
    {
        while (! stop.load())
        {
            const auto info = p.getStateSlots().getLiveSlotInfo();
            if (info.presetId != (info.index == 0 ? "User/A" : "User/B") || info.dirtyMask != 0)
                mismatches.fetch_add (1);
            readings.fetch_add (1);
        }
    });

    while (readings.load() == 0)
        std::this_thread::yield();

    for (int n = 0; n < 200; ++n)
        switchToOtherSlot (p);

    stop.store (true);
    reader.join();
    EXPECT_EQ (mismatches.load(), 0);
}
