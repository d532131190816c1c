#include "SlotTestSupport.h"

// The default preset id falls back from the factory default to a preset named "Default", then
// to the first preset listed, then to "Factory/Default". Files live in this test's own HOME.
TEST (DefaultPresetId, FallsBackThroughTheAvailablePresets)
{
    MorvVeltraneAudioProcessor p;
    ASSERT_NE (p.getPresetManager(), nullptr);
    const auto root = p.getPresetManager()->presetsRoot;
    ASSERT_TRUE (root.isAChildOf (veltrane::test::currentHome()));

    auto write = [] (const juce::File& f)
    {
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VeltraneParamsV2/>\n"));
    };

    ASSERT_TRUE (root.getChildFile ("Factory/Default.morv").existsAsFile());
    EXPECT_EQ (p.getStateSlots().getDefaultPresetId(), "Factory/Default");

    // Without the factory default: a "Default" preset, first in the user folder, then directly
    // in the presets folder.
    ASSERT_TRUE (root.getChildFile ("Factory").deleteRecursively());
    write (root.getChildFile ("User/Default.morv"));
    write (root.getChildFile ("User/A9.morv"));
    EXPECT_EQ (p.getStateSlots().getDefaultPresetId(), "Default");

    ASSERT_TRUE (root.getChildFile ("User/Default.morv").deleteFile());
    write (root.getChildFile ("Default.morv"));
    EXPECT_EQ (p.getStateSlots().getDefaultPresetId(), "Default");
    ASSERT_TRUE (root.getChildFile ("Default.morv").deleteFile());

    // A folder named like the preset does not count.
    ASSERT_TRUE (root.getChildFile ("Factory/Default.morv").createDirectory());
    write (root.getChildFile ("User/b.morv"));
    write (root.getChildFile ("User/A10.morv"));
    EXPECT_EQ (p.getStateSlots().getDefaultPresetId(), "User/A10");
    ASSERT_TRUE (root.getChildFile ("Factory").deleteRecursively());

    // No preset at all.
    ASSERT_TRUE (root.getChildFile ("User").deleteRecursively());
    EXPECT_EQ (p.getStateSlots().getDefaultPresetId(), "Factory/Default");
}
