#include "PresetTestSupport.h"

#include "processor/presets/PresetNames.h"

#include <gtest/gtest.h>

using namespace veltrane::test::presets;

// ctest runs every test case in its own process, so the store built here is the first one in
// the process and runs the once-per-process factory installation.
TEST (PresetInstall, FirstStoreRestoresMissingKeepsEditedAndRewritesDefault)
{
    if (PresetManager::haveFactoryPresetsBeenInstalled())
        GTEST_SKIP() << "needs a process of its own (run through ctest)";

    // What an earlier session left behind: a stale default, an edited factory preset, and
    // every other factory preset missing.
    const auto factory = expectedPresetsRoot().getChildFile ("Factory");
    ASSERT_TRUE (factory.createDirectory().wasOk());
    ASSERT_TRUE (writeTextFile (factory.getChildFile ("Default.morv"), "stale default"));
    ASSERT_TRUE (writeTextFile (factory.getChildFile ("Bass Bus.morv"), "my edit"));

    MorvVeltraneAudioProcessor first;
    ASSERT_EQ (first.getPresetManager()->factoryFolder, factory);
    EXPECT_TRUE (PresetManager::haveFactoryPresetsBeenInstalled());

    for (const auto& name : PresetManager::getFactoryPresetFileNames())
    {
        const auto file = factory.getChildFile (name);
        const auto expected = name == "Bass Bus.morv" ? juce::String ("my edit")
                                                      : embeddedPresetText (resourceNameForPresetFile (name));
        EXPECT_EQ (file.loadFileAsString(), expected) << name;
    }

    // Only the 21 presets: no temporary file left beside them.
    EXPECT_EQ (entriesBelow (factory).size(), PresetManager::getFactoryPresetFileNames().size())
        << entriesBelow (factory).joinIntoString (", ");

    // A second processor in the same process writes nothing.
    ASSERT_TRUE (factory.getChildFile ("Crunchy.morv").deleteFile());
    ASSERT_TRUE (writeTextFile (factory.getChildFile ("Default.morv"), "edited default"));
    {
        MorvVeltraneAudioProcessor second;
    }
    EXPECT_FALSE (factory.getChildFile ("Crunchy.morv").exists());
    EXPECT_EQ (factory.getChildFile ("Default.morv").loadFileAsString(), "edited default");

    // ...except the default preset, saved from its tree when it has gone missing.
    ASSERT_TRUE (factory.getChildFile ("Default.morv").deleteFile());
    // Written from the new processor's own tree (the defaults), not from another instance's.
    veltrane::test::setParameterValue (first, ParamIDs::inputGain, 5.0f);
    {
        MorvVeltraneAudioProcessor third;
    }
    const auto saved = juce::parseXML (factory.getChildFile ("Default.morv"));
    ASSERT_NE (saved, nullptr);
    EXPECT_TRUE (saved->hasTagName ("VeltraneParamsV2"));
    EXPECT_EQ (saved->getNumChildElements(), kNumParams);
    EXPECT_EQ (saved->getChildByAttribute ("id", ParamIDs::inputGain)->getDoubleAttribute ("value"), 0.0);
    EXPECT_TRUE (factory.getChildFile ("Default.morv").loadFileAsString().contains ("\r\n"));
    EXPECT_FALSE (factory.getChildFile ("Crunchy.morv").exists());
}

TEST (PresetInstall, FactoryDefaultLoadsTheParameterDefaults)
{
    // The factory default is there after any construction, first or not, and loads cleanly.
    MorvVeltraneAudioProcessor processor;
    const auto file = processor.getPresetManager()->resolvePresetFile (PresetManager::defaultPresetId);
    ASSERT_TRUE (file.existsAsFile());

    veltrane::test::setParameterValue (processor, ParamIDs::fetMix, 40.0f);
    processor.getPresetManager()->loadPresetFile (file);
    EXPECT_FLOAT_EQ (value (processor, kFetMix), 0.0f);
}

TEST (PresetInstall, OlderLayoutsMoveIntoTheUserFolder)
{
    const auto root = expectedPresetsRoot();
    {
        MorvVeltraneAudioProcessor processor; // creates the folders and the factory default
    }
    ASSERT_TRUE (root.getChildFile ("Factory/Default.morv").existsAsFile());

    struct Loose { const char* name; const char* text; };
    const Loose loose[] = {
        { "Default.morv", "legacy default" },
        { "Old.morv", "old root preset" },
        { "~Home.morv", "tilde root preset" },
        { "Stray.morv", "stray root preset" },
    };
    for (const auto& l : loose)
        ASSERT_TRUE (writeTextFile (root.getChildFile ("./" + juce::String (l.name)), l.text));
    ASSERT_TRUE (writeTextFile (root.getChildFile ("User/Old.morv"), "taken"));
    // A folder taking the plain name must not block the move or be removed.
    ASSERT_TRUE (writeTextFile (root.getChildFile ("User/Stray.morv/keep.txt"), "keep"));

    // Migrations run on every construction, not only the first in the process.
    MorvVeltraneAudioProcessor processor;

    const auto user = root.getChildFile ("User");
    EXPECT_EQ (user.getChildFile ("User Default (Legacy).morv").loadFileAsString(), "legacy default");
    EXPECT_EQ (user.getChildFile ("Old.morv").loadFileAsString(), "taken");
    EXPECT_EQ (user.getChildFile ("Old 2.morv").loadFileAsString(), "old root preset");
    EXPECT_EQ (user.getChildFile ("./~Home.morv").loadFileAsString(), "tilde root preset");
    EXPECT_EQ (user.getChildFile ("Stray 2.morv").loadFileAsString(), "stray root preset");
    EXPECT_TRUE (user.getChildFile ("Stray.morv/keep.txt").existsAsFile());

    EXPECT_TRUE (root.findChildFiles (juce::File::findFiles, false, "*.morv").isEmpty());
    EXPECT_TRUE (presetLikeFilesOutside (root).isEmpty()) << presetLikeFilesOutside (root).joinIntoString ("\n");

    // A second legacy default finds the next free name.
    ASSERT_TRUE (writeTextFile (root.getChildFile ("Default.morv"), "another legacy default"));
    MorvVeltraneAudioProcessor again;
    EXPECT_EQ (user.getChildFile ("User Default (Legacy) 2.morv").loadFileAsString(), "another legacy default");
}

TEST (PresetInstall, RootDefaultWithoutFactoryDefaultBecomesAnOrdinaryUserPreset)
{
    const auto root = expectedPresetsRoot();
    {
        MorvVeltraneAudioProcessor processor;
    }
    // Leave a folder in place of the factory default, so it cannot be written either.
    ASSERT_TRUE (root.getChildFile ("Factory/Default.morv").deleteFile());
    ASSERT_TRUE (writeTextFile (root.getChildFile ("Factory/Default.morv/x.txt"), "x"));
    ASSERT_TRUE (writeTextFile (root.getChildFile ("Default.morv"), "root default"));

    MorvVeltraneAudioProcessor processor;
    EXPECT_EQ (root.getChildFile ("User/Default.morv").loadFileAsString(), "root default");
    EXPECT_FALSE (root.getChildFile ("User/User Default (Legacy).morv").exists());
    EXPECT_TRUE (root.getChildFile ("Factory/Default.morv/x.txt").existsAsFile());
    EXPECT_FALSE (entriesBelow (root).joinIntoString ("\n").contains ("_temp")) << entriesBelow (root).joinIntoString ("\n");
}
