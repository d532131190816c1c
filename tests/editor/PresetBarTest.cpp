#include "support/GestureRecorder.h"
#include "PresetEditorTestSupport.h"
#include "support/HostAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

using namespace veltrane::test;
using namespace veltrane::test::presetui;

namespace
{
const juce::String bullet (juce::CharPointer_UTF8 (" \xe2\x80\xa2 "));

// An editor on a processor whose preset folders hold only what the test writes before opening.
class PresetBarTest : public ::testing::Test
{
protected:
    void SetUp() override { clearPresets (fixture.processor); }

    MorvVeltraneAudioProcessorEditor& open() { return fixture.open(); }
    MorvVeltraneAudioProcessor& processor() { return fixture.processor; }
    PresetBar& bar() { return fixture.editor->getPresetBar(); }

    juce::File write (const juce::String& id, ParamValues values = {}) { return writePreset (processor(), id, values); }

    juce::String displayName() { return fixture.editor->presetDisplayButton.getProperties()["presetName"].toString(); }

    EditorFixture fixture;
};
} // namespace

// The step list here: Factory/Default, Factory/A, Factory/B, User/X. Each preset sets its own
// input gain, so the values show which file was loaded.
TEST_F (PresetBarTest, StepsWrapAroundAndAnUnknownIdStepsFromTheTop)
{
    write ("Factory/Default", { { ParamIDs::inputGain, 1.0f } });
    write ("Factory/A", { { ParamIDs::inputGain, 2.0f } });
    write ("Factory/B", { { ParamIDs::inputGain, 3.0f } });
    write ("User/X", { { ParamIDs::inputGain, 4.0f } });
    open();

    struct Step
    {
        const char* from; // the live slot's id before the step
        int direction;
        const char* loaded;
        float gain;
    };
    const Step steps[] = {
        { "Factory/Default", +1, "Factory/A", 2.0f },
        { "User/X", +1, "Factory/Default", 1.0f },   // ">" on the last wraps to the first
        { "Factory/Default", -1, "User/X", 4.0f },   // "<" on the first wraps to the last
        { "factory/b", -1, "Factory/A", 2.0f },      // ids match with case ignored
        { "User/Gone", +1, "Factory/A", 2.0f },      // not in the list: counts as the first entry
        { "User/Gone", -1, "User/X", 4.0f },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.from) + (s.direction > 0 ? " >" : " <"));
        processor().getStateSlots().setActivePresetId (s.from);
        setParameterValue (processor(), ParamIDs::inputGain, 0.0f);
        bar().stepPreset (s.direction);
        EXPECT_EQ (liveSlot (processor()).presetId, s.loaded);
        EXPECT_FLOAT_EQ (param (processor(), ParamIDs::inputGain), s.gain);
        EXPECT_EQ (liveSlot (processor()).dirtyMask, 0);
    }
}

// File names are case-sensitive here, so "User/a" and "User/A" are two presets: each steps on
// to its own neighbours. An id that matches no preset exactly still finds one with case ignored.
TEST_F (PresetBarTest, IdsThatDifferOnlyInCaseAreTwoStepsOfTheList)
{
    write ("Factory/Default");
    write ("User/a");
    write ("User/A");
    write ("User/b");
    open();

    const auto list = fixture.editor->getPresetCatalogue().buildPresetStepList();
    ASSERT_EQ (list.size(), 4u);
    const auto n = list.size();

    for (size_t i = 0; i < n; ++i)
    {
        for (const auto direction : { +1, -1 })
        {
            SCOPED_TRACE (list[i] + (direction > 0 ? " >" : " <"));
            processor().getStateSlots().setActivePresetId (list[i]);
            bar().stepPreset (direction);
            EXPECT_EQ (liveSlot (processor()).presetId, list[(i + n + (size_t) direction) % n]);
        }
    }

    processor().getStateSlots().setActivePresetId ("user/B");
    bar().stepPreset (+1);
    EXPECT_EQ (liveSlot (processor()).presetId, "Factory/Default"); // from "User/b", the last, wraps to the first
}

