// The plug-in's own window as a host shows it: the built VST3 and LV2 bundles are loaded through
// JUCE's plug-in hosting, their editors are opened in a real window on the (virtual) display,
// automated from the host side while audio runs and clicked with the display's real pointer, then
// closed again.

#include "PluginLoading.h"
#include "X11Windows.h"

#include "editor/EditorLayout.h"
#include "support/MessagePump.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using veltrane::host::Format;
using veltrane::test::pumpMessagesFor;
using veltrane::test::pumpMessagesUntil;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// The host's parameter of the plug-in's parameter with this ID (VST3 keeps the IDs' order and
// names; JUCE's LV2 host names its parameters by URI).
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, Format format, const char* id, const char* name)
{
    for (auto* p : plugin.getParameters())
    {
        if (format == Format::vst3 && p->getName (100) == name)
            return p;
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (format == Format::lv2 && hosted->getParameterID() == "des:" + veltrane::host::lv2Uri() + ":" + id)
                return p;
    }
    return nullptr;
}

// Runs the plug-in's audio on a thread of its own, as a host's audio thread does.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& pluginToRun) : plugin (pluginToRun)
    {
        thread = std::thread ([this]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            double phase = 0.0;
            while (! stop.load())
            {
                for (int i = 0; i < blockSize; ++i, phase += 0.06)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, 0.3f * (float) std::sin (phase));
                plugin.processBlock (buffer, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        if (! std::isfinite (buffer.getSample (c, i)))
                            nonFinite = true;
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    std::atomic<int> blocks { 0 };
    std::atomic<bool> nonFinite { false };

private:
    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stop { false };
    std::thread thread;
};

// Counts what the host hears from the plug-in as a change of the state it saves: JUCE's hosting
// turns the VST3's dirty flag and the LV2's state:StateChanged event into this report. The VST3's
// comes on the message thread, the LV2's with the audio block whose output carries the event.
struct StateChangeCounter : juce::AudioProcessorListener
{
    explicit StateChangeCounter (juce::AudioProcessor& p) : plugin (p) { plugin.addListener (this); }
    ~StateChangeCounter() override { plugin.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++count;
    }

    juce::AudioProcessor& plugin;
    std::atomic<int> count { 0 };
};

// Runs xdotool (Debian's package of that name) with these commands and waits for it.
::testing::AssertionResult runXdotool (const juce::StringArray& commands)
{
    juce::StringArray args { "xdotool" };
    args.addArray (commands);
    juce::ChildProcess xdotool;
    if (! xdotool.start (args))
        return ::testing::AssertionFailure() << "xdotool could not be started";
    if (! xdotool.waitForProcessToFinish (20000))
        return ::testing::AssertionFailure() << "xdotool did not finish";
    if (xdotool.getExitCode() != 0)
        return ::testing::AssertionFailure() << "xdotool failed: " << xdotool.readAllProcessOutput();
    return ::testing::AssertionSuccess();
}

// Clicks the left button at a point of the screen with the display's own pointer, as a user's
// mouse does: xdotool moves it and presses through XTEST.
::testing::AssertionResult clickOnScreen (juce::Point<int> where)
{
    return runXdotool ({ "mousemove", "--sync", juce::String (where.x), juce::String (where.y), "click", "1" });
}

// The xdotool commands of a click as a click-to-focus window manager (openbox, for one) passes it
// on: the manager first gives the X focus to the host's top-level window, then lets the press
// through to the plug-in's window inside it.
juce::StringArray clickAfterTheHostTookTheFocus (unsigned long hostWindow, juce::Point<int> where)
{
    return { "windowfocus", "--sync", juce::String (hostWindow),
             "mousemove", "--sync", juce::String (where.x), juce::String (where.y), "click", "1" };
}

// The window that has the display's keyboard focus, as xdotool reports it; 0 when unknown.
unsigned long focusedWindow()
{
    juce::ChildProcess xdotool;
    if (! xdotool.start (juce::StringArray { "xdotool", "getwindowfocus" }))
        return 0;
    const auto output = xdotool.readAllProcessOutput().trim();
    return xdotool.getExitCode() == 0 ? (unsigned long) output.getLargeIntValue() : 0;
}

// How many pixels of an area differ between two pictures of one window.
int differingPixels (const veltrane::host::WindowPixels& a, const veltrane::host::WindowPixels& b, juce::Rectangle<int> area)
{
    area = area.getIntersection ({ juce::jmin (a.width, b.width), juce::jmin (a.height, b.height) });
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.at (x, y) != b.at (x, y))
                ++count;
    return count;
}

juce::MemoryBlock savedState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

// Each case loads the built plug-in and prepares it as a host does, and releases it at the end.
class HostedEditor : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = veltrane::host::loadBuiltPlugin (GetParam(), sampleRate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        ASSERT_TRUE (plugin->hasEditor());
        plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        plugin->prepareToPlay (sampleRate, blockSize);
    }

    void TearDown() override
    {
        // The host closes the window first (each case does), then the plug-in.
        if (plugin != nullptr)
            veltrane::host::unloadPlugin (plugin);
    }

    // The plug-in's own window in the host's, once it has told the host its size; null otherwise.
    std::unique_ptr<juce::AudioProcessorEditor> openEditorIn (juce::Component& window)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        if (editor == nullptr)
        {
            ADD_FAILURE() << "no editor";
            return {};
        }
        EXPECT_FALSE (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()) != nullptr)
            << "the plug-in's own window, not the generic editor";
        window.addAndMakeVisible (*editor);

        // The plug-in tells the host its size once its view is attached to the window.
        if (! pumpMessagesUntil ([&] { return editor->getWidth() == 752 && editor->getHeight() == 608; }, 5000))
        {
            ADD_FAILURE() << "the window's size: " << editor->getWidth() << " x " << editor->getHeight();
            return {};
        }
        return editor;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

