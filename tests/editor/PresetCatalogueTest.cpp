#include "PresetEditorTestSupport.h"

#include "editor/PresetCatalogue.h"

#include <gtest/gtest.h>

using namespace veltrane::test::presetui;

namespace
{
// A processor whose preset folders hold exactly what each test writes, and a catalogue on its
// store whose live preset id the test sets.
class PresetCatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override { clearPresets (processor); }

    void write (std::initializer_list<const char*> ids)
    {
        for (const auto* id : ids)
            writePreset (processor, id);
    }

    std::vector<juce::String> stepList()
    {
        catalogue.refreshIfNeeded();
        return catalogue.buildPresetStepList();
    }

    MorvVeltraneAudioProcessor processor;
    juce::String liveId;
    PresetCatalogue catalogue { processor.getPresetManager(), [this] { return liveId; } };
};

std::vector<juce::String> ids (std::initializer_list<const char*> list)
{
    return { list.begin(), list.end() };
}
} // namespace

// Factory first with its default pinned, then the other folders by name, then the user presets,
// then files lying loose in the presets folder; names in natural order with case ignored.
TEST_F (PresetCatalogueTest, StepListPutsFactoryFirstOtherFoldersUserAndLooseFilesLast)
{
    write ({ "Factory/Preset 10", "Factory/Preset 9", "Factory/alpha", "Factory/Default", "beta/Two", "Alpha/One",
             "User/b", "User/A10", "User/A9", "User/Drums/Kick", "Zed", "Aardvark" });

    EXPECT_EQ (stepList(), ids ({ "Factory/Default", "Factory/alpha", "Factory/Preset 9", "Factory/Preset 10", "Alpha/One",
                                  "beta/Two", "User/A9", "User/A10", "User/b", "User/Drums/Kick", "Aardvark", "Zed" }));

    // A nested preset belongs to the group of its first folder, under its last name.
    const auto grouped = catalogue.groupPresetEntries();
    ASSERT_EQ (grouped.groups.count ("User"), 1u);
    const auto& user = grouped.groups.at ("User");
    ASSERT_EQ (user.size(), 4u);
    EXPECT_EQ (user.back().id, "User/Drums/Kick");
    EXPECT_EQ (user.back().name, "Kick");
    EXPECT_FALSE (user.back().isFactory);
    EXPECT_TRUE (grouped.groups.at ("Factory").front().isFactory);
    ASSERT_EQ (grouped.loose.size(), 2u);
    EXPECT_EQ (grouped.loose.front().name, "Aardvark");
}

TEST_F (PresetCatalogueTest, LowerCaseUserFolderIsListedWithTheUserPresets)
{
    write ({ "user/Mine", "Zeta/One", "Factory/Default", "Alpha/One" });

    EXPECT_EQ (stepList(), ids ({ "Factory/Default", "Alpha/One", "Zeta/One", "user/Mine" }));
    EXPECT_EQ (orderedGroupKeys (catalogue.groupPresetEntries()), juce::StringArray ({ "Factory", "Alpha", "Zeta", "user" }));
}

TEST_F (PresetCatalogueTest, SplitsIdsOnlyWhenFolderAndNameAreBothThere)
{
    struct Case
    {
        const char* id;
        bool splits;
        const char* folder; // after the call, "?" when the outputs are left untouched
        const char* name;
    };
    const Case cases[] = {
        { "Factory/Default", true, "Factory", "Default" },
        { "User/Drums/Kick", true, "User", "Kick" },
        { "Default", false, "?", "?" },
        { "/Default", false, "?", "?" },
        { "Factory/", false, "?", "?" },
        { "a/b/", false, "a", "" },
    };

    for (const auto& c : cases)
    {
        juce::String folder ("?"), name ("?");
        EXPECT_EQ (splitPresetId (c.id, folder, name), c.splits) << c.id;
        EXPECT_EQ (folder, c.folder) << c.id;
        EXPECT_EQ (name, c.name) << c.id;
    }

    EXPECT_TRUE (isFactoryPresetId ("factory/Bass"));
    EXPECT_FALSE (isFactoryPresetId ("User/Factory/Bass"));
}

