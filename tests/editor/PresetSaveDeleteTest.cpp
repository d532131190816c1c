#include "PresetEditorTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace veltrane::test;
using namespace veltrane::test::presetui;

namespace
{
const juce::String invalidNameMessage (
    "That preset name is not valid on macOS/Windows. Remove reserved characters or trailing dots/spaces.");

// The editor in a real window (its dialogs take the keyboard focus), on the installed factory
// presets and an empty user folder.
class PresetSaveDeleteTest : public ::testing::Test
{
protected:
    void SetUp() override { fixture.open (true); }

    MorvVeltraneAudioProcessorEditor& editor() { return *fixture.editor; }
    MorvVeltraneAudioProcessor& processor() { return fixture.processor; }
    PresetManager& store() { return storeOf (processor()); }
    PresetSaveDelete& flows() { return editor().getPresetSaveDelete(); }
    juce::File userFile (const juce::String& name) { return store().userFolder.getChildFile (name + ".morv"); }
    int openDialogs() { return editor().getDialogs().getOpenDialogCount(); }

    // The input gain a preset file holds, read by loading it into the parameters.
    float savedGain (const juce::File& file)
    {
        setParameterValue (processor(), ParamIDs::inputGain, -40.0f);
        EXPECT_TRUE (store().loadPresetFile (file)) << file.getFullPathName();
        return param (processor(), ParamIDs::inputGain);
    }

    juce::StringArray userFiles()
    {
        juce::StringArray names;
        for (const auto& f : store().userFolder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            names.add (f.getRelativePathFrom (store().userFolder));
        names.sort (false);
        return names;
    }

    EditorFixture fixture;
};

juce::String repeated (const char* text, int times)
{
    return juce::String::repeatedString (text, times);
}
} // namespace

// What a typed name is saved as. Every save writes one file, User/<saved>.morv, holding the live
// parameters, and that preset is then the live slot's, clean; a name with nothing valid left
// writes nothing and says "Invalid Name".
TEST_F (PresetSaveDeleteTest, TypedNamesAndWhatIsSaved)
{
    struct Case
    {
        juce::String typed;
        juce::String saved; // empty: "Invalid Name"
    };
    const Case cases[] = {
        { "  My:Preset?.morv  ", "My Preset" },
        { "Con", {} },
        { "con.txt", {} },
        { "LPT3.mix", {} },
        { "Aux", {} },
        { "COM0", "COM0" },
        { "COM10", "COM10" },
        { "Console", "Console" },
        { ". . .", {} },
        { "<>|", {} },
        { "Name.MORV", "Name" },
        { "Tab\there\nand\r\nthere", "Tab here and there" },
        { "Two  spaces   inside", "Two spaces inside" },
        { "Trailing dots... ", "Trailing dots" },
        { "Wait..What", "Wait..What" },
        { "a.morv.morv", "a" },                    // the extension goes however often it is typed
        { "b.MORV.morv .morv", "b" },
        { repeated ("abcdefghij", 7), repeated ("abcdefghij", 6) + "abcd" }, // 70 characters: the first 64
        { repeated ("x", 63) + " yyyyyy", repeated ("x", 63) },              // cut, then trimmed
        { repeated ("p", 63) + ".qqqqqq", repeated ("p", 63) },              // cut ending in "."
        { repeated ("m", 59) + ".morv" + "zzz", repeated ("m", 59) },        // cut ending in ".morv"
    };

    float gain = -6.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("typed \"" + c.typed + "\"");
        const auto filesBefore = userFiles();
        const auto liveBefore = liveSlot (processor()).presetId;
        gain += 0.5f;
        setParameterValue (processor(), ParamIDs::inputGain, gain);

        flows().handleSavePresetResult (1, c.typed);

        if (c.saved.isEmpty())
        {
            const auto dialog = topDialog (editor());
            ASSERT_TRUE (dialog);
            EXPECT_EQ (dialog.title(), "Invalid Name");
            EXPECT_EQ (dialog.message(), invalidNameMessage);
            EXPECT_EQ (dialog.buttons(), juce::StringArray ({ "OK" }));
            EXPECT_EQ (userFiles(), filesBefore);
            EXPECT_EQ (liveSlot (processor()).presetId, liveBefore);
            answerTopDialog (editor(), true);
            continue;
        }

        EXPECT_EQ (openDialogs(), 0);
        auto expectedFiles = filesBefore;
        expectedFiles.add (c.saved + ".morv");
        expectedFiles.sort (false);
        EXPECT_EQ (userFiles(), expectedFiles);

        const auto live = liveSlot (processor());
        EXPECT_EQ (live.presetId, "User/" + c.saved);
        EXPECT_EQ (live.dirtyMask, 0);
        EXPECT_FLOAT_EQ (param (processor(), ParamIDs::inputGain), gain);
        EXPECT_EQ (editor().presetDisplayButton.getTooltip(), "User/" + c.saved);
        EXPECT_FLOAT_EQ (savedGain (userFile (c.saved)), gain);
    }
}

