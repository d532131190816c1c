#include "PresetEditorTestSupport.h"

#include "editor/PresetCatalogue.h"
#include "processor/OddPresetFiles.h"

#include <gtest/gtest.h>

#include <map>

using namespace veltrane::test;
using namespace veltrane::test::presetui;
using Kind = MorvDialog::PresetMenuRowKind;
using Outcome = presets::OddPresetFile::Outcome;

namespace
{
// Presets picked as the user picks them: from the rows of the preset menu (or with "<" and ">"),
// in an editor whose preset folders hold the default preset and what each test writes.
class PresetPickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearPresets (processor());
        writePreset (processor(), "Factory/Default", { { ParamIDs::inputGain, 1.0f } });
    }

    MorvVeltraneAudioProcessorEditor& open() { return fixture.open (true); } // dialogs take the focus
    MorvVeltraneAudioProcessor& processor() { return fixture.processor; }
    PresetManager& store() { return storeOf (processor()); }
    MorvVeltraneAudioProcessorEditor& editor() { return *fixture.editor; }

    juce::File writeRaw (const juce::String& path, const juce::String& text)
    {
        const auto file = presets::writeOddPresetFile (store().presetsRoot, { path, path, presets::utf8Bytes (text) });
        EXPECT_TRUE (file.existsAsFile()) << path;
        return file;
    }

    juce::File writeWithGain (const juce::String& path, float gain)
    {
        return writeRaw (path, presets::presetTextWithGain (gain));
    }

    // The preset rows of the menu, as it would open now.
    std::vector<MorvDialog::PresetMenuRow> presetRows()
    {
        std::vector<MorvDialog::PresetMenuRow> rows;
        for (const auto& row : editor().getPresetMenu().buildRows())
            if (row.kind == Kind::preset)
                rows.push_back (row);
        return rows;
    }

    // The id of the row that lists `file`; empty when no row does.
    juce::String rowIdFor (const juce::File& file)
    {
        for (const auto& row : presetRows())
            if (const auto* entry = editor().getPresetCatalogue().findListedEntry (row.id); entry != nullptr && entry->file == file)
                return row.id;
        return {};
    }

    void pick (const juce::String& id) { editor().getPresetMenu().onPresetChosen (id); }

    // Loads `id`, then moves a value so that the slot is dirty.
    AbStateSlots::LiveSlotInfo loadAndMakeDirty (const juce::String& id)
    {
        EXPECT_TRUE (editor().getPresetBar().loadPresetById (id));
        setParameterValue (processor(), ParamIDs::tubeMix, param (processor(), ParamIDs::tubeMix) + 10.0f);
        const auto info = liveSlot (processor());
        EXPECT_NE (info.dirtyMask, 0);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! editor().presetFlashOverlay.isTimerRunning(); }));
        return info;
    }

    // Nothing changed since `before`, and the user was told.
    void expectNotLoaded (const AbStateSlots::LiveSlotInfo& before, const std::array<float, kNumParams>& values)
    {
        const auto after = liveSlot (processor());
        EXPECT_EQ (after.presetId, before.presetId);
        EXPECT_EQ (after.dirtyMask, before.dirtyMask);
        EXPECT_EQ (presets::snapshot (processor()), values);
        EXPECT_FALSE (editor().presetFlashOverlay.isTimerRunning());
        const auto dialog = topDialog (editor());
        ASSERT_TRUE (dialog);
        EXPECT_EQ (dialog.title(), "Preset Not Loaded");
        editor().getDialogs().closeAll();
    }

    EditorFixture fixture;
};
} // namespace