std::string formatLabel (const ::testing::TestParamInfo<Format>& info)
{
    return veltrane::host::formatName (info.param);
}
} // namespace

TEST_P (HostedEditor, OpensAtItsSizeFollowsAutomationAndClosesCleanly)
{
    {
        veltrane::test::TestWindow window (900, 700);
        auto editor = openEditorIn (window);
        ASSERT_NE (editor, nullptr);
        EXPECT_FALSE (editor->isResizable());

        struct Automated
        {
            const char* id;
            const char* name;
            juce::AudioProcessorParameter* parameter = nullptr;
        };
        Automated automated[] = {
            { "fetMix", "FET" },         { "tubeMix", "TUBE" },        { "outputGain", "Output" },
            { "bypassOn", "Bypass" },    { "cleanMode", "Veltrane Mode" }, { "clarityOn", "Tone Mode" },
            { "lowCutFreq", "Input HPF" }, { "globalMix", "Global Mix" },
        };
        for (auto& a : automated)
        {
            a.parameter = findParameter (*plugin, GetParam(), a.id, a.name);
            ASSERT_NE (a.parameter, nullptr) << a.id;
        }

        {
            AudioThread audio (*plugin);

            // Many message-loop turns, several parameters per turn, while the window shows them.
            juce::Random random (42);
            for (int turn = 0; turn < 150; ++turn)
            {
                for (auto& a : automated)
                    if (random.nextInt (3) == 0)
                        a.parameter->setValueNotifyingHost (random.nextFloat());
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            }

            // A last, known value for each, which the plug-in keeps.
            for (size_t i = 0; i < std::size (automated); ++i)
                automated[i].parameter->setValueNotifyingHost ((float) (i % 2));
            pumpMessagesFor (300);

            EXPECT_GT (audio.blocks.load(), 10);
            EXPECT_FALSE (audio.nonFinite.load());
        }

        for (size_t i = 0; i < std::size (automated); ++i)
            EXPECT_NEAR (automated[i].parameter->getValue(), (float) (i % 2), 1.0e-3f) << automated[i].id;
        EXPECT_EQ (editor->getWidth(), 752);
        EXPECT_EQ (editor->getHeight(), 608);

        veltrane::host::closeEditor (window, editor);
    }
}