TEST_F (PresetSaveDeleteTest, ExistingNameAsksBeforeOverwriting)
{
    setParameterValue (processor(), ParamIDs::inputGain, 1.0f);
    flows().handleSavePresetResult (1, "Twice");
    const auto firstText = userFile ("Twice").loadFileAsString();
    processor().getStateSlots().setActivePresetId ("Factory/Crunchy");

    // "Cancel" writes nothing and loads nothing.
    setParameterValue (processor(), ParamIDs::inputGain, 7.0f);
    flows().handleSavePresetResult (1, " Twice.morv ");
    auto dialog = topDialog (editor());
    ASSERT_TRUE (dialog);
    EXPECT_EQ (dialog.title(), "Overwrite Preset");
    EXPECT_EQ (dialog.message(), "\"Twice\" already exists. Overwrite it?");
    EXPECT_EQ (dialog.buttons(), juce::StringArray ({ "OVERWRITE", "CANCEL" }));
    answerTopDialog (editor(), false);
    EXPECT_EQ (userFile ("Twice").loadFileAsString(), firstText);
    EXPECT_EQ (liveSlot (processor()).presetId, "Factory/Crunchy");
    EXPECT_NE (liveSlot (processor()).dirtyMask, 0);

    // "Overwrite" saves and loads it.
    flows().handleSavePresetResult (1, "Twice");
    answerTopDialog (editor(), true);
    EXPECT_EQ (openDialogs(), 0);
    EXPECT_EQ (liveSlot (processor()).presetId, "User/Twice");
    EXPECT_EQ (liveSlot (processor()).dirtyMask, 0);
    EXPECT_FLOAT_EQ (savedGain (userFile ("Twice")), 7.0f);
}

TEST_F (PresetSaveDeleteTest, CancelledNameDialogSavesNothing)
{
    flows().handleSavePresetResult (0, "Not Saved");
    EXPECT_TRUE (userFiles().isEmpty());
    EXPECT_EQ (openDialogs(), 0);
    EXPECT_EQ (liveSlot (processor()).presetId, "Factory/Default");
}

TEST (PresetSaveFailureTexts, EveryCodeHasItsTitleAndMessage)
{
    struct Case
    {
        int code;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        { 1, "Invalid Name", "That preset name is not valid on macOS/Windows. Remove reserved characters or trailing dots/spaces." },
        { 2, "Preset Folder Error", "The preset folder could not be created." },
        { 3, "No Write Access", "This preset location is not writable. Check folder permissions." },
        { 4, "Temporary File Error", "A temporary preset file could not be created." },
        { 5, "Write Error", "The preset data could not be written to disk." },
        { 6, "Commit Error", "The preset file could not replace the target file." },
        { 7, "Save Failed", "The preset could not be saved." },
        { 99, "Save Failed", "" },
    };
    for (const auto& c : cases)
    {
        const auto text = describeSaveFailure (c.code);
        EXPECT_EQ (text.title, c.title) << c.code;
        EXPECT_EQ (text.message, c.message) << c.code;
    }
}