// A listed preset whose text nests deeper than any preset does is refused before it is parsed:
// no stack overflow, and the live slot stays as it was. (Its own test case: a crash fails only
// this one.)
TEST_F (PresetPickTest, PickingADeeplyNestedPresetSaysNotLoadedAndChangesNothing)
{
    writeWithGain ("User/Good.morv", 2.0f);
    const auto deep = writeRaw ("User/Deep.morv",
                                presets::presetTextWithGain (5.0f).replace ("</VeltraneParamsV2>", juce::String::repeatedString ("<n>", 30000)
                                                                                                         + juce::String::repeatedString ("</n>", 30000)
                                                                                                         + "</VeltraneParamsV2>"));
    open();
    const auto before = loadAndMakeDirty ("User/Good");
    const auto values = presets::snapshot (processor());

    const auto id = rowIdFor (deep);
    ASSERT_EQ (id, "User/Deep");
    pick (id);
    expectNotLoaded (before, values);
}

// Names the id rules read differently from the file system: each row loads the very file it
// lists, under the id of that row, also beside the file that its plain id names, and beside a
// namesake that the rules read each id it could have as.
TEST_F (PresetPickTest, EveryListedPresetLoadsTheFileItLists)
{
    struct Case { const char* path; float gain; };
    const Case cases[] = {
        { "User/Colon: Pack.morv", 2.0f },
        { "User/Back\\Slash.morv", 3.0f },
        { "User/Trailing Space .morv", 4.0f },
        { "User/Double.morv.morv", 5.0f },
        { "User/Double.morv", 6.0f },
        { "User/Back/Slash.morv", 7.0f },
        { "User/Trailing Space.morv", 8.0f },
    };
    std::map<juce::String, juce::File> files;
    for (const auto& c : cases)
        files[c.path] = writeWithGain (c.path, c.gain);
    open();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto id = rowIdFor (files[c.path]);
        ASSERT_TRUE (id.isNotEmpty());
        setParameterValue (processor(), ParamIDs::inputGain, 0.0f);
        pick (id);

        EXPECT_FLOAT_EQ (param (processor(), ParamIDs::inputGain), c.gain);
        EXPECT_EQ (liveSlot (processor()).presetId, id);
        EXPECT_EQ (liveSlot (processor()).dirtyMask, 0);
        EXPECT_EQ (editor().presetDisplayButton.getTooltip(), id);
        EXPECT_FALSE (topDialog (editor()));
    }
}

// A preset that the user picks or steps to and that cannot be loaded is reported, and the slot
// keeps its preset, values and dirty state: the default preset does not stand in for it.
TEST_F (PresetPickTest, APickedPresetThatIsGoneSaysNotLoadedAndChangesNothing)
{
    writeWithGain ("User/Good.morv", 2.0f);
    const auto afterGood = writeWithGain ("User/Next.morv", 3.0f);
    const auto other = writeWithGain ("User/Other.morv", 4.0f);
    open();
    const auto otherId = rowIdFor (other);
    ASSERT_EQ (otherId, "User/Other");
    ASSERT_EQ (rowIdFor (afterGood), "User/Next");

    struct Case { const char* what; std::function<void()> act; juce::File file; };
    const Case cases[] = {
        { "stepped to with >", [&] { editor().getPresetBar().stepPreset (+1); }, afterGood },
        { "picked from the list", [&] { pick (otherId); }, other },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = loadAndMakeDirty ("User/Good");
        const auto values = presets::snapshot (processor());
        ASSERT_TRUE (c.file.deleteFile()); // after the list was made

        c.act();
        expectNotLoaded (before, values);
    }
}