TEST_F (PresetCatalogueTest, NoPresetsOnDiskListsTheLivePresetAlone)
{
    liveId = " User/My Preset ";
    auto grouped = catalogue.groupPresetEntries();
    EXPECT_TRUE (grouped.groups.empty());
    ASSERT_EQ (grouped.loose.size(), 1u);
    EXPECT_EQ (grouped.loose[0].id, "User/My Preset");
    EXPECT_EQ (grouped.loose[0].name, "My Preset");

    liveId = {};
    grouped = catalogue.groupPresetEntries();
    ASSERT_EQ (grouped.loose.size(), 1u);
    EXPECT_EQ (grouped.loose[0].id, "Factory/Default");
    EXPECT_EQ (grouped.loose[0].name, "Default");
    EXPECT_TRUE (grouped.loose[0].isFactory);
}

TEST_F (PresetCatalogueTest, DefaultIdFallsBackToBareDefaultThenToTheFirstPresetOnDisk)
{
    write ({ "Default", "User/Zulu", "Drums/Kick" });
    EXPECT_EQ (catalogue.getDefaultPresetId(), "Default");

    ASSERT_TRUE (storeOf (processor).presetsRoot.getChildFile ("Default.morv").deleteFile());
    catalogue.refreshPresetCache();
    EXPECT_EQ (catalogue.getDefaultPresetId(), "Drums/Kick"); // first in cache order

    write ({ "Factory/Default" });
    EXPECT_EQ (catalogue.getDefaultPresetId(), "Factory/Default"); // found on disk, not in the cache
}

// People keep their presets in a synced folder and link it in: the scan follows links to
// folders, but never into a folder it is already inside, so a link loop lists each preset once.
TEST_F (PresetCatalogueTest, LinkedFoldersAreListedAndLinkLoopsEndTheWalk)
{
    const auto& store = storeOf (processor);
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Synced");
    const auto syncedUser = elsewhere.getChildFile ("My Presets");
    const auto syncedShared = elsewhere.getChildFile ("Shared");
    for (const auto& file : { syncedUser.getChildFile ("Mine.morv"), syncedUser.getChildFile ("Drums/Kick.morv"),
                              syncedShared.getChildFile ("Pad.morv") })
        ASSERT_TRUE (veltrane::test::presets::writeTextFile (file, presetText ({})));
    write ({ "Factory/Default" });

    // The User folder itself is a link, and so is a third folder beside it.
    ASSERT_TRUE (store.userFolder.deleteRecursively());
    ASSERT_TRUE (syncedUser.createSymbolicLink (store.userFolder, false));
    ASSERT_TRUE (syncedShared.createSymbolicLink (store.presetsRoot.getChildFile ("Shared"), false));

    // Loops: inside the linked folder, a link back to that folder's real place; in the Factory
    // folder, a link to the presets folder; and two folders that link to each other.
    ASSERT_TRUE (syncedUser.createSymbolicLink (syncedUser.getChildFile ("Again"), false));
    ASSERT_TRUE (store.presetsRoot.createSymbolicLink (store.factoryFolder.getChildFile ("Up"), false));
    ASSERT_TRUE (syncedUser.getChildFile ("Drums").createSymbolicLink (syncedShared.getChildFile ("Drums"), false));
    ASSERT_TRUE (syncedShared.createSymbolicLink (syncedUser.getChildFile ("Drums/Shared"), false));

    EXPECT_EQ (stepList(), ids ({ "Factory/Default", "Shared/Drums/Kick", "Shared/Pad", "User/Drums/Kick", "User/Mine",
                                  "User/Drums/Shared/Pad" }));

    // What is listed through a link also loads through it.
    for (const auto* id : { "User/Mine", "Shared/Pad", "User/Drums/Kick" })
        EXPECT_TRUE (catalogue.presetFileExists (id)) << id;
}

TEST_F (PresetCatalogueTest, CacheIsFilledOnceAndOnlyRescannedOnRequest)
{
    write ({ "User/One" });
    EXPECT_EQ (stepList(), ids ({ "User/One" }));

    write ({ "User/Two" });
    EXPECT_EQ (stepList(), ids ({ "User/One" }));

    catalogue.refreshPresetCache();
    EXPECT_EQ (stepList(), ids ({ "User/One", "User/Two" }));
}

TEST (PresetCatalogueWithoutStore, FindsNothingAndFallsBackToTheDefaultId)
{
    PresetCatalogue catalogue (nullptr, [] { return juce::String ("User/Mine"); });
    catalogue.refreshPresetCache();

    EXPECT_FALSE (catalogue.isCacheValid());
    EXPECT_TRUE (catalogue.getCache().empty());
    EXPECT_EQ (catalogue.getDefaultPresetId(), "Factory/Default");
    EXPECT_EQ (catalogue.presetFileForId ("Factory/Default"), juce::File());
    EXPECT_FALSE (catalogue.presetFileExists ("Factory/Default"));
}
