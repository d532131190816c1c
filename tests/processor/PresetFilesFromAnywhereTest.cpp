#include "OddPresetFiles.h"

#include "processor/presets/PresetNames.h"

#include <gtest/gtest.h>

#include <map>

using namespace veltrane::test::presets;
using veltrane::test::setParameterValue;
using Outcome = OddPresetFile::Outcome;

namespace
{
// A store whose User folder holds exactly what each test writes.
class PresetFilesFromAnywhere : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (store().userFolder.deleteRecursively());
        ASSERT_TRUE (store().userFolder.createDirectory().wasOk());
    }

    PresetManager& store() { return *processor.getPresetManager(); }

    juce::File write (const OddPresetFile& file)
    {
        const auto written = writeOddPresetFile (store().presetsRoot, file);
        EXPECT_TRUE (written.existsAsFile()) << file.what;
        return written;
    }

    juce::File writeWithGain (const juce::String& path, float gain)
    {
        return write ({ path, path, utf8Bytes (presetTextWithGain (gain)), Outcome::loads, gain });
    }

    MorvVeltraneAudioProcessor processor;
};
} // namespace

// JUCE's parser recurses once per nesting level with no limit: a small file could exhaust the
// stack. The file is refused before it gets there. (Its own test case: a crash fails only this.)
TEST_F (PresetFilesFromAnywhere, DeeplyNestedFilesAreRefusedWithoutTouchingTheParameters)
{
    const auto valid = presetTextWithGain (6.0f);
    struct Case { const char* what; juce::String text; };
    const Case cases[] = {
        { "30000 levels, closed", valid.replace ("</VeltraneParamsV2>", juce::String::repeatedString ("<n>", 30000)
                                                                            + juce::String::repeatedString ("</n>", 30000)
                                                                            + "</VeltraneParamsV2>") },
        { "200000 levels, never closed", valid.replace ("</VeltraneParamsV2>", juce::String::repeatedString ("<n>", 200000)) },
        { "60000 levels in a parameter",
          valid.replace ("<PARAM id=\"clarityOn\" value=\"0.0\"/>",
                         "<PARAM id=\"clarityOn\" value=\"0.0\">" + juce::String::repeatedString ("<n a=\"1\">", 60000) + "</PARAM>") },
        { "17 levels", valid.replace ("</VeltraneParamsV2>", juce::String::repeatedString ("<n>", 16)
                                                                 + juce::String::repeatedString ("</n>", 16) + "</VeltraneParamsV2>") },
    };

    setParameterValue (processor, ParamIDs::inputGain, -3.0f);
    const auto before = snapshot (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_LT (c.text.getNumBytesAsUTF8(), (size_t) 1 << 20); // under the size limit: the nesting is what counts
        const auto file = write ({ c.what, "User/Deep.morv", utf8Bytes (c.text), Outcome::refused, 0.0f });
        EXPECT_FALSE (store().loadPresetFile (file));
        EXPECT_EQ (snapshot (processor), before);
    }

    // The same preset without the nesting loads, and nesting up to the limit is fine.
    const auto file = write ({ "flat", "User/Deep.morv", utf8Bytes (valid.replace ("</VeltraneParamsV2>", "<n><n/></n></VeltraneParamsV2>")),
                               Outcome::loads, 6.0f });
    EXPECT_TRUE (store().loadPresetFile (file));
    EXPECT_FLOAT_EQ (value (processor, kInputGain), 6.0f);
}

// Names that the id rules read differently from the file system (they refuse ":", turn "\" into
// a folder, trim spaces and take a second ".morv" for the extension) are listed under an id that
// leads back to the very file, also when the file the plain id names exists too.
TEST_F (PresetFilesFromAnywhere, OddlyNamedFilesAreListedUnderIdsThatLoadThem)
{
    std::map<juce::String, float> gains; // file path -> its gain
    float gain = 1.0f;
    for (const auto& path : oddPresetPaths())
    {
        gain += 0.25f;
        gains[writeWithGain (path, gain).getFullPathName()] = gain;
    }

    const auto ids = store().getPresetIds();
    std::map<juce::String, juce::String> listed; // file path -> id
    for (const auto& id : ids)
    {
        const auto file = store().resolvePresetFile (id);
        ASSERT_TRUE (file.existsAsFile()) << "id [" << id << "]";
        ASSERT_TRUE (file.isAChildOf (store().presetsRoot)) << "id [" << id << "]";
        EXPECT_EQ (store().getPresetIdForFile (file), id);
        EXPECT_EQ (id, id.trim()) << "id [" << id << "]";
        EXPECT_TRUE (listed.emplace (file.getFullPathName(), id).second) << "two ids for " << file.getFullPathName();
    }

    // Every one of these names is listed (they have no rival that takes both ids they could have).
    for (const auto& [path, expectedGain] : gains)
    {
        SCOPED_TRACE (path);
        ASSERT_EQ (listed.count (path), 1u);
        setParameterValue (processor, ParamIDs::inputGain, 0.0f);
        ASSERT_TRUE (store().loadPresetFile (store().resolvePresetFile (listed[path])));
        EXPECT_NEAR (value (processor, kInputGain), expectedGain, 1.0e-3f);
    }

    // The ids the four awkward names get, and the ids that were always valid still
    // name what they named before.
    const auto user = store().userFolder.getFullPathName() + "/";
    EXPECT_EQ (listed[user + "Colon: Pack.morv"], "User/Colon: Pack");
    EXPECT_EQ (listed[user + "Back\\Slash.morv"], "User/Back\\Slash");
    EXPECT_EQ (listed[user + "Trailing Space .morv"], "User/Trailing Space .morv");
    EXPECT_EQ (listed[user + "Double.morv.morv"], "User/Double.morv.morv");
    EXPECT_EQ (listed[user + "Double.morv"], "User/Double");
    for (const auto* id : { "User/Double", "User/Double.morv", "User\\Double", "  User/Double.MORV ", "Double" })
        EXPECT_EQ (store().resolvePresetFile (id).getFullPathName(), user + "Double.morv") << id;
}

