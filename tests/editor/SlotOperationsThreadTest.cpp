#include "PresetEditorTestSupport.h"
#include "processor/SlotTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

using namespace veltrane::test;
using namespace veltrane::test::presetui;

namespace
{
// Every slot's settings carry a marker, the depth, that goes only with the preset the slot
// names: "User/Marker k" sets it to 3k dB, and the defaults ("Factory/Default", what a reset
// gives and what the processor starts with) hold 0 dB. Nothing else in the test moves it, so a
// slot whose depth does not go with its name holds the other slot's settings.
constexpr int numMarkerPresets = 5;

juce::String markerPresetId (int k)
{
    return "User/Marker " + juce::String (k);
}

// The depth that a slot of this name holds; NaN for a name the test never gives.
float markerOf (const juce::String& presetId)
{
    if (presetId == "Factory/Default")
        return 0.0f;
    for (int k = 1; k <= numMarkerPresets; ++k)
        if (presetId == markerPresetId (k))
            return 3.0f * (float) k;
    return std::numeric_limits<float>::quiet_NaN();
}

bool goesWith (float depth, const juce::String& presetId)
{
    return std::abs (depth - markerOf (presetId)) < 1.0e-3f; // false for NaN
}

float depthInTree (const juce::ValueTree& tree)
{
    const auto value = slot_test::paramInTree (tree, ParamIDs::depthGain);
    return value.isVoid() ? std::numeric_limits<float>::quiet_NaN() : (float) value;
}

// Slots of a saved chunk whose settings do not go with their name (a chunk that does not
// parse counts both).
int mismatchesInChunk (const juce::MemoryBlock& chunk)
{
    const auto xml = slot_test::chunkXml (chunk);
    auto* meta = xml != nullptr ? xml->getChildByName ("PRESET_META") : nullptr;
    if (meta == nullptr)
        return 2;

    int mismatches = 0;
    for (const auto* name : { "A", "B" })
    {
        const auto* state = xml->getChildByName (juce::String ("STATE_") + name);
        const auto depth = state != nullptr ? depthInTree (slot_test::treeFromText (state->getAllSubText()))
                                            : std::numeric_limits<float>::quiet_NaN();
        if (! goesWith (depth, meta->getStringAttribute (juce::String ("slot") + name + "Path")))
            ++mismatches;
    }
    return mismatches;
}

// The processor's own slots, between two operations: the live slot's parameters and the other
// slot's stored settings each go with the slot's name.
int mismatchesInProcessor (MorvVeltraneAudioProcessor& processor)
{
    auto& slots = processor.getStateSlots();
    const AbStateSlots::ScopedOperation operation (slots);

    const auto live = slots.isStateA() ? 0 : 1;
    const auto liveDepth = slot_test::realValue (processor, ParamIDs::depthGain);
    const auto otherDepth = depthInTree (slot_test::blobTree (slots.getStoredSlotBlob (1 - live)));

    return (goesWith (liveDepth, slots.getSlotPresetId (live)) ? 0 : 1)
           + (goesWith (otherDepth, slots.getSlotPresetId (1 - live)) ? 0 : 1);
}
} // namespace