// An empty id stands for the default preset, and only the default preset has a stand-in: without
// "Factory/Default" a bare "Default" loads in its place (as after deleting the live preset). A
// missing preset of any other name is not replaced by the default (see PresetPickTest).
TEST_F (PresetBarTest, AnEmptyIdLoadsTheDefaultPresetWhichFallsBackToABareDefault)
{
    write ("Factory/Default", { { ParamIDs::inputGain, 1.5f } });
    write ("User/X", { { ParamIDs::inputGain, 4.0f } });
    open();

    for (const juce::String id : { "", "  " })
    {
        SCOPED_TRACE (id);
        bar().loadPresetById ("User/X");
        ASSERT_EQ (liveSlot (processor()).presetId, "User/X");

        EXPECT_TRUE (bar().loadPresetById (id));
        EXPECT_EQ (liveSlot (processor()).presetId, "Factory/Default");
        EXPECT_FLOAT_EQ (param (processor(), ParamIDs::inputGain), 1.5f);
        EXPECT_EQ (displayName(), "Default");
    }

    ASSERT_TRUE (storeOf (processor()).factoryFolder.getChildFile ("Default.morv").deleteFile());
    write ("Default", { { ParamIDs::inputGain, 7.0f } });
    EXPECT_TRUE (bar().loadPresetById ("Factory/Default"));
    EXPECT_EQ (liveSlot (processor()).presetId, "Default");
    EXPECT_FLOAT_EQ (param (processor(), ParamIDs::inputGain), 7.0f);
}

// Duplicate names carry their folder, a dirty slot a star after the name (in the button text,
// not in the name property), and the tooltip is the id.
TEST_F (PresetBarTest, DisplayShowsFolderForDuplicateNamesTheDirtyStarAndTheIdAsTooltip)
{
    write ("Factory/Default");
    write ("User/Drums/Kick");
    write ("User/Kick");
    write ("Factory/Bass");
    write ("User/Bass");
    write ("Snare");
    write ("Drums/Snare");
    write ("User/Solo");
    auto& editor = open();

    struct Case
    {
        const char* id;
        bool makeDirty;
        juce::String name;
        juce::String text;
    };
    const Case cases[] = {
        { "User/Kick", false, "User" + bullet + "Kick", " User" + bullet + "Kick " },
        { "User/Drums/Kick", false, "User" + bullet + "Kick", " User" + bullet + "Kick " },
        { "User/Solo", false, "Solo", " Solo " },
        { "User/Bass", true, "User" + bullet + "Bass", " User" + bullet + "Bass  *" },
        { "Factory/Bass", false, "Factory" + bullet + "Bass", " Factory" + bullet + "Bass " },
        { "Snare", false, "User" + bullet + "Snare", " User" + bullet + "Snare " }, // no folder: "User"
        { "Factory/Default", true, "Default", " Default  *" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        ASSERT_TRUE (bar().loadPresetById (c.id));
        if (c.makeDirty)
        {
            setParameterValue (processor(), ParamIDs::tubeMix, param (processor(), ParamIDs::tubeMix) + 10.0f);
            // The processor's broadcast reaches the display through the message loop.
            ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.presetDisplayButton.getButtonText().endsWith ("*"); }));
        }

        EXPECT_EQ (displayName(), c.name);
        EXPECT_EQ ((bool) editor.presetDisplayButton.getProperties()["presetDirty"], c.makeDirty);
        EXPECT_EQ (editor.presetDisplayButton.getButtonText(), c.text);
        EXPECT_EQ (editor.presetDisplayButton.getTooltip(), c.id);
    }
}