// A file is left out of the store's list only when every id it could have leads to another
// file, which keeps the id it always had; the editor lists it under its own path.
TEST_F (PresetFilesFromAnywhere, FilesThatNoIdLeadsBackToAreNotListed)
{
    const auto slash = writeWithGain ("User/Back\\Slash.morv", 1.0f);
    const auto folder = writeWithGain ("User/Back/Slash.morv", 2.0f);
    const auto trailing = writeWithGain ("User/Trailing Space .morv", 6.0f);
    const auto plain = writeWithGain ("User/Trailing Space.morv", 7.0f);
    const auto loose = writeWithGain ("Twin.morv", 3.0f);
    const auto twin = writeWithGain ("User/Twin.morv", 4.0f);
    const auto spaced = writeWithGain ("Factory/Default .morv", 5.0f);

    EXPECT_EQ (store().getPresetIdForFile (slash), "");
    EXPECT_EQ (store().getPresetIdForFile (loose), "");
    EXPECT_EQ (store().getPresetIdForFile (spaced), "");
    EXPECT_EQ (store().getPresetIdForFile (trailing), "");
    EXPECT_EQ (store().getPresetIdForFile (plain), "User/Trailing Space");
    EXPECT_EQ (store().getPresetIdForFile (store().factoryFolder.getChildFile ("Default.morv")), "Factory/Default");
    EXPECT_EQ (store().getPresetIdForFile (folder), "User/Back/Slash");
    EXPECT_EQ (store().getPresetIdForFile (twin), "User/Twin");
    EXPECT_FALSE (store().getPresetIds().contains ("User/Back\\Slash"));
    EXPECT_FALSE (store().getPresetIds().contains ("Twin"));
    EXPECT_TRUE (store().getPresetIds().contains ("User/Back/Slash"));
    EXPECT_TRUE (store().getPresetIds().contains ("User/Twin"));

    // The editor lists each of them under its own path, which a load under it ties to the file.
    for (const auto& file : { slash, loose, trailing, spaced })
    {
        const auto id = store().getPathIdForFile (file);
        EXPECT_EQ (id, file.getRelativePathFrom (store().presetsRoot));
        store().rememberLoadedPreset (id, file);
        EXPECT_EQ (store().resolvePresetFile (id), file) << id;
        EXPECT_EQ (store().getPresetIdForFile (file), id);
    }

    // Outside the presets folder there is no id at all.
    EXPECT_EQ (store().getPresetIdForFile (veltrane::test::currentHome().getChildFile ("x.morv")), "");
    EXPECT_EQ (store().getPathIdForFile (veltrane::test::currentHome().getChildFile ("x.morv")), "");
}

