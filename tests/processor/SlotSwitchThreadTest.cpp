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

    auto* gain = p.getParameterTree().getParameter ("inputGain");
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
        if (p.getStateSlots().isStateA())
            p.getStateSlots().switchToStateB();
        else
            p.getStateSlots().switchToStateA();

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
        if (p.getStateSlots().isStateA())
            p.getStateSlots().switchToStateB();
        else
            p.getStateSlots().switchToStateA();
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
