/*
 * Tests that the preset store saves, overwrites, refuses and loads presets, each with a fresh
 * processor built by the PresetStore fixture. The fixture moves the working directory into a
 * folder under HOME, so that on teardown any file written relative to it shows up in one of two
 * checks: the scan for preset-like files outside the presets root, or the check that the working
 * folder is still empty. Tests set parameters with setParameterValue, save through saveUserPreset
 * or savePreset, and read back through resolvePresetFile and loadPresetFile. They compare snapshot
 * arrays of raw parameter values. Failed saves are told apart by result code and message, provoked
 * with resource limits, permissions and folders placed where files belong.
 */
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

using namespace veltrane::test::presets;
using veltrane::test::setParameterValue;

namespace
{
class PresetStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Run from inside HOME, so a path that escapes to the working directory is caught too.
        workDir = veltrane::test::currentHome().getChildFile ("cwd");
        ASSERT_TRUE (workDir.createDirectory().wasOk());
        ASSERT_TRUE (workDir.setAsCurrentWorkingDirectory());
    }

    void TearDown() override
    {
        EXPECT_TRUE (presetLikeFilesOutside (store().presetsRoot).isEmpty())
            << presetLikeFilesOutside (store().presetsRoot).joinIntoString ("\n");
        EXPECT_TRUE (entriesBelow (workDir).isEmpty()) << entriesBelow (workDir).joinIntoString ("\n");
    }

    PresetManager& store() { return *processor.getPresetManager(); }

    // The "./" prefix keeps a name starting with "~" relative to the user folder instead of
    // letting getChildFile treat it as a home path.
    juce::File userFile (const juce::String& name) { return store().userFolder.getChildFile ("./" + name + ".morv"); }

    juce::File workDir;
    // Members are built before SetUp runs, so the processor creates its preset folders while the
    // old working directory is still current.
    MorvVeltraneAudioProcessor processor;
};
} // namespace

TEST_F (PresetStore, SavedPresetHasTheFileLayoutAndLoadsBack)
{
    setParameterValue (processor, ParamIDs::inputGain, 6.5f);
    setParameterValue (processor, ParamIDs::lowCutFreq, 120.0f);
    setParameterValue (processor, ParamIDs::cleanMode, 2.0f);
    // A property on the tree that is not a parameter, used to check that saving leaves it out and
    // loading does not bring it back.
    processor.getValueTreeState().state.setProperty ("isStateA", true, nullptr);
    const auto saved = snapshot (processor);

    // The colon and question mark become spaces and the extension and outer spaces are stripped,
    // giving "My Preset"; code 0 with an empty message means success.
    const auto result = store().saveUserPreset ("  My:Preset?.morv  ");
    EXPECT_EQ (result.code, 0);
    EXPECT_EQ (result.message, "");

    const auto file = store().userFolder.getChildFile ("My Preset.morv");
    // getUserPresetFile cleans its argument the same way, so a differently typed name maps to the
    // same file.
    ASSERT_EQ (store().getUserPresetFile ("My:Preset?"), file);
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                  "<VeltraneParamsV2 filterOffSentinelsVersion=\"1\">\r\n  <PARAM id="))
        << text;
    EXPECT_FALSE (text.contains ("isStateA"));
    // One PARAM element per parameter, so the count must equal kNumParams.
    EXPECT_EQ (juce::parseXML (text)->getNumChildElements(), kNumParams);
    EXPECT_TRUE (store().getPresetIds().contains ("User/My Preset"));

    setParameterValue (processor, ParamIDs::inputGain, -3.0f);
    setParameterValue (processor, ParamIDs::lowCutFreq, 0.0f);
    setParameterValue (processor, ParamIDs::cleanMode, 0.0f);
    EXPECT_TRUE (store().loadPresetFile (store().resolvePresetFile ("User/My Preset")));
    const auto loaded = snapshot (processor);
    // The tolerance covers values that pass through decimal text and back.
    for (size_t i = 0; i < loaded.size(); ++i)
        EXPECT_NEAR (loaded[i], saved[i], 1.0e-4f) << allParameterIds[i];
    EXPECT_FALSE (processor.getValueTreeState().state.hasProperty ("isStateA"));

    // Overwriting replaces the file whole and leaves nothing beside it.
    setParameterValue (processor, ParamIDs::inputGain, 1.0f);
    EXPECT_EQ (store().saveUserPreset ("My Preset").code, 0);
    EXPECT_DOUBLE_EQ (juce::parseXML (file)->getChildByAttribute ("id", ParamIDs::inputGain)->getDoubleAttribute ("value"), 1.0);
    // A single entry shows the overwrite left no temporary file beside the target.
    EXPECT_EQ (entriesBelow (store().userFolder), juce::StringArray { "My Preset.morv" });
}