// Resting the display's pointer on the preset name shows the preset's id in a tip inside the
// window, in front of everything, drawn as the window's look draws a tooltip of that text; moving
// off the name hides it again. A real window under the display: the tip follows the pointer.
TEST_F (PresetBarTest, RestingThePointerOnThePresetNameShowsItsId)
{
    write ("Factory/Default");
    write ("User/Drums/Kick");
    auto& editor = fixture.open (true);
    ASSERT_TRUE (bar().loadPresetById ("User/Drums/Kick"));
    pumpMessagesFor (400); // the load's flash ends

    auto& tip = editor.getTooltipWindow();
    EXPECT_EQ (tip.getParentComponent(), &editor);
    EXPECT_FALSE (tip.isVisible());

    fixture.window->move (fixture.centreInWindow (editor.presetDisplayButton));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tip.isVisible(); }, 4000));
    EXPECT_EQ (editor.getIndexOfChildComponent (&tip), editor.getNumChildComponents() - 1);
    EXPECT_TRUE (editor.getLocalBounds().contains (tip.getBounds()));

    // What the tip shows: exactly the look's tooltip for the id, and not for another text.
    const auto shown = tip.createComponentSnapshot (tip.getLocalBounds());
    const auto drawn = [&] (const juce::String& text)
    {
        juce::Image image (shown.getFormat(), tip.getWidth(), tip.getHeight(), true);
        juce::Graphics g (image);
        tip.getLookAndFeel().drawTooltip (g, text, tip.getWidth(), tip.getHeight());
        return image;
    };
    EXPECT_TRUE (samePixels (shown, drawn ("User/Drums/Kick")));
    EXPECT_FALSE (samePixels (shown, drawn ("User/Drums/Kicks")));

    // Off the name (over the background, which has no tip) it goes.
    fixture.window->move ({ 20.0f, 590.0f });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! tip.isVisible(); }, 2000));

    // A host holds the window inside its own, hides that under a showing tip, and shows it again
    // once the pointer is elsewhere; nothing tells JUCE that the pointer left until the window is
    // shown again (the X server then sends the crossing event). The tip goes with the window, and
    // the window comes back with neither tip nor hover until the pointer rests on something again.
    ASSERT_TRUE (fixture.window->setInHostWindowShowing (true));
    fixture.window->move (fixture.centreInWindow (editor.presetDisplayButton));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tip.isVisible(); }, 4000));
    ASSERT_TRUE (fixture.window->setInHostWindowShowing (false));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! tip.isVisible(); }, 1000)) << "the tip outlived its window";

    const auto elsewhere = fixture.window->localPointToGlobal (juce::Point<float> ((float) fixture.window->getWidth() + 60.0f, 60.0f));
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (elsewhere);
    ASSERT_TRUE (fixture.window->setInHostWindowShowing (true));
    pumpMessagesFor (1500);
    EXPECT_FALSE (tip.isVisible()) << "a tip came back with the window";
    EXPECT_EQ (editor.presetDisplayButton.getHoverLevel(), 0.0f) << "the name kept its hover";
}

TEST_F (PresetBarTest, LiveIdWhoseFileIsGoneShowsTheDefaultAndKeepsTheId)
{
    write ("Factory/Default");
    const auto file = write ("User/Soon Gone");
    auto& editor = open();
    ASSERT_TRUE (bar().loadPresetById ("User/Soon Gone"));
    ASSERT_TRUE (file.deleteFile());

    bar().updatePresetDisplay();
    EXPECT_EQ (displayName(), "Default");
    EXPECT_EQ (editor.presetDisplayButton.getTooltip(), "Factory/Default");
    EXPECT_EQ (liveSlot (processor()).presetId, "User/Soon Gone");
}

