// Renders the plug-in's editor window to PNG files, without a display: one picture per mode
// (VELT, VELTTER, CLEAN, each with a factory preset of that mode), one with the extra-controls
// panel open, one with the V3 panel open, one bypassed and one with the preset name dialog open.
// For looking at the window without a host.
//
//   veltrane_render_editor <output folder> [--scale <factor>]
//
// The editor is built on a fresh processor exactly as a host builds it, every setting goes
// through the editor's own controls and shortcuts, and the message loop runs until every fade has
// finished before a picture is taken. --scale 2 renders at the backgrounds' full resolution.

#include "editor/KeyboardShortcuts.h"
#include "editor/PluginEditor.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
// Runs the message loop long enough for the 150 ms fades and the button flashes to end.
void settle (int ms = 500)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

void setParameter (MorvVeltraneAudioProcessor& processor, const char* id, float realValue)
{
    if (auto* parameter = processor.getValueTreeState().getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

bool writePng (juce::Component& editor, float scale, const juce::File& file)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    std::cout << file.getFullPathName() << "\n";
    return true;
}

// A fresh processor with an editor, as a host holds them, with a factory preset loaded through
// the preset bar as a user loads one.
struct Session
{
    MorvVeltraneAudioProcessor processor;
    std::unique_ptr<MorvVeltraneAudioProcessorEditor> editor;

    explicit Session (const char* presetId)
    {
        editor.reset (dynamic_cast<MorvVeltraneAudioProcessorEditor*> (processor.createEditor()));
        if (editor != nullptr)
            editor->getPresetBar().loadPresetById (presetId);
        settle();
    }

    ~Session()
    {
        editor.reset();
        settle (50);
    }
};

int run (const juce::File& folder, float scale)
{
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // One factory preset in each mode: VELT, VELTTER and CLEAN.
    const std::pair<const char*, const char*> modes[] = { { "Factory/Warm Vox", "editor_velt.png" },
                                                          { "Factory/Tape Crunch", "editor_veltter.png" },
                                                          { "Factory/Drum Bus", "editor_clean.png" } };
    for (const auto& [presetId, fileName] : modes)
    {
        Session session (presetId);
        if (session.editor == nullptr)
            return 1;
        if (! writePng (*session.editor, scale, folder.getChildFile (fileName)))
            return 1;
    }

    {
        Session session ("Factory/Mix Bus Magic");
        session.editor->handleCommandMessage (EditorCommands::toggleExtraControls);
        settle();
        if (! writePng (*session.editor, scale, folder.getChildFile ("editor_extra_controls.png")))
            return 1;
    }

    {
        Session session ("Factory/Mix Bus Magic");
        session.editor->handleCommandMessage (EditorCommands::toggleV3Panel);
        settle();
        if (! writePng (*session.editor, scale, folder.getChildFile ("editor_v3.png")))
            return 1;
    }

    {
        Session session ("Factory/Mix Bus Magic");
        setParameter (session.processor, ParamIDs::bypassOn, 1.0f);
        settle();
        if (! writePng (*session.editor, scale, folder.getChildFile ("editor_bypassed.png")))
            return 1;
    }

    {
        Session session ("Factory/Mix Bus Magic");
        session.editor->getPresetSaveDelete().showSavePresetDialog();
        settle();
        if (! writePng (*session.editor, scale, folder.getChildFile ("editor_save_dialog.png")))
            return 1;
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || juce::String (argv[1]).startsWith ("-"))
    {
        std::cerr << "usage: veltrane_render_editor <output folder> [--scale <factor>]\n";
        return 2;
    }

    float scale = 1.0f;
    if (argc >= 4 && juce::String (argv[2]) == "--scale")
        scale = juce::jlimit (0.25f, 4.0f, (float) std::atof (argv[3]));

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (juce::CharPointer_UTF8 (argv[1]));

    // The plug-in installs its factory presets under HOME: give it an empty one, so that the
    // pictures do not depend on (or touch) the user's own presets.
    const char* tmp = std::getenv ("TMPDIR");
    std::string home = std::string (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/veltrane-render-XXXXXX";
    if (::mkdtemp (home.data()) == nullptr)
    {
        std::cerr << "cannot create a temporary folder\n";
        return 1;
    }
    ::setenv ("HOME", home.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = run (output, scale);
        juce::DeletedAtShutdown::deleteAll();
    }
    juce::File (juce::String (juce::CharPointer_UTF8 (home.c_str()))).deleteRecursively();
    return result;
}