TEST_F (PresetStore, UnusableNamesAreRefusedWithCodeOne)
{
    for (const auto* name : { "", "...", "CON", "con.txt", "Com1", "LPT9", "  ?? " })
    {
        const auto result = store().saveUserPreset (name);
        EXPECT_EQ (result.code, 1) << name;
        EXPECT_EQ (result.message, "Preset name sanitisation failed.") << name;
        // For a refused name there is no file either: the lookup gives an empty File.
        EXPECT_EQ (store().getUserPresetFile (name), juce::File()) << name;
    }
    EXPECT_TRUE (entriesBelow (store().userFolder).isEmpty());
    // COM0 is not a reserved device name, so it saves normally.
    EXPECT_EQ (store().saveUserPreset ("COM0").code, 0);
}

// Names with inner dots or a leading "~" are valid file names: they are saved inside the user
// folder, listed, and resolve (as "User/<name>" and as a bare name) to the same file.
TEST_F (PresetStore, DottedAndTildeNamesSaveListResolveAndLoad)
{
    // A working directory that takes no files, as a host's often is: nothing may be written
    // relative to it, not even a temporary file.
    ASSERT_TRUE (workDir.deleteRecursively());

    // The gain goes up by one for each name, so loading another name's file would show a different
    // value.
    float gain = 1.0f;
    for (const juce::String name : { "Wait..What", "A..B", "..Lead", "~Tilde", "~" })
    {
        SCOPED_TRACE (name);
        setParameterValue (processor, ParamIDs::inputGain, gain);
        ASSERT_EQ (store().saveUserPreset (name).code, 0);

        const auto file = userFile (name);
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_TRUE (file.isAChildOf (store().userFolder));
        EXPECT_EQ (store().getUserPresetFile (name), file);
        EXPECT_TRUE (store().getPresetIds().contains ("User/" + name));
        EXPECT_EQ (store().resolvePresetFile ("User/" + name), file);
        // The bare name maps to the user file because that preset now exists.
        EXPECT_EQ (store().resolvePresetFile (name), file);

        setParameterValue (processor, ParamIDs::inputGain, -10.0f);
        store().loadPresetFile (store().resolvePresetFile ("User/" + name));
        EXPECT_FLOAT_EQ (value (processor, kInputGain), gain);

        // Overwrite works too.
        EXPECT_EQ (store().savePreset (store().resolvePresetFile ("User/" + name)).code, 0);
        gain += 1.0f;
    }
}