// Saves that fail for real on disk: each shows its message with a single "OK", writes nothing and
// leaves the live slot as it was.
TEST_F (PresetSaveDeleteTest, FailedSaveShowsItsMessageAndChangesNothing)
{
    struct Case
    {
        const char* what;
        const char* title;
        const char* message;
        std::function<void()> arrange;
        std::function<std::unique_ptr<presets::ScopedLimit>()> limit;
    };

    const auto user = store().userFolder;
    std::vector<Case> cases = {
        { "a file where the User folder should be", "Preset Folder Error", "The preset folder could not be created.",
          [&] { ASSERT_TRUE (user.deleteRecursively()); ASSERT_TRUE (presets::writeTextFile (user, "not a folder")); }, {} },
        { "no file descriptor left for the temporary file", "Temporary File Error", "A temporary preset file could not be created.", {},
          [] {
              const auto lowestFree = ::open ("/dev/null", O_RDONLY); // the number the next open gets
              ::close (lowestFree);
              return std::make_unique<presets::ScopedLimit> (RLIMIT_NOFILE, (rlim_t) lowestFree);
          } },
        { "a file size limit cutting the write short", "Write Error", "The preset data could not be written to disk.", {},
          [] { return std::make_unique<presets::ScopedLimit> (RLIMIT_FSIZE, (rlim_t) 100); } },
        { "a folder where the target should be", "Commit Error", "The preset file could not replace the target file.",
          [&] { ASSERT_TRUE (presets::writeTextFile (user.getChildFile ("Target.morv/inside.txt"), "inside")); }, {} },
    };
    if (::geteuid() != 0) // root writes whatever the permissions say
        cases.push_back ({ "a read-only User folder", "No Write Access",
                          "This preset location is not writable. Check folder permissions.", [&] { ASSERT_TRUE (user.setReadOnly (true)); }, {} });

    std::signal (SIGXFSZ, SIG_IGN); // past the size limit, writes fail instead of ending the process

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (user.deleteRecursively());
        ASSERT_TRUE (user.createDirectory().wasOk());
        ASSERT_TRUE (editor().getPresetBar().loadPresetById ("Factory/Crunchy"));
        setParameterValue (processor(), ParamIDs::inputGain, 3.0f);
        const auto before = liveSlot (processor());

        if (c.arrange)
            c.arrange();
        const auto entriesBefore = presets::entriesBelow (store().presetsRoot);
        {
            const auto limit = c.limit ? c.limit() : nullptr;
            flows().handleSavePresetResult (1, "Target");
        }
        (void) user.setReadOnly (false);

        const auto dialog = topDialog (editor());
        ASSERT_TRUE (dialog);
        EXPECT_EQ (dialog.title(), c.title);
        EXPECT_EQ (dialog.message(), c.message);
        EXPECT_EQ (dialog.buttons(), juce::StringArray ({ "OK" }));
        EXPECT_EQ (presets::entriesBelow (store().presetsRoot), entriesBefore);

        const auto after = liveSlot (processor());
        EXPECT_EQ (after.presetId, "Factory/Crunchy");
        EXPECT_EQ (after.dirtyMask, before.dirtyMask);
        EXPECT_FLOAT_EQ (param (processor(), ParamIDs::inputGain), 3.0f);

        answerTopDialog (editor(), true);
        EXPECT_EQ (openDialogs(), 0);
        if (user.existsAsFile())
        {
            ASSERT_TRUE (user.deleteFile());
        }
    }
}

TEST_F (PresetSaveDeleteTest, NameDialogOffersTheLiveUserPresetsName)
{
    writePreset (processor(), "User/Drums/Kick");
    struct Case
    {
        const char* live;
        const char* offered;
    };
    for (const auto& c : { Case { "Factory/Crunchy", "My Preset" }, Case { "User/Drums/Kick", "Kick" } })
    {
        SCOPED_TRACE (c.live);
        ASSERT_TRUE (editor().getPresetBar().loadPresetById (c.live));
        flows().showSavePresetDialog();
        const auto dialog = topDialog (editor());
        ASSERT_TRUE (dialog);
        ASSERT_NE (dialog.name, nullptr);
        EXPECT_EQ (dialog.title(), "Save Preset");
        EXPECT_EQ (dialog.name->promptLabel.getText(), "Enter a name for the new preset");
        EXPECT_EQ (dialog.name->textEditor.getText(), c.offered);
        answerTopDialog (editor(), false);
    }
}

//==============================================================================
TEST_F (PresetSaveDeleteTest, FactoryPresetIsRefusedWithoutAQuestion)
{
    ASSERT_TRUE (editor().getPresetBar().loadPresetById ("Factory/Crunchy"));
    const auto file = store().factoryFolder.getChildFile ("Crunchy.morv");

    flows().showDeletePresetDialog();
    const auto dialog = topDialog (editor());
    ASSERT_TRUE (dialog);
    EXPECT_EQ (dialog.title(), "Delete Preset");
    EXPECT_EQ (dialog.message(), "Factory presets cannot be deleted.");
    EXPECT_EQ (dialog.buttons(), juce::StringArray ({ "OK" }));
    answerTopDialog (editor(), true);

    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (liveSlot (processor()).presetId, "Factory/Crunchy");
}

