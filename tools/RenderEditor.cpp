// Renders the plug-in's editor window to PNG files: one picture per mode (VELT, VELTTER, CLEAN,
// each with a factory preset of that mode loaded), and one each with the extra-controls panel,
// the V3 panel or the options panel open, bypassed, with the preset name dialog open and, when a
// display is there, with the preset menu or the A/B state menu open. With --manual it renders the
// pictures of the user's manual instead, each cropped to the part of the window it explains.
// For looking at the window without a host, and for the manual.
//
//   veltrane_render_editor <output folder> [--scale <factor>] [--manual]
//
// The editor is built on a fresh processor exactly as a host builds it, every setting goes
// through the editor's own controls and shortcuts, and the message loop runs until every fade has
// finished before a picture is taken. --scale 2 renders at the backgrounds' full resolution.
//
// The menus are call-out boxes, which take the keyboard focus when they open and so need a
// window on a display: their pictures are taken only when there is one (xvfb-run gives one).

#include "editor/KeyboardShortcuts.h"
#include "editor/PluginEditor.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "support/FreshHome.h"
#include "support/TestWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>

namespace
{
using Editor = MorvVeltraneAudioProcessorEditor;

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

bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

bool writePng (juce::Component& editor, juce::Rectangle<int> area, float scale, const juce::File& file)
{
    const auto image = editor.createComponentSnapshot (area, true, scale);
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
// the preset bar as a user loads one. With `inWindow` the editor sits in a window on the display.
struct Session
{
    MorvVeltraneAudioProcessor processor;
    std::unique_ptr<veltrane::test::TestWindow> window;
    std::unique_ptr<Editor> editor;

    Session (const char* presetId, bool inWindow)
    {
        if (inWindow)
        {
            window = std::make_unique<veltrane::test::TestWindow> (752, 608);
            window->waitForFocus();
        }

        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        if (editor == nullptr)
            return;

        if (window != nullptr)
        {
            window->addAndMakeVisible (*editor);
            editor->setTopLeftPosition (0, 0);
        }
        editor->getPresetBar().loadPresetById (presetId);
        settle();
    }

    ~Session()
    {
        editor.reset();
        window.reset();
        settle (50);
    }
};

// One picture: a preset, what is done to the window before it is taken, and the part of the
// window it shows (empty: all of it).
struct Picture
{
    const char* fileName;
    const char* presetId;
    std::function<void (Session&)> prepare;
    juce::Rectangle<int> area;
    bool needsWindow = false;
};

void openOptionsPanel (Session& s) { s.editor->getSidePanels().toggleOptionsPanel(); }
void openExtraControls (Session& s) { s.editor->handleCommandMessage (EditorCommands::toggleExtraControls); }
void openV3Panel (Session& s) { s.editor->handleCommandMessage (EditorCommands::toggleV3Panel); }
void bypass (Session& s) { setParameter (s.processor, ParamIDs::bypassOn, 1.0f); }
void openSaveDialog (Session& s) { s.editor->getPresetSaveDelete().showSavePresetDialog(); }
void openPresetMenu (Session& s) { s.editor->getPresetMenu().showPresetMenu(); }
void openStateMenu (Session& s) { s.editor->getAbCompare().showStateMenu (0, s.editor->stateAButton); }
void nothing (Session&) {}

std::vector<Picture> windowPictures()
{
    return {
        { "editor_velt.png", "Factory/Warm Vox", nothing, {} },
        { "editor_veltter.png", "Factory/Tape Crunch", nothing, {} },
        { "editor_clean.png", "Factory/Drum Bus", nothing, {} },
        { "editor_extra_controls.png", "Factory/Mix Bus Magic", openExtraControls, {} },
        { "editor_v3.png", "Factory/Mix Bus Magic", openV3Panel, {} },
        { "editor_options.png", "Factory/Mix Bus Magic", openOptionsPanel, {} },
        { "editor_bypassed.png", "Factory/Mix Bus Magic", bypass, {} },
        { "editor_save_dialog.png", "Factory/Mix Bus Magic", openSaveDialog, {} },
        { "editor_preset_menu.png", "Factory/Mix Bus Magic", openPresetMenu, {}, true },
        { "editor_state_menu.png", "Factory/Mix Bus Magic", openStateMenu, {}, true },
    };
}

// The manual's pictures, cropped to what each one explains.
std::vector<Picture> manualPictures()
{
    const juce::Rectangle<int> rightPanel (488, 0, 264, 412);
    return {
        { "window.png", "Factory/Warm Vox", nothing, {} },
        { "options.png", "Factory/Warm Vox", openOptionsPanel, { 0, 0, 264, 372 } },
        { "extra-controls.png", "Factory/Mix Bus Magic", openExtraControls, rightPanel },
        { "v3.png", "Factory/Mix Bus Magic", openV3Panel, rightPanel },
        { "save-dialog.png", "Factory/Mix Bus Magic", openSaveDialog, { 40, 180, 672, 248 } },
        { "preset-menu.png", "Factory/Default", openPresetMenu, { 160, 0, 368, 580 }, true },
        { "state-menu.png", "Factory/Mix Bus Magic", openStateMenu, { 420, 0, 332, 200 }, true },
    };
}

int run (const juce::File& folder, float scale, bool manual)
{
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const auto display = hasDisplay();
    for (const auto& picture : manual ? manualPictures() : windowPictures())
    {
        if (picture.needsWindow && ! display)
        {
            std::cerr << "left out " << picture.fileName << ": a menu needs a display (run under xvfb-run)\n";
            if (manual)
                return 1;
            continue;
        }

        Session session (picture.presetId, picture.needsWindow);
        if (session.editor == nullptr)
            return 1;
        picture.prepare (session);
        settle();

        const auto area = picture.area.isEmpty() ? session.editor->getLocalBounds() : picture.area;
        if (! writePng (*session.editor, area, scale, folder.getChildFile (picture.fileName)))
            return 1;
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || juce::String (argv[1]).startsWith ("-"))
    {
        std::cerr << "usage: veltrane_render_editor <output folder> [--scale <factor>] [--manual]\n";
        return 2;
    }

    float scale = 1.0f;
    bool manual = false;
    for (int i = 2; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        if (option == "--scale" && i + 1 < argc)
            scale = juce::jlimit (0.25f, 4.0f, (float) std::atof (argv[++i]));
        else if (option == "--manual")
            manual = true;
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (juce::CharPointer_UTF8 (argv[1]));

    // The plug-in installs its factory presets under HOME: give it an empty one, so that the
    // pictures do not depend on (or touch) the user's own presets.
    const auto home = veltrane::test::makeFreshHome();
    if (home.isEmpty())
    {
        std::cerr << "cannot create a temporary folder\n";
        return 1;
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = run (output, scale, manual);
        juce::DeletedAtShutdown::deleteAll();
    }
    juce::File (home).deleteRecursively();
    return result;
}