// Hundreds of odd and hostile files, picked one by one from the menu and stepped through: each
// row either loads the file it lists or says "Preset Not Loaded" and changes nothing, and the
// parameters stay finite and in range. Run in the sanitizer build too.
TEST_F (PresetPickTest, HundredsOfOddFilesPickedFromTheListLoadTheirOwnFileOrChangeNothing)
{
    const auto files = presets::oddPresetFiles();
    std::map<juce::String, const presets::OddPresetFile*> byPath;
    for (const auto& f : files)
    {
        const auto written = presets::writeOddPresetFile (store().presetsRoot, f);
        ASSERT_TRUE (written.existsAsFile()) << f.what;
        byPath[written.getFullPathName()] = &f;
    }
    open();

    const auto rows = presetRows();
    ASSERT_EQ (rows.size(), files.size() + 1); // and the default preset
    int loaded = 0, refused = 0;
    std::map<juce::String, bool> pickLoads; // by row id: whether picking that row loaded it
    for (const auto& row : rows)
    {
        const auto file = store().resolvePresetFile (row.id);
        ASSERT_TRUE (file.existsAsFile()) << row.id;
        if (byPath.count (file.getFullPathName()) == 0)
        {
            pickLoads[row.id] = true; // the default preset (the steps below check that it loads)
            continue;
        }
        const auto& f = *byPath[file.getFullPathName()];
        SCOPED_TRACE (f.what);

        processor().getStateSlots().setActivePresetId ("Factory/Default");
        editor().presetFlashOverlay.stopTimer(); // the last load's flash: a failed load starts none
        setParameterValue (processor(), ParamIDs::inputGain, -23.0f);
        const auto before = liveSlot (processor());
        const auto values = presets::snapshot (processor());

        pick (row.id);
        const auto ok = liveSlot (processor()).presetId == row.id;
        pickLoads[row.id] = ok;
        (ok ? loaded : refused)++;
        if (f.outcome != Outcome::either)
        {
            EXPECT_EQ (ok, f.outcome == Outcome::loads);
        }
        if (ok)
        {
            EXPECT_EQ (liveSlot (processor()).dirtyMask, 0);
            EXPECT_FALSE (topDialog (editor()));
            if (f.outcome == Outcome::loads)
            {
                EXPECT_NEAR (param (processor(), ParamIDs::inputGain), f.inputGain, 1.0e-3f);
            }
        }
        else
        {
            expectNotLoaded (before, values);
        }
        EXPECT_TRUE (presets::parametersFiniteAndInRange (processor()));
    }
    EXPECT_GT (loaded, 60);
    EXPECT_GT (refused, 60);

    // Stepping onto each file from the one before it (and back from the one after it) reaches
    // the same outcome as picking it: the step loads exactly the presets whose pick loaded, with
    // the same values, and stays put, values untouched, on those whose pick was refused.
    const auto stepList = editor().getPresetCatalogue().buildPresetStepList();
    ASSERT_EQ (stepList.size(), rows.size());
    // Every pick and step starts from the same values: a preset leaves the values it does not
    // list as they were.
    const auto startValues = processor().getValueTreeState().copyState();
    const auto startFrom = [&] (const juce::String& id)
    {
        processor().getValueTreeState().replaceState (startValues.createCopy());
        processor().getStateSlots().setActivePresetId (id);
    };

    std::map<juce::String, std::array<float, kNumParams>> pickedValues;
    for (const auto& id : stepList)
    {
        ASSERT_EQ (pickLoads.count (id), 1u) << id;
        if (! pickLoads[id])
            continue;
        startFrom ("Factory/Default");
        pick (id);
        ASSERT_EQ (liveSlot (processor()).presetId, id);
        pickedValues[id] = presets::snapshot (processor());
    }

    for (const int direction : { +1, -1 })
        for (size_t i = 0; i < stepList.size(); ++i)
        {
            const auto n = stepList.size();
            const auto& from = stepList[(i + n - (size_t) direction) % n];
            const auto& to = stepList[i];
            SCOPED_TRACE (from + " -> " + to);
            startFrom (from);
            const auto valuesBefore = presets::snapshot (processor());
            editor().getPresetBar().stepPreset (direction);
            editor().getDialogs().closeAll();

            EXPECT_EQ (liveSlot (processor()).presetId, pickLoads[to] ? to : from);
            EXPECT_EQ (presets::snapshot (processor()), pickLoads[to] ? pickedValues[to] : valuesBefore);
            EXPECT_TRUE (presets::parametersFiniteAndInRange (processor()));
        }
}