// A host saves the state about every millisecond on a thread of its own and restores an
// earlier save every third step, its audio thread plays and its automation thread moves
// parameters in gestures, while the user works the A/B slots and loads presets in the window.
// Every saved chunk, and the processor's own slots at every step, must pair each slot's
// settings with that slot's name.
TEST (SlotOperationsThread, HostSavesAndRestoresNeverSwapTheSlotsTheWindowWorksOn)
{
    EditorFixture fixture;
    auto& processor = fixture.processor;
    for (int k = 1; k <= numMarkerPresets; ++k)
        writePreset (processor, markerPresetId (k),
                     { { ParamIDs::depthGain, markerOf (markerPresetId (k)) }, { ParamIDs::inputGain, (float) k } });

    processor.prepareToPlay (48000.0, 256);
    auto& editor = fixture.open();
    auto& abCompare = editor.getAbCompare();
    auto& presetBar = editor.getPresetBar();
    ASSERT_EQ (mismatchesInProcessor (processor), 0);

    std::atomic<bool> stop { false };
    using namespace std::chrono_literals;

    std::vector<juce::MemoryBlock> saved; // the host thread's until it is joined
    std::atomic<int> saves { 0 }, restores { 0 };
    std::thread host ([&]
    {
        std::minstd_rand random (1);
        for (int step = 0; ! stop.load(); ++step)
        {
            juce::MemoryBlock chunk;
            processor.getStateInformation (chunk);
            saved.push_back (std::move (chunk));
            saves.fetch_add (1);

            if (step % 3 == 2)
            {
                const auto& earlier = saved[random() % saved.size()];
                processor.setStateInformation (earlier.getData(), (int) earlier.getSize());
                restores.fetch_add (1);
            }
            std::this_thread::sleep_for (1ms);
        }
    });

    std::atomic<int> blocks { 0 }, nonFiniteBlocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (2);
        while (! stop.load())
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);

            processor.processBlock (buffer, midi);
            if (! std::isfinite (buffer.getMagnitude (0, buffer.getNumSamples())))
                nonFiniteBlocks.fetch_add (1);
            blocks.fetch_add (1);
            std::this_thread::sleep_for (2ms);
        }
    });

    // Everything the automation moves is tracked, and none of it is the marker.
    std::atomic<int> gestures { 0 };
    std::thread automation ([&]
    {
        const char* automated[] = { ParamIDs::inputGain, ParamIDs::tubeMix, ParamIDs::tapeMix, ParamIDs::toneTilt, ParamIDs::fetMix };
        juce::Random random (3);
        for (int n = 0; ! stop.load(); ++n)
        {
            auto* parameter = processor.getValueTreeState().getParameter (automated[n % 5]);
            parameter->beginChangeGesture();
            for (int i = 0; i < 8; ++i)
            {
                parameter->setValueNotifyingHost (random.nextFloat());
                std::this_thread::sleep_for (200us);
            }
            parameter->endChangeGesture();
            gestures.fetch_add (1);
        }
    });

    // The message thread: the window's own A/B and preset actions, then the message loop. It
    // runs for at least 3 s and until every thread has done its share; a slow machine (a loaded
    // one under ThreadSanitizer) takes longer instead of failing. The time-out only stops a run
    // that makes no progress.
    constexpr int wantedSaves = 600, wantedRestores = 200, wantedOperations = 300;
    std::minstd_rand random (4);
    int operations = 0, processorMismatches = 0;
    const auto start = juce::Time::getMillisecondCounter();
    auto running = [&]
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        const auto enough = saves.load() >= wantedSaves && restores.load() >= wantedRestores
                            && operations >= wantedOperations && blocks.load() > 0 && gestures.load() > 0;
        return elapsed < 3000 || (! enough && elapsed < 120000);
    };
    while (running())
    {
        const auto slot = (int) (random() % 2);
        switch (random() % 10)
        {
            case 0: case 1: case 2: abCompare.switchToOtherSlot(); break;
            case 3: case 4: case 5: presetBar.loadPresetById (markerPresetId (1 + (int) (random() % numMarkerPresets))); break;
            case 6: abCompare.copySlotToOther (slot); break;
            case 7: abCompare.copyStateToClipboard (slot); break;
            case 8: abCompare.pasteStateFromClipboard (slot); break;
            default: abCompare.resetStateSlot (slot); break;
        }
        ++operations;
        processorMismatches += mismatchesInProcessor (processor);
        pumpMessagesFor (1);
    }

    stop.store (true);
    host.join();
    audio.join();
    automation.join();

    int chunkMismatches = 0;
    for (const auto& chunk : saved)
        chunkMismatches += mismatchesInChunk (chunk);

    EXPECT_EQ (chunkMismatches, 0) << "slots in " << saved.size() << " saved chunks";
    EXPECT_EQ (processorMismatches, 0) << "slots in " << operations << " operations";
    EXPECT_EQ (mismatchesInProcessor (processor), 0);
    EXPECT_EQ (nonFiniteBlocks.load(), 0);

    // Every thread did its share.
    EXPECT_GE (saves.load(), wantedSaves);
    EXPECT_GE (restores.load(), wantedRestores);
    EXPECT_GE (operations, wantedOperations);
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (gestures.load(), 0);
}