TEST_F (PresetStore, FailedSavesKeepTheTargetAndLeaveNoTemporaryFile)
{
    struct Case
    {
        const char* what;
        int code;
        juce::String message;
        std::function<void()> arrange; // run just before the failing save
        // Builds a limit that lives only for the failing save; empty when the case needs none.
        std::function<std::unique_ptr<ScopedLimit>()> limit;
    };

    const auto user = store().userFolder;
    // Codes 2, 4, 5 and 6 each match one step of the save: making the parent folder, opening the
    // temporary file, writing it, and replacing the target.
    const Case cases[] = {
        { "a file where the User folder should be", 2, "Failed to create preset parent directory.",
          [&] { ASSERT_TRUE (user.deleteRecursively()); ASSERT_TRUE (writeTextFile (user, "not a folder")); }, {} },
        { "no file descriptor left for the temporary file", 4, "Failed to open temporary preset file.", {},
          [] {
              // open gives the lowest free descriptor. If that is 7, a limit of 7 allows only 0 to
              // 6, which are all in use, so the save cannot open its temporary file.
              const auto lowestFree = ::open ("/dev/null", O_RDONLY); // the number the next open gets
              ::close (lowestFree);
              return std::make_unique<ScopedLimit> (RLIMIT_NOFILE, (rlim_t) lowestFree);
          } },
        { "a file size limit cutting the write short", 5, "Failed while writing temporary preset file.", {},
          [] { return std::make_unique<ScopedLimit> (RLIMIT_FSIZE, (rlim_t) 100); } },
        { "a folder where the target should be", 6, "Failed to replace preset target with temporary file.",
          [&] { ASSERT_TRUE (user.getChildFile ("Target.morv").deleteFile());
                // The target path becomes a non-empty folder, so the temporary file is written but
                // cannot replace it.
                ASSERT_TRUE (writeTextFile (user.getChildFile ("Target.morv/inside.txt"), "inside")); }, {} },
    };

    // Past the limit, writes fail with an error instead of ending the process.
    std::signal (SIGXFSZ, SIG_IGN);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case starts from a fresh User folder holding a good Target.morv saved at gain 2,
        // so there is a file whose content must survive.
        ASSERT_TRUE (user.deleteRecursively());
        ASSERT_TRUE (user.createDirectory().wasOk());
        setParameterValue (processor, ParamIDs::inputGain, 2.0f);
        ASSERT_EQ (store().saveUserPreset ("Target").code, 0);

        // Arranging runs after that save, so the folder or file it puts in place is what the
        // failing save meets.
        if (c.arrange)
            c.arrange();
        const auto before = entriesBelow (user);
        const auto target = user.getChildFile ("Target.morv");
        // Empty when the target is no longer a file, as in the case that puts a folder there.
        const auto targetText = target.existsAsFile() ? target.loadFileAsString() : juce::String();

        setParameterValue (processor, ParamIDs::inputGain, 9.0f);
        PresetResult result;
        {
            // The limit is released at the end of this block, before the checks below open files
            // of their own.
            const auto limit = c.limit ? c.limit() : nullptr;
            result = store().saveUserPreset ("Target");
        }

        EXPECT_EQ (result.code, c.code);
        EXPECT_EQ (result.message, c.message);
        // An unchanged listing shows the failed save neither left a temporary file nor removed
        // anything.
        EXPECT_EQ (entriesBelow (user), before);
        if (target.existsAsFile())
        {
            EXPECT_EQ (target.loadFileAsString(), targetText);
        }
        if (user.existsAsFile())
        {
            EXPECT_EQ (user.loadFileAsString(), "not a folder");
        }
        // Searches the whole presets root, because a misplaced temporary file need not sit in
        // User.
        EXPECT_FALSE (entriesBelow (store().presetsRoot).joinIntoString ("\n").contains ("_temp"));
    }
}

TEST_F (PresetStore, WriteProtectionGivesCodeThree)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores file permissions";

    ASSERT_EQ (store().saveUserPreset ("Locked").code, 0);
    const auto locked = userFile ("Locked");
    const auto text = locked.loadFileAsString();
    // A read-only target must give code 3 and keep its old content.
    ASSERT_TRUE (locked.setReadOnly (true));
    setParameterValue (processor, ParamIDs::inputGain, 4.0f);

    auto result = store().saveUserPreset ("Locked");
    EXPECT_EQ (result.code, 3);
    EXPECT_EQ (result.message, "Write access denied for preset target.");
    EXPECT_EQ (locked.loadFileAsString(), text);

    // With the folder read-only, a new file cannot be created there either; that is also code 3.
    ASSERT_TRUE (store().userFolder.setReadOnly (true));
    EXPECT_EQ (store().saveUserPreset ("New").code, 3);
    EXPECT_FALSE (userFile ("New").exists());

    // Permissions are restored so the files can be removed later.
    ASSERT_TRUE (store().userFolder.setReadOnly (false));
    ASSERT_TRUE (locked.setReadOnly (false));
}

TEST_F (PresetStore, PartialFileSetsOnlyItsParametersWithoutConversion)
{
    setParameterValue (processor, ParamIDs::outputGain, -3.0f);
    setParameterValue (processor, ParamIDs::tubeMix, 25.0f);

    const auto file = userFile ("Partial");
    ASSERT_TRUE (writeTextFile (file, "<VeltraneParamsV2 filterOffSentinelsVersion=\"1\">"
                                       "<PARAM id=\"inputGain\" value=\"5.5\"/>"
                                       "<PARAM id=\"bypassOn\" value=\"1.0\"/>"
                                       "<PARAM id=\"lowCutFreq\" value=\"10.0\"/>"
                                       "<PARAM id=\"tubeMix\"/>"
                                       "</VeltraneParamsV2>"));
    EXPECT_TRUE (store().loadPresetFile (file));

    EXPECT_FLOAT_EQ (value (processor, kInputGain), 5.5f);
    // The file sets bypassOn to 1, yet it stays at 0 after loading.
    EXPECT_FLOAT_EQ (value (processor, kBypassOn), 0.0f);    // read, never applied: it belongs to no preset
    EXPECT_FLOAT_EQ (value (processor, kLowCutFreq), 10.0f); // not turned into OFF
    // A PARAM element without a value attribute resets that parameter to its default instead of
    // keeping 25.
    EXPECT_FLOAT_EQ (value (processor, kTubeMix), 0.0f);     // no value: back to its default
    EXPECT_FLOAT_EQ (value (processor, kOutputGain), -3.0f); // not in the file: kept
}

