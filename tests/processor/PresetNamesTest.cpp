#include "PresetTestSupport.h"

#include "processor/presets/PresetNames.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace veltrane::test::presets;

namespace
{
juce::String as (int count)
{
    return juce::String::repeatedString ("a", count);
}

// Names put together from the pieces that the cleaning treats specially, the same ones for
// every run.
juce::StringArray awkwardNames()
{
    const char* const pieces[] = { "a", "Name", " ", "  ", ".", "..", ".morv", ".MORV", ".MoRv", "?", "\t",
                                   "/", "CON", "lpt1", "~", "-", "\xc3\xa9", "morv" };
    juce::Random random (0x5eed);
    juce::StringArray names;
    for (int n = 0; n < 3000; ++n)
    {
        juce::String name;
        const auto count = 1 + random.nextInt (n < 2000 ? 8 : 40); // the longer ones cross the 64-character cut
        for (int i = 0; i < count; ++i)
            name += juce::String (juce::CharPointer_UTF8 (pieces[random.nextInt ((int) std::size (pieces))]));
        names.add (name);
    }
    return names;
}
} // namespace

TEST (PresetNames, SanitiserCleansTypedNames)
{
    const juce::String seventy = as (70);
    const juce::String sixtyFour = as (64);
    const juce::String sixtyThree = as (63);

    struct Case { juce::String typed, expected; };
    const Case cases[] = {
        { "  My:Preset?.morv  ", "My Preset" },
        { "Name.MORV", "Name" },
        { "A  B", "A B" },
        { "A \t \n  B", "A B" },
        { "a/b\\c|d<e>f\"g*h", "a b c d e f g h" },
        { "Trailing...", "Trailing" },
        { "Trailing . . .", "Trailing" },
        { "Wait..What", "Wait..What" },
        { "..Lead", "..Lead" },
        { "~Tilde", "~Tilde" },
        { "", "" },
        { "   ", "" },
        { ".", "" },
        { "..", "" },
        { "....", "" },
        { "?:*", "" },
        // Reserved device names, also with an extension and in any case.
        { "CON", "" },
        { "con.txt", "" },
        { "Com1", "" },
        { "LPT9", "" },
        { "nul", "" },
        { "AUX.morv", "" },
        { "COM0", "COM0" },
        { "COM10", "COM10" },
        { "CONSOLE", "CONSOLE" },
        { "My CON", "My CON" },
        // Cut to 64 characters, then trimmed and stripped of trailing dots again.
        { seventy, sixtyFour },
        { sixtyThree + " xyz", sixtyThree },
        { sixtyThree + ".xyz", sixtyThree },
        { as (62) + ". .b", as (62) },
        { as (59) + ".morvzz", as (59) },
        { as (59) + " .MORV.", as (59) },
        { as (60) + ".morv", as (60) },
        // The extension comes off however often and in whatever case it is typed, also when
        // dots, spaces or characters that become spaces follow it.
        { "a.morv.morv", "a" },
        { "Name.MORV.morv", "Name" },
        { "a.MoRv .mOrV ", "a" },
        { "a.morv . morv", "a.morv . morv" },
        { "a.morv?", "a" },
        { "a.morv.", "a" },
        { "a.morv..morv", "a" },
        { "a.morvx", "a.morvx" },
        { "morv", "morv" },
        { ".morv", "" },
        { "\t.morv.morv", "" },
        { "CON.morv.morv", "" },
        { "lpt1 .MORV", "" },
        { "My CON.morv.MORV", "My CON" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (PresetManager::sanitisePresetName (c.typed), c.expected) << "typed: [" << c.typed << "]";
        EXPECT_EQ (PresetNames::sanitise (c.expected), c.expected) << "typed: [" << c.typed << "]";
    }
}

TEST (PresetNames, ACleanedNameCleansToItself)
{
    for (const auto& name : awkwardNames())
    {
        const auto once = PresetNames::sanitise (name);
        ASSERT_EQ (PresetNames::sanitise (once), once) << "typed: [" << name << "]";
        ASSERT_LE (once.length(), 64) << "typed: [" << name << "]";
        ASSERT_FALSE (once.endsWithIgnoreCase (".morv") || once.endsWithChar ('.') || once.endsWithChar (' '))
            << "typed: [" << name << "]";
    }
}

// The editor lists a saved preset under "User/" + its cleaned name and loads it through that
// id: the id must resolve to exactly the file the name was saved to.
TEST (PresetNames, TheUserIdOfACleanedNameResolvesToItsFile)
{
    MorvVeltraneAudioProcessor processor;
    auto& store = *processor.getPresetManager();

    auto names = awkwardNames();
    names.addArray ({ "My Preset", "a.morv.morv", "Wait..What", "..Lead", "~Tilde", "~", "A..B", "x.morv ." });
    int checked = 0;
    for (const auto& name : names)
    {
        const auto cleaned = PresetNames::sanitise (name);
        if (cleaned.isEmpty())
            continue;

        const auto file = store.getUserPresetFile (cleaned);
        ASSERT_TRUE (file.isAChildOf (store.userFolder)) << "typed: [" << name << "]";
        ASSERT_EQ (store.resolvePresetFile ("User/" + cleaned), file) << "typed: [" << name << "]";
        ++checked;
    }
    EXPECT_GT (checked, 1000);
}

TEST (PresetNames, ResourceNamesFollowTheFileNames)
{
    EXPECT_EQ (resourceNameForPresetFile ("Default.morv"), "Default_morv");
    EXPECT_EQ (resourceNameForPresetFile ("666.morv"), "_666_morv");
    EXPECT_EQ (resourceNameForPresetFile ("VELT Rooms.morv"), "VELT_Rooms_morv");
    EXPECT_EQ (resourceNameForPresetFile ("Add Life To MIDI Drums.morv"), "Add_Life_To_MIDI_Drums_morv");

    // Every factory file has its embedded text under that name.
    for (const auto& name : PresetManager::getFactoryPresetFileNames())
        EXPECT_TRUE (embeddedPresetText (resourceNameForPresetFile (name)).startsWith ("<?xml")) << name;
}

TEST (PresetNames, ResolverMapsIdsToFilesInsideThePresetsFolder)
{
    MorvVeltraneAudioProcessor processor;
    auto& store = *processor.getPresetManager();
    const auto root = store.presetsRoot;
    ASSERT_EQ (root, expectedPresetsRoot());

    for (const auto* name : { "My Preset", "A..B", "~Tilde" })
        ASSERT_TRUE (writeTextFile (store.userFolder.getChildFile ("./" + juce::String (name) + ".morv"), "x"));

    struct Case { juce::String id, expected; }; // expected: path below the root, or empty when rejected
    const Case cases[] = {
        { "Factory/Default", "Factory/Default.morv" },
        { "User\\My Preset", "User/My Preset.morv" },
        { "/User//My Preset.morv", "User/My Preset.morv" },
        { "User/My Preset.MORV", "User/My Preset.morv" },
        { "  User/My Preset  ", "User/My Preset.morv" },
        { "User/Wait..What", "User/Wait..What.morv" },
        { "User/...", "User/....morv" },
        // Bare names prefer an existing user preset, otherwise they name a file in the root.
        { "My Preset", "User/My Preset.morv" },
        { "A..B", "User/A..B.morv" },
        { "~Tilde", "User/~Tilde.morv" },
        { "Loose", "Loose.morv" },
        // Ids that would be absolute or home-relative paths stay below the root.
        { "~Missing", "~Missing.morv" },
        { "~/x", "~/x.morv" },
        { "~root/x", "~root/x.morv" },
        { "/etc/passwd", "etc/passwd.morv" },
        // Rejected.
        { "", "" },
        { "   ", "" },
        { "/", "" },
        { "///", "" },
        { ".morv", "" },
        { ".", "" },
        { "..", "" },
        { "../x", "" },
        { "..\\..\\x", "" },
        { "User/../Factory/Default", "" },
        { "User/./My Preset", "" },
        { "User/..", "" },
        { "C:/x", "" },
        { "User/a:b", "" },
    };

    for (const auto& c : cases)
    {
        const auto resolved = store.resolvePresetFile (c.id);
        if (c.expected.isEmpty())
        {
            EXPECT_EQ (resolved, juce::File()) << "id: [" << c.id << "]";
            continue;
        }
        EXPECT_EQ (resolved.getFullPathName(), root.getFullPathName() + "/" + c.expected) << "id: [" << c.id << "]";
        EXPECT_TRUE (resolved.isAChildOf (root)) << "id: [" << c.id << "]";
    }
}

TEST (PresetNames, IdsAreRelativePathsSortedWithoutCase)
{
    MorvVeltraneAudioProcessor processor;
    auto& store = *processor.getPresetManager();
    ASSERT_TRUE (store.presetsRoot.deleteRecursively());

    for (const auto* path : { "User/b.morv", "Factory/Default.morv", "User/A.morv", "User/A10.morv",
                              "User/A9.morv", "User/Sub/x.morv", "User/notes.txt" })
        ASSERT_TRUE (writeTextFile (store.presetsRoot.getChildFile (path), "x"));
    ASSERT_TRUE (store.presetsRoot.getChildFile ("User/Folder.morv").createDirectory().wasOk());

    const juce::StringArray expected { "Factory/Default", "User/A", "User/A10", "User/A9", "User/b", "User/Sub/x" };
    EXPECT_EQ (store.getPresetIds(), expected);

    // Every id resolves back to its file.
    for (const auto& id : store.getPresetIds())
        EXPECT_TRUE (store.resolvePresetFile (id).existsAsFile()) << id;
}