// A user's clicks in the plug-in's window change what the host saves, and the host hears of each
// at once, so that it marks its session modified: B, then A, and in the LV2 also BYP (LV2 hosts
// may ignore the parameter event that JUCE's LV2 client sends for it).
TEST_P (HostedEditor, ClicksOnTheSlotButtonsReachTheHostAsStateChanges)
{
    StateChangeCounter changes (*plugin);
    {
        veltrane::test::TestWindow window (900, 700);
        window.setTopLeftPosition (30, 40);
        auto editor = openEditorIn (window);
        ASSERT_NE (editor, nullptr);

        AudioThread audio (*plugin);
        pumpMessagesFor (500);
        EXPECT_EQ (changes.count.load(), 0) << "opening the window changed nothing the host saves";
        auto state = savedState (*plugin);
        EXPECT_EQ (savedState (*plugin), state) << "two saves with nothing changed in between";

        struct Click
        {
            const char* what;
            EditorLayout::Box button;
        };
        std::vector<Click> clicks { { "B", EditorLayout::stateBButton }, { "A", EditorLayout::stateAButton } };
        if (GetParam() == Format::lv2)
            clicks.push_back ({ "BYP", EditorLayout::bypassButton });

        for (const auto& click : clicks)
        {
            const auto heard = changes.count.load();
            const auto centre = editor->getScreenPosition() + juce::Point<int> (click.button.centreX(), click.button.centreY());
            ASSERT_TRUE (clickOnScreen (centre)) << click.what;
            EXPECT_TRUE (pumpMessagesUntil ([&] { return changes.count.load() > heard; }, 5000))
                << "the host heard no state change after a click on " << click.what;

            const auto now = savedState (*plugin);
            EXPECT_NE (now, state) << "a click on " << click.what << " changed nothing the host saves";
            state = now;
        }

        if (GetParam() == Format::lv2)
        {
            auto* bypass = findParameter (*plugin, GetParam(), "bypassOn", "Bypass");
            ASSERT_NE (bypass, nullptr);
            EXPECT_GT (bypass->getValue(), 0.5f) << "the host's bypass parameter follows BYP";
        }

        veltrane::host::closeEditor (window, editor);
    }
}

// Resting the display's pointer on the preset name shows a tip (the preset's id) below it, inside
// the plug-in's window, after a short delay; moving the pointer off the name takes it away. Seen
// as a user sees it: in pictures of the host's window read back from the display.
TEST_P (HostedEditor, RestingThePointerOnThePresetNameShowsATip)
{
    const veltrane::host::X11Windows x11;
    ASSERT_TRUE (x11.isOpen());
    {
        veltrane::test::TestWindow window (900, 700);
        window.setTopLeftPosition (30, 40);
        auto editor = openEditorIn (window);
        ASSERT_NE (editor, nullptr);
        const auto handle = (unsigned long) (juce::pointer_sized_uint) window.getWindowHandle();

        // The tip opens below and to the right of a pointer in the window's left half, under the
        // display button; only the part below the button shows nothing else that a hover moves.
        const auto& display = EditorLayout::presetDisplayButton;
        const juce::Point<int> onName (display.x + display.w / 3, display.centreY());
        const auto inEditor = editor->getBounds().getPosition();
        const juce::Rectangle<int> tipArea (inEditor.x + onName.x + 24, inEditor.y + display.y + display.h + 1, 60, 8);
        const auto grab = [&]
        {
            pumpMessagesFor (50);
            auto pixels = x11.grab (handle);
            EXPECT_TRUE (pixels.has_value());
            return pixels.value_or (veltrane::host::WindowPixels {});
        };

        ASSERT_TRUE (x11.movePointerTo (editor->getScreenX() + 20, editor->getScreenY() + 590));
        pumpMessagesFor (1500);
        const auto away = grab();

        ASSERT_TRUE (x11.movePointerTo (editor->getScreenX() + onName.x, editor->getScreenY() + onName.y));
        pumpMessagesFor (250);
        EXPECT_EQ (differingPixels (away, grab(), tipArea), 0) << "no tip before the pointer has rested";

        int changed = 0;
        EXPECT_TRUE (pumpMessagesUntil ([&] { return (changed = differingPixels (away, grab(), tipArea)) > tipArea.getWidth() * 3; }, 5000))
            << "no tip below the preset name (" << changed << " pixels changed)";

        ASSERT_TRUE (x11.movePointerTo (editor->getScreenX() + 20, editor->getScreenY() + 590));
        EXPECT_TRUE (pumpMessagesUntil ([&] { return differingPixels (away, grab(), tipArea) == 0; }, 5000))
            << "the tip stayed after the pointer left";

        veltrane::host::closeEditor (window, editor);
    }
}