// An id that a preset was loaded under keeps naming the file it was loaded from when a namesake
// that the id could also be read as appears later. An instance that loaded nothing under it reads
// the id by the rules, as before, and knows that it can no longer tell the two files apart.
TEST_F (PresetFilesFromAnywhere, AnIdAPresetWasLoadedUnderKeepsNamingItsFileWhenANamesakeArrives)
{
    MorvVeltraneAudioProcessor otherInstance; // made before the files: it moves no top-level file
    auto& other = *otherInstance.getPresetManager();

    struct Case
    {
        const char* loadedPath;
        const char* id;
        const char* namesakePath;
        const char* namesakeId;
        bool shifts; // whether the rules read the id as the namesake once it exists
    };
    const Case cases[] = {
        { "User/Trailing Space .morv", "User/Trailing Space .morv", "User/Trailing Space.morv", "User/Trailing Space", true },
        { "User/Back\\Slash.morv", "User/Back\\Slash", "User/Back/Slash.morv", "User/Back/Slash", true },
        { "Loose.morv", "Loose", "User/Loose.morv", "User/Loose", true },
        { "User/Double.morv.morv", "User/Double.morv.morv", "User/Double.morv", "User/Double", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.loadedPath);
        const auto loaded = writeWithGain (c.loadedPath, 1.0f);
        ASSERT_EQ (store().getPresetIdForFile (loaded), c.id);

        // Only a file the id can be read as can be tied to it.
        store().rememberLoadedPreset (c.id, store().userFolder.getChildFile ("Elsewhere.morv"));
        EXPECT_EQ (store().resolvePresetFile (c.id), loaded);
        store().rememberLoadedPreset (c.id, loaded);

        const auto namesake = writeWithGain (c.namesakePath, 2.0f);
        EXPECT_EQ (store().resolvePresetFile (c.id), loaded);
        EXPECT_EQ (store().getPresetIdForFile (loaded), c.id);
        EXPECT_EQ (store().getPresetIdForFile (namesake), c.namesakeId);
        EXPECT_TRUE (store().getPresetIds().contains (c.id));
        EXPECT_FALSE (store().isAmbiguousPresetId (c.id));

        EXPECT_EQ (other.resolvePresetFile (c.id), c.shifts ? namesake : loaded);
        EXPECT_EQ (other.isAmbiguousPresetId (c.id), c.shifts);

        // Once its file is gone the id stays tied to it: it never comes to mean the namesake.
        ASSERT_TRUE (loaded.deleteFile());
        EXPECT_EQ (store().resolvePresetFile (c.id), loaded);
        store().forgetLoadedPreset (c.id);
        EXPECT_EQ (store().resolvePresetFile (c.id), other.resolvePresetFile (c.id));
        ASSERT_TRUE (namesake.deleteFile());
    }
}

// Ids taken literally never leave the presets folder either, whatever files exist there.
TEST_F (PresetFilesFromAnywhere, LiteralIdsStayInsideThePresetsFolder)
{
    const auto home = veltrane::test::currentHome();
    const auto secret = home.getChildFile ("Secret.morv");
    const auto above = store().presetsRoot.getParentDirectory().getChildFile ("Above.morv");
    ASSERT_TRUE (writeTextFile (secret, presetTextWithGain (9.0f)));
    ASSERT_TRUE (writeTextFile (above, presetTextWithGain (9.0f)));
    writeWithGain ("User/a:b.morv", 1.0f);

    for (const auto& id : juce::StringArray { "../Above", "User/../../Above", "User/..\\..\\Above", "/../Above", "..", ".",
                                   "User/./a:b", "User//a:b", "/User/a:b", home.getFullPathName() + "/Secret",
                                   "~/Secret", "User/.", "", " ", "/" })
    {
        const auto file = store().resolvePresetFile (id);
        EXPECT_TRUE (file == juce::File() || file.isAChildOf (store().presetsRoot)) << "id [" << id << "]: " << file.getFullPathName();
        EXPECT_TRUE (file != secret && file != above) << "id [" << id << "]";
    }
    EXPECT_EQ (store().resolvePresetFile ("User/a:b"), store().userFolder.getChildFile ("a:b.morv"));
}

// Hundreds of files of every kind: each loads or is refused as a whole, nothing crashes, and
// the parameters stay finite and in range. Run in the sanitizer build too.
TEST_F (PresetFilesFromAnywhere, HundredsOfOddFilesLoadOrAreRefusedAndValuesStayInRange)
{
    const auto files = oddPresetFiles();
    ASSERT_GT (files.size(), 300u);

    int loaded = 0, refused = 0;
    for (const auto& f : files)
    {
        SCOPED_TRACE (f.what);
        const auto file = write (f);
        const auto id = store().getPresetIdForFile (file);
        ASSERT_TRUE (id.isNotEmpty());
        ASSERT_EQ (store().resolvePresetFile (id), file);

        setParameterValue (processor, ParamIDs::inputGain, -23.0f);
        const auto before = snapshot (processor);
        const auto ok = store().loadPresetFile (file);
        (ok ? loaded : refused)++;

        if (f.outcome != Outcome::either)
        {
            EXPECT_EQ (ok, f.outcome == Outcome::loads);
        }
        if (ok && f.outcome == Outcome::loads)
        {
            EXPECT_NEAR (value (processor, kInputGain), f.inputGain, 1.0e-3f);
        }
        if (! ok)
        {
            EXPECT_EQ (snapshot (processor), before);
        }
        EXPECT_TRUE (parametersFiniteAndInRange (processor));
        EXPECT_TRUE (processor.getValueTreeState().state.hasType ("VeltraneParamsV2"));
        ASSERT_TRUE (file.deleteFile());
    }

    // The mutants are not all refused, nor all loaded: the set exercises both ways.
    EXPECT_GT (loaded, 60);
    EXPECT_GT (refused, 60);
}