// Bypass belongs to no preset, and no road of a load moves it, not even for a moment: a host
// hears no change of it (a host writing automation would record one in the bypass lane), and
// its audio thread, playing throughout, gives a bypassed track exactly its input. Every file
// holds the other bypass value, as presets saved while playing (the factory ones too) or while
// bypassed do. The other controls take the loaded file's values, and the overlay follows the
// bypass.
TEST (PresetLoadThread, NoLoadBesideTheAudioThreadMovesBypass)
{
    const std::map<juce::String, float> inputGainOf { { "Factory/Default", 1.0f }, { "Factory/Warm", 2.0f },
                                                      { "User/Other", 3.0f }, { "User/Doomed", 4.0f } };
    using Editor = MorvVeltraneAudioProcessorEditor;
    struct Road
    {
        const char* what;
        std::function<void (EditorFixture&, Editor&, float fileBypass)> load;
    };
    const Road roads[] = {
        { "a row of the menu", [] (EditorFixture&, Editor& e, float) { EXPECT_TRUE (e.getPresetBar().loadListedPreset ("User/Other")); } },
        { "> and <", [] (EditorFixture&, Editor& e, float) { e.getPresetBar().stepPreset (+1); e.getPresetBar().stepPreset (-1); } },
        { "an empty id, for the default", [] (EditorFixture&, Editor& e, float) { EXPECT_TRUE (e.getPresetBar().loadPresetById ({})); } },
        { "the default after a delete",
          [] (EditorFixture& f, Editor& e, float fileBypass)
          {
              writePreset (f.processor, "User/Doomed", { { ParamIDs::bypassOn, fileBypass }, { ParamIDs::inputGain, 4.0f } });
              e.getPresetCatalogue().refreshPresetCache();
              EXPECT_TRUE (e.getPresetBar().loadPresetById ("User/Doomed"));
              e.getPresetSaveDelete().deleteConfirmedPreset (1, "User/Doomed");
              EXPECT_EQ (liveSlot (f.processor).presetId, "Factory/Default");
          } },
    };

    for (const bool bypassed : { true, false })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "playing");
        EditorFixture f;
        clearPresets (f.processor);
        const auto inFile = bypassed ? 0.0f : 1.0f;
        for (const auto& [id, gain] : inputGainOf)
            writePreset (f.processor, id, { { ParamIDs::bypassOn, inFile }, { ParamIDs::inputGain, gain } });
        setParameterValue (f.processor, ParamIDs::bypassOn, bypassed ? 1.0f : 0.0f);
        auto& editor = f.open();

        HostAudioThread audio (f.processor);
        ASSERT_TRUE (audio.waitForBlocks (100)); // past the bypass fade
        const auto before = audio.counts();
        GestureRecorder host (f.processor);

        for (const auto& road : roads)
        {
            SCOPED_TRACE (road.what);
            for (int i = 0; i < 5; ++i)
            {
                road.load (f, editor, inFile);
                const auto live = liveSlot (f.processor).presetId;
                ASSERT_EQ (inputGainOf.count (live), 1u) << live;
                EXPECT_FLOAT_EQ (param (f.processor, ParamIDs::inputGain), inputGainOf.at (live));
                EXPECT_EQ (liveSlot (f.processor).dirtyMask, 0);
                EditorFixture::pump (5);
            }
        }

        EXPECT_TRUE (host.changes[kBypassOn].empty()) << host.changes[kBypassOn].size() << " bypass changes";
        EXPECT_EQ (host.begins[kBypassOn], 0);
        EXPECT_EQ (param (f.processor, ParamIDs::bypassOn), bypassed ? 1.0f : 0.0f);
        EXPECT_GT (host.changes[kInputGain].size(), 0u) << "the other controls are heard as before";

        ASSERT_TRUE (audio.waitForBlocks (10));
        const auto played = audio.counts() - before;
        if (bypassed)
            EXPECT_EQ (played.notTheInput, 0) << "of " << played.blocks << " blocks";
        else
            EXPECT_EQ (played.theInput, 0) << "of " << played.blocks << " blocks";

        EditorFixture::pump (400); // the overlay's fade and any asynchronous update
        EXPECT_EQ (editor.bypassOverlay.isVisible(), bypassed);
        EXPECT_EQ (editor.bypassButton.getToggleState(), bypassed);
    }
}

// The background of the loaded preset's mode is there at once, with no cross-fade, and the
// asynchronous parameter update that follows starts none either.
TEST_F (PresetBarTest, LoadSetsTheModeBackgroundAtOnce)
{
    write ("Factory/Default", { { ParamIDs::cleanMode, 0.0f } });
    write ("User/Velter", { { ParamIDs::cleanMode, 1.0f } });
    write ("User/Clean", { { ParamIDs::cleanMode, 2.0f } });
    auto& editor = open();

    struct Case
    {
        const char* id;
        float mode1, mode2;
    };
    for (const auto& c : { Case { "User/Velter", 1.0f, 0.0f }, Case { "User/Clean", 0.0f, 1.0f },
                           Case { "Factory/Default", 0.0f, 0.0f } })
    {
        SCOPED_TRACE (c.id);
        ASSERT_TRUE (bar().loadPresetById (c.id));
        for (int pass = 0; pass < 2; ++pass)
        {
            EXPECT_EQ (editor.mode1BackgroundOverlay.getOpacity(), c.mode1);
            EXPECT_EQ (editor.mode2BackgroundOverlay.getOpacity(), c.mode2);
            EXPECT_FALSE (editor.mode1BackgroundOverlay.isFading());
            EXPECT_FALSE (editor.mode2BackgroundOverlay.isFading());
            EditorFixture::pump (60);
        }
    }
}