// Text typed into the plug-in's fields reaches them although the window manager moves the X focus
// to the host's window before each click: a name into the Save Preset dialog (typed as it opens,
// then after a click into the field), which lands in the saved file's name, and a value into a
// knob's field opened by a double click. JUCE hands the focus back to whatever had it before the
// click once its window regains the X focus; the field must keep it all the same.
TEST_P (HostedEditor, TypingReachesTheFieldsWhenTheHostWindowTakesTheFocusOnEachClick)
{
    const auto userPresets = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                 .getChildFile ("morvDSP/VELT/Presets/User");
    {
        veltrane::test::TestWindow window (900, 700);
        window.setTopLeftPosition (30, 40);
        auto editor = openEditorIn (window);
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (window.waitForFocus());
        AudioThread audio (*plugin); // an LV2 window's changes reach the host with the audio blocks
        const auto host = (unsigned long) (juce::pointer_sized_uint) window.getWindowHandle();
        const auto onScreen = [&] (int x, int y) { return editor->getScreenPosition() + juce::Point<int> (x, y); };
        pumpMessagesFor (500);
        const auto settle = [] { pumpMessagesFor (400); };

        // The preset menu below the preset name, scrolled to its end, where Save Preset is the
        // row above the last.
        const auto& display = EditorLayout::presetDisplayButton;
        ASSERT_TRUE (runXdotool (clickAfterTheHostTookTheFocus (host, onScreen (display.centreX(), display.centreY()))));
        settle();
        const int menuBottom = display.bottom() + 6 + 18 * 28 + 4; // 6 below the name; 18 rows of 28; inset 4
        const auto inMenu = onScreen (display.centreX(), menuBottom - 100);
        ASSERT_TRUE (runXdotool ({ "mousemove", "--sync", juce::String (inMenu.x), juce::String (inMenu.y),
                                   "click", "--repeat", "40", "--delay", "5", "5" }));
        settle();
        ASSERT_TRUE (runXdotool (clickAfterTheHostTookTheFocus (host, onScreen (display.centreX(), menuBottom - 28 - 14))));
        settle();

        // The dialog opens with its suggestion selected in the field: typing replaces it. A click
        // at the field's right end puts the caret after the text.
        ASSERT_TRUE (runXdotool ({ "type", "--delay", "20", "Typed" }));
        settle();
        // The name card, 640 x 224, is centred in the 752 x 608 window.
        const juce::Point<int> card ((EditorLayout::width - 640) / 2, (EditorLayout::height - 224) / 2);
        const juce::Rectangle<int> field (card.x + 24, card.y + 116, 592, 32);
        ASSERT_TRUE (runXdotool (clickAfterTheHostTookTheFocus (host, onScreen (field.getRight() - 8, field.getCentreY()))));
        settle();
        ASSERT_TRUE (runXdotool ({ "type", "--delay", "20", " Name" }));
        settle();

        // The user goes to the host's window, and the host switches Tone Mode meanwhile, which
        // puts the dialog on top again: the focus stays with the host.
        ASSERT_TRUE (runXdotool ({ "windowfocus", "--sync", juce::String (host) }));
        auto* toneMode = findParameter (*plugin, GetParam(), "clarityOn", "Tone Mode");
        ASSERT_NE (toneMode, nullptr);
        toneMode->setValueNotifyingHost (toneMode->getValue() < 0.5f ? 1.0f : 0.0f);
        settle();
        EXPECT_EQ (focusedWindow(), host) << "the plug-in took the focus back from the host";

        const juce::Rectangle<int> confirm (card.x + 182, card.y + 180, 128, 32);
        ASSERT_TRUE (runXdotool (clickAfterTheHostTookTheFocus (host, onScreen (confirm.getCentreX(), confirm.getCentreY()))));
        EXPECT_TRUE (pumpMessagesUntil ([&] { return userPresets.getChildFile ("Typed Name.morv").existsAsFile(); }, 3000))
            << "saved instead: " << userPresets.findChildFiles (juce::File::findFiles, false).getFirst().getFileName();

        // A double click on a knob, each click after the host took the focus, then a value and
        // Return.
        auto* fet = findParameter (*plugin, GetParam(), "fetMix", "FET");
        ASSERT_NE (fet, nullptr);
        const auto& knob = EditorLayout::fetMixKnob;
        auto doubleClick = clickAfterTheHostTookTheFocus (host, onScreen (knob.centreX(), knob.centreY()));
        doubleClick.addArray ({ "windowfocus", "--sync", juce::String (host), "click", "1" });
        ASSERT_TRUE (runXdotool (doubleClick));
        settle();
        ASSERT_TRUE (runXdotool ({ "type", "--delay", "20", "37" }));
        ASSERT_TRUE (runXdotool ({ "key", "Return" }));
        EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs (fet->getValue() - 0.37f) < 1.0e-3f; }, 3000))
            << "FET reads " << fet->getValue();

        veltrane::host::closeEditor (window, editor);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::Values (Format::vst3, Format::lv2), formatLabel);