TEST_F (PresetStore, UnusableFilesChangeNothingAndTheLoadSaysSo)
{
    // An entity file outside the presets folder that a document type declaration points at.
    ASSERT_TRUE (writeTextFile (veltrane::test::currentHome().getChildFile ("outside.dtd"), "<!ENTITY gain \"7.5\">"));

    // The baseline every fault case is derived from, so each case differs from a loadable file in
    // one way only.
    const juce::String valid ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VeltraneParamsV2>"
                              "<PARAM id=\"inputGain\" value=\"7.5\"/><PARAM id=\"fetMix\" value=\"60.0\"/>"
                              "</VeltraneParamsV2>\n");

    struct Case { const char* what; juce::String text; };
    // The last case adds a comment of 2 << 20 = 2,097,152 characters, making the text over two
    // million bytes.
    const Case cases[] = {
        { "truncated", valid.substring (0, valid.length() / 2) },
        { "empty", "" },
        { "not XML", "VeltraneParamsV2 inputGain=7.5" },
        { "another plug-in's tree", valid.replace ("VeltraneParamsV2", "OtherPluginState") },
        { "NaN value", valid.replace ("60.0", "nan") },
        { "infinite value", valid.replace ("7.5", "-inf") },
        { "unknown entity", valid.replace ("7.5", "&gain;") },
        { "external entity file",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE VeltraneParamsV2 SYSTEM \"../../../../../outside.dtd\">\n"
              + valid.fromFirstOccurrenceOf ("\n", false, false).replace ("7.5", "&gain;") },
        { "far too large", valid.replace ("</VeltraneParamsV2>",
                                          "<!--" + juce::String::repeatedString ("x", 2 << 20) + "--></VeltraneParamsV2>") },
    };

    setParameterValue (processor, ParamIDs::inputGain, -2.0f);
    setParameterValue (processor, ParamIDs::fetMix, 10.0f);
    const auto before = snapshot (processor);

    // The valid text itself does load, so each case below differs from it only in its fault.
    const auto probe = userFile ("Probe");
    ASSERT_TRUE (writeTextFile (probe, valid));
    ASSERT_TRUE (store().loadPresetFile (probe));
    ASSERT_FLOAT_EQ (value (processor, kInputGain), 7.5f);
    ASSERT_FLOAT_EQ (value (processor, kFetMix), 60.0f);
    // After the probe load the values are set back, and the assertion confirms the starting state
    // again.
    setParameterValue (processor, ParamIDs::inputGain, -2.0f);
    setParameterValue (processor, ParamIDs::fetMix, 10.0f);
    ASSERT_EQ (snapshot (processor), before);

    for (const auto& c : cases)
    {
        // The same file is rewritten for each case; writeTextFile deletes it first, so no earlier
        // text remains.
        const auto file = userFile ("Bad");
        ASSERT_TRUE (writeTextFile (file, c.text));
        EXPECT_FALSE (store().loadPresetFile (file)) << c.what;
        EXPECT_EQ (snapshot (processor), before) << c.what;
        // A failed load must not replace the state tree with one of another type.
        EXPECT_TRUE (processor.getValueTreeState().state.hasType ("VeltraneParamsV2")) << c.what;
    }

    // A missing file, an empty path and a folder in the file's place.
    EXPECT_FALSE (store().loadPresetFile (userFile ("Missing")));
    EXPECT_FALSE (store().loadPresetFile (juce::File()));
    ASSERT_TRUE (writeTextFile (userFile ("Folder").getChildFile ("x.morv"), valid));
    // A folder at the preset path must fail to load even though it contains a valid preset file.
    EXPECT_FALSE (store().loadPresetFile (userFile ("Folder")));
    EXPECT_EQ (snapshot (processor), before);
}