TEST_F (PresetSaveDeleteTest, DeleteAsksAndCancelKeepsThePreset)
{
    const auto file = writePreset (processor(), "User/Kick");
    editor().getPresetCatalogue().refreshPresetCache();
    ASSERT_TRUE (editor().getPresetBar().loadPresetById ("User/Kick"));

    flows().showDeletePresetDialog();
    const auto dialog = topDialog (editor());
    ASSERT_TRUE (dialog);
    EXPECT_EQ (dialog.title(), "Delete Preset");
    EXPECT_EQ (dialog.message(), "Are you sure you want to permanently delete\n\"User/Kick\"?");
    EXPECT_EQ (dialog.buttons(), juce::StringArray ({ "DELETE", "CANCEL" }));
    answerTopDialog (editor(), false);

    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (liveSlot (processor()).presetId, "User/Kick");
}

// The question names one preset; whatever happens to the live slot before "Delete" is pressed,
// that preset and no other is deleted.
TEST_F (PresetSaveDeleteTest, ConfirmedDeleteRemovesTheNamedPresetEvenIfTheLiveSlotChanged)
{
    struct Case
    {
        const char* what;
        std::function<void()> changeLiveSlot;
    };

    juce::MemoryBlock otherState;
    const Case cases[] = {
        { "an A/B switch", [&] { editor().getAbCompare().selectSlot (1); } },
        { "a host state load", [&] { processor().setStateInformation (otherState.getData(), (int) otherState.getSize()); } },
        { "a step to the next preset", [&] { editor().getPresetBar().stepPreset (+1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto kick = writePreset (processor(), "User/Kick");
        const auto other = writePreset (processor(), "User/Other");
        editor().getPresetCatalogue().refreshPresetCache();

        // Slot B (and the saved host state) on User/Other, slot A live on User/Kick.
        auto& bar = editor().getPresetBar();
        editor().getAbCompare().selectSlot (1);
        ASSERT_TRUE (bar.loadPresetById ("User/Other"));
        processor().getStateInformation (otherState);
        editor().getAbCompare().selectSlot (0);
        ASSERT_TRUE (bar.loadPresetById ("User/Kick"));

        flows().showDeletePresetDialog();
        ASSERT_TRUE (topDialog (editor()));
        c.changeLiveSlot();
        ASSERT_NE (liveSlot (processor()).presetId, "User/Kick");
        answerTopDialog (editor(), true);

        EXPECT_FALSE (kick.exists());
        EXPECT_TRUE (other.existsAsFile());
        EXPECT_EQ (liveSlot (processor()).presetId, "Factory/Default");
        editor().getAbCompare().selectSlot (0);
    }
}

TEST_F (PresetSaveDeleteTest, PresetInAThirdFolderIsDeletedAndTheDefaultLoaded)
{
    const auto file = writePreset (processor(), "Drums/Kick", { { ParamIDs::inputGain, 6.0f } });
    editor().getPresetCatalogue().refreshPresetCache();
    ASSERT_TRUE (editor().getPresetBar().loadPresetById ("Drums/Kick"));
    ASSERT_FLOAT_EQ (param (processor(), ParamIDs::inputGain), 6.0f);

    flows().showDeletePresetDialog();
    answerTopDialog (editor(), true);

    EXPECT_FALSE (file.exists());
    EXPECT_EQ (liveSlot (processor()).presetId, "Factory/Default");
    EXPECT_EQ (liveSlot (processor()).dirtyMask, 0);
    EXPECT_EQ (editor().presetDisplayButton.getTooltip(), "Factory/Default");
    const auto steps = editor().getPresetCatalogue().buildPresetStepList();
    EXPECT_EQ (std::find (steps.begin(), steps.end(), "Drums/Kick"), steps.end());
}

// Whatever id reaches the delete, only a preset file inside the preset folders and outside the
// factory folder is removed.
TEST_F (PresetSaveDeleteTest, DeleteNeverReachesOutsideThePresetFoldersOrIntoFactory)
{
    const auto outside = currentHome().getChildFile ("outside.morv");
    ASSERT_TRUE (presets::writeTextFile (outside, presetText ({})));
    const auto link = store().userFolder.getChildFile ("Link.morv");
    ASSERT_TRUE (outside.createSymbolicLink (link, true));
    const auto crunchy = store().factoryFolder.getChildFile ("Crunchy.morv");

    for (const juce::String id : { "../../../../outside", "User/../../../../outside", "/../outside", "C:/outside",
                                   "Factory/Crunchy", "User/../Factory/Crunchy", "factory/../Factory/Crunchy", "User/Link" })
    {
        SCOPED_TRACE (id);
        flows().deleteConfirmedPreset (1, id);
        EXPECT_TRUE (outside.existsAsFile());
        EXPECT_TRUE (crunchy.existsAsFile());
    }
    EXPECT_FALSE (link.exists()); // the link itself was a preset entry inside the folder
}

//==============================================================================
// Presets whose id the rules would read as another file once a namesake appears beside them,
// each listed in the menu and joined by that namesake (saved by another instance, copied in)
// after it was loaded from the menu, or between the menu's build and the pick or the step onto
// it: the loaded file's values are live, the question names that file, and that file goes, the
// namesake stays. Until then the loaded preset keeps its place in the menu and in the stepping.
TEST_F (PresetSaveDeleteTest, DeleteRemovesTheLoadedPresetAndNeverANamesakeThatArrivedLater)
{
    enum class NamesakeArrives { afterThePick, beforeThePick, beforeTheStep };
    const char* const arrivals[] = { "after the pick", "between the menu's build and the pick",
                                     "between the menu's build and the step" };
    struct Case
    {
        const char* loadedPath;
        const char* namesakePath;
        NamesakeArrives arrives = NamesakeArrives::afterThePick;
    };
    const Case cases[] = {
        { "User/Trailing Space .morv", "User/Trailing Space.morv" },
        { "User/Back\\Slash.morv", "User/Back/Slash.morv" },
        { "User/Double.morv.morv", "User/Double.morv" },
        { "Loose.morv", "User/Loose.morv" },
        { "Drums/Kick .morv", "Drums/Kick.morv" },
        { "User/Trailing Space .morv", "User/Trailing Space.morv", NamesakeArrives::beforeThePick },
        { "User/Trailing Space .morv", "User/Trailing Space.morv", NamesakeArrives::beforeTheStep },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.loadedPath) + ", namesake " + arrivals[(int) c.arrives]);
        const auto loaded = store().presetsRoot.getChildFile (c.loadedPath);
        const auto namesake = store().presetsRoot.getChildFile (c.namesakePath);
        const auto writeNamesake = [&] { ASSERT_TRUE (presets::writeTextFile (namesake, presetText ({ { ParamIDs::inputGain, -4.0f } }))); };
        ASSERT_TRUE (presets::writeTextFile (loaded, presetText ({ { ParamIDs::inputGain, 4.0f } })));
        editor().getPresetCatalogue().refreshPresetCache();
        const auto id = store().getPresetIdForFile (loaded);
        ASSERT_TRUE (id.isNotEmpty());

        if (c.arrives == NamesakeArrives::beforeTheStep)
        {
            const auto steps = editor().getPresetCatalogue().buildPresetStepList();
            const auto at = std::find (steps.begin(), steps.end(), id);
            ASSERT_NE (at, steps.end());
            ASSERT_TRUE (editor().getPresetBar().loadPresetById (at == steps.begin() ? steps.back() : *(at - 1)));
            writeNamesake();
            editor().getPresetBar().stepPreset (+1);
        }
        else
        {
            if (c.arrives == NamesakeArrives::beforeThePick)
                writeNamesake();
            editor().getPresetMenu().onPresetChosen (id);
        }
        ASSERT_EQ (liveSlot (processor()).presetId, id);
        EXPECT_FLOAT_EQ (param (processor(), ParamIDs::inputGain), 4.0f);
        EXPECT_EQ (openDialogs(), 0);

        if (c.arrives == NamesakeArrives::afterThePick)
            writeNamesake();
        editor().getPresetCatalogue().refreshPresetCache();

        // The live preset is still the loaded file: shown, marked in the menu and stepped from.
        editor().getPresetBar().updatePresetDisplay();
        EXPECT_EQ (editor().presetDisplayButton.getTooltip(), id);
        int marked = 0;
        for (const auto& row : editor().getPresetMenu().buildRows())
            if (row.isCurrent)
            {
                ++marked;
                EXPECT_EQ (row.id, id);
            }
        EXPECT_EQ (marked, 1);
        editor().getPresetBar().stepPreset (+1);
        editor().getPresetBar().stepPreset (-1);
        EXPECT_EQ (liveSlot (processor()).presetId, id);
        EXPECT_FLOAT_EQ (param (processor(), ParamIDs::inputGain), 4.0f);

        flows().showDeletePresetDialog();
        const auto dialog = topDialog (editor());
        ASSERT_TRUE (dialog);
        EXPECT_EQ (dialog.message(), "Are you sure you want to permanently delete\n\"" + id + "\"?");
        const auto loadedPath = loaded.getRelativePathFrom (store().presetsRoot); // what the question names
        EXPECT_TRUE (id == loadedPath || id + ".morv" == loadedPath) << id;
        answerTopDialog (editor(), true);

        EXPECT_FALSE (loaded.exists());
        EXPECT_TRUE (namesake.existsAsFile());
        EXPECT_EQ (liveSlot (processor()).presetId, "Factory/Default");
        ASSERT_TRUE (namesake.deleteFile());
    }
}

// Where the live slot's id came from elsewhere (a host's saved session, another instance's
// paste), the window never saw which file it was loaded from. Once a namesake answers to the id
// too, Delete refuses and says why, before the question or, when the namesake arrives while it
// is open, after it; nothing is deleted and the live slot stays as it was. A namesake never goes
// in the named file's place.
TEST_F (PresetSaveDeleteTest, DeleteRefusesWhenTheFileCanNoLongerBeToldApart)
{
    const juce::String id ("User/Trailing Space .morv");
    const auto loaded = userFile ("Trailing Space ");
    const auto namesake = userFile ("Trailing Space");
    const auto refusal = "Another preset file now answers to \"" + id
                         + "\" too, so the file this preset was loaded from can no longer be told apart. Nothing was deleted.";

    for (const bool namesakeBeforeTheQuestion : { true, false })
    {
        SCOPED_TRACE (namesakeBeforeTheQuestion ? "namesake before the question" : "namesake while it is open");
        ASSERT_TRUE (presets::writeTextFile (loaded, presetText ({ { ParamIDs::inputGain, 4.0f } })));
        ASSERT_FALSE (namesake.exists());
        processor().getStateSlots().setActivePresetId (id); // as a host's restore names it

        if (namesakeBeforeTheQuestion)
        {
            ASSERT_TRUE (presets::writeTextFile (namesake, presetText ({})));
        }
        else
        {
            flows().showDeletePresetDialog();
            ASSERT_EQ (topDialog (editor()).title(), "Delete Preset");
            ASSERT_EQ (topDialog (editor()).buttons(), juce::StringArray ({ "DELETE", "CANCEL" }));
            ASSERT_TRUE (presets::writeTextFile (namesake, presetText ({})));
            answerTopDialog (editor(), true);
        }
        if (namesakeBeforeTheQuestion)
            flows().showDeletePresetDialog();

        const auto dialog = topDialog (editor());
        ASSERT_TRUE (dialog);
        EXPECT_EQ (dialog.title(), "Delete Preset");
        EXPECT_EQ (dialog.message(), refusal);
        EXPECT_EQ (dialog.buttons(), juce::StringArray ({ "OK" }));
        answerTopDialog (editor(), true);

        EXPECT_TRUE (loaded.existsAsFile());
        EXPECT_TRUE (namesake.existsAsFile());
        EXPECT_EQ (liveSlot (processor()).presetId, id);
        ASSERT_TRUE (namesake.deleteFile());
        ASSERT_TRUE (loaded.deleteFile());
    }

    // The file the question named is replaced by its namesake while the question is open, so the
    // id is read as the namesake alone: "Delete" removes only what the question named, and that
    // is gone already.
    ASSERT_TRUE (presets::writeTextFile (loaded, presetText ({})));
    processor().getStateSlots().setActivePresetId (id);
    flows().showDeletePresetDialog();
    ASSERT_EQ (topDialog (editor()).message(), "Are you sure you want to permanently delete\n\"" + id + "\"?");
    ASSERT_TRUE (loaded.deleteFile());
    ASSERT_TRUE (presets::writeTextFile (namesake, presetText ({})));
    answerTopDialog (editor(), true);
    EXPECT_TRUE (namesake.existsAsFile());
}