// A load that does not happen must not look like one: the slot keeps its id, its values and its
// dirty state, nothing flashes, and the user is told.
TEST_F (PresetBarTest, FailedLoadKeepsTheSlotAndSaysSo)
{
    struct Case
    {
        const char* what;
        const char* id;
        std::function<void (MorvVeltraneAudioProcessor&)> arrange;
    };
    const Case cases[] = {
        { "a file that does not parse", "User/Broken",
          [] (MorvVeltraneAudioProcessor& p) { ASSERT_TRUE (presets::writeTextFile (storeOf (p).userFolder.getChildFile ("Broken.morv"), "<VeltraneParamsV2><PARAM")); } },
        { "a file of another plug-in", "User/Foreign",
          [] (MorvVeltraneAudioProcessor& p) { ASSERT_TRUE (presets::writeTextFile (storeOf (p).userFolder.getChildFile ("Foreign.morv"), "<OtherParams><PARAM id=\"inputGain\" value=\"9\"/></OtherParams>")); } },
        { "a missing file with no default on disk", "User/Gone",
          [] (MorvVeltraneAudioProcessor& p) { ASSERT_TRUE (storeOf (p).factoryFolder.getChildFile ("Default.morv").deleteFile()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorFixture f;
        clearPresets (f.processor);
        writePreset (f.processor, "Factory/Default");
        writePreset (f.processor, "User/Good", { { ParamIDs::inputGain, 2.0f } });
        auto& editor = f.open (true); // the message is a dialog, which takes the keyboard focus
        ASSERT_TRUE (editor.getPresetBar().loadPresetById ("User/Good"));
        setParameterValue (f.processor, ParamIDs::inputGain, 5.0f);
        const auto before = liveSlot (f.processor);
        ASSERT_NE (before.dirtyMask, 0);
        // The first load's flash is over.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! editor.presetFlashOverlay.isTimerRunning(); }));

        c.arrange (f.processor);
        EXPECT_FALSE (editor.getPresetBar().loadPresetById (c.id));

        const auto after = liveSlot (f.processor);
        EXPECT_EQ (after.presetId, "User/Good");
        EXPECT_EQ (after.dirtyMask, before.dirtyMask);
        EXPECT_FLOAT_EQ (param (f.processor, ParamIDs::inputGain), 5.0f);
        EXPECT_FALSE (editor.presetFlashOverlay.isTimerRunning());

        const auto dialog = topDialog (editor);
        ASSERT_TRUE (dialog);
        EXPECT_EQ (dialog.title(), "Preset Not Loaded");
        EXPECT_TRUE (dialog.message().contains (juce::String (c.id).fromLastOccurrenceOf ("/", false, false)));
        EXPECT_EQ (dialog.buttons(), juce::StringArray ({ "OK" }));
    }
}

// The display reads the live slot's id and dirty mask while a host restores a state on its own
// thread: each reading is one consistent copy (ThreadSanitizer checks the access).
TEST_F (PresetBarTest, DisplayReadsTheLiveSlotWhileTheHostLoadsStateOnAnotherThread)
{
    write ("Factory/Default");
    write ("User/One", { { ParamIDs::inputGain, 1.0f } });
    write ("User/Two", { { ParamIDs::inputGain, 2.0f } });
    auto& editor = open();

    juce::MemoryBlock chunks[2];
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE (bar().loadPresetById (i == 0 ? "User/One" : "User/Two"));
        processor().getStateInformation (chunks[i]);
    }

    std::atomic<bool> stop { false };
    std::thread host ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
            processor().setStateInformation (chunks[i % 2].getData(), (int) chunks[i % 2].getSize());
    });

    for (int i = 0; i < 300; ++i)
    {
        bar().updatePresetDisplay();
        const auto tooltip = editor.presetDisplayButton.getTooltip();
        EXPECT_TRUE (tooltip == "User/One" || tooltip == "User/Two") << tooltip;
    }

    stop = true;
    host.join();
}
