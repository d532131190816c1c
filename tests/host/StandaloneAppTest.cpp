// The built Standalone application as a user starts it: its window shows the product's own
// editor, 752 x 608 on the mode's background (not JUCE's generic editor), and closing the window
// quits the application cleanly. The application runs as a process of its own on the test's
// display; its window is found and read back through X, as a screen grabber would.

#include "ChildProcess.h"
#include "X11Windows.h"

#include "editor/EditorLayout.h"
#include "support/TestWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

using veltrane::host::ChildProcess;
using veltrane::host::WindowPixels;
using veltrane::host::X11Windows;

namespace
{
// A point of the editor where its background shows, with the colour the window paints there: the
// background images have twice the window's resolution, and the window's smooth downscaling
// makes each of its pixels the average of two by two image pixels.
struct BackgroundSample
{
    int x, y;
    juce::PixelRGB colour;
};

// Points on a grid that no control of the opened window covers (a few pixels clear of their edges).
std::vector<BackgroundSample> backgroundSamples (const juce::Image& background)
{
    namespace L = EditorLayout;
    const L::Box controls[] = { L::prevPresetButton, L::presetDisplayButton, L::nextPresetButton, L::stateAButton,
                                L::stateBButton,     L::extraPanelButton,    L::bypassButton,     L::fetMixKnob,
                                L::tubeMixKnob,      L::tapeMixKnob,         L::sslMixKnob,       L::ureiMixKnob,
                                L::neveMixKnob,      L::inputGainKnob,       L::lowCutKnob,       L::depthKnob,
                                L::toneTiltKnob,     L::highCutKnob,         L::outputGainKnob,   L::levelMeter,
                                L::optionsToggleButton };
    auto covered = [&controls] (int x, int y)
    {
        for (const auto& box : controls)
            if (juce::Rectangle<int> (box.x, box.y, box.w, box.h).expanded (4).contains (x, y))
                return true;
        return false;
    };

    const auto scale = background.getWidth() / L::width;
    std::vector<BackgroundSample> samples;
    for (int y = 2; y < L::height; y += 8)
        for (int x = 2; x < L::width; x += 8)
        {
            if (covered (x, y))
                continue;
            int sum[3] {};
            for (int j = 0; j < scale; ++j)
                for (int i = 0; i < scale; ++i)
                {
                    const auto c = background.getPixelAt (x * scale + i, y * scale + j);
                    sum[0] += c.getRed();
                    sum[1] += c.getGreen();
                    sum[2] += c.getBlue();
                }
            const auto n = scale * scale;
            juce::PixelRGB colour;
            colour.setARGB (255, (juce::uint8) ((sum[0] + n / 2) / n), (juce::uint8) ((sum[1] + n / 2) / n),
                            (juce::uint8) ((sum[2] + n / 2) / n));
            samples.push_back ({ x, y, colour });
        }
    return samples;
}

bool showsBackgroundAt (const WindowPixels& window, const std::vector<BackgroundSample>& samples, juce::Point<int> origin)
{
    constexpr int tolerance = 3;
    for (const auto& s : samples)
    {
        const auto rgb = window.at (origin.x + s.x, origin.y + s.y);
        if (std::abs ((int) ((rgb >> 16) & 0xff) - s.colour.getRed()) > tolerance
            || std::abs ((int) ((rgb >> 8) & 0xff) - s.colour.getGreen()) > tolerance
            || std::abs ((int) (rgb & 0xff) - s.colour.getBlue()) > tolerance)
            return false;
    }
    return true;
}

// Where in the window the editor shows its background pixel for pixel, if anywhere.
std::optional<juce::Point<int>> findEditor (const WindowPixels& window, const std::vector<BackgroundSample>& samples)
{
    for (int y = 0; y + EditorLayout::height <= window.height; ++y)
        for (int x = 0; x + EditorLayout::width <= window.width; ++x)
            if (showsBackgroundAt (window, samples, { x, y }))
                return juce::Point<int> { x, y };
    return std::nullopt;
}
} // namespace

// The application opens on a fresh install (the test's empty HOME), so in the first mode (VELT).
TEST (StandaloneApp, ShowsTheProductWindowAndQuitsWhenItsWindowCloses)
{
    // The application's window must not be covered by another test's window while it is read.
    veltrane::test::detail::DisplayLock displayLock;
    const X11Windows x11;
    ASSERT_TRUE (x11.isOpen()) << "no X display to run the application on";

    const auto background = juce::ImageFileFormat::loadFrom (juce::File (VELTRANE_VELT_BACKGROUND_PNG));
    ASSERT_EQ (background.getWidth(), 2 * EditorLayout::width);
    ASSERT_EQ (background.getHeight(), 2 * EditorLayout::height);
    const auto samples = backgroundSamples (background);
    ASSERT_GT (samples.size(), 2000u);

    // The application's own output is shown once it has ended (also when the test fails), so
    // that its JUCE assertions and leak reports fail the test too.
    struct ShowLogAtEnd
    {
        juce::File log;
        ~ShowLogAtEnd() { std::cout << "--- the application's output ---\n" << log.loadFileAsString() << "--- end ---" << std::endl; }
    } output { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("standalone.log") };

    {
        ChildProcess app ({ VELTRANE_STANDALONE_BINARY }, output.log);
        ASSERT_TRUE (app.started());

        // The window appears once the application has started (a Debug build on a busy machine
        // takes a few seconds) and shows the editor once it has painted.
        std::optional<unsigned long> window;
        std::optional<WindowPixels> pixels;
        std::optional<juce::Point<int>> editorAt;
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        while (! editorAt.has_value() && ! app.hasExited() && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::Thread::sleep (100);
            window = x11.findMappedWindowOf (app.id());
            pixels = window.has_value() ? x11.grab (*window) : std::nullopt;
            editorAt = pixels.has_value() ? findEditor (*pixels, samples) : std::nullopt;
        }

        ASSERT_TRUE (window.has_value()) << "the application showed no window";
        ASSERT_TRUE (pixels.has_value());
        ASSERT_TRUE (editorAt.has_value()) << "the " << pixels->width << " x " << pixels->height
                                           << " window does not show the product's editor";

        // The rest of the window is only the application's frame: its title bar, the note that
        // the input is muted and a border.
        EXPECT_LE (pixels->width - EditorLayout::width, 20) << pixels->width;
        EXPECT_LE (pixels->height - EditorLayout::height, 100) << pixels->height;

        ASSERT_TRUE (x11.askToClose (*window));
        const auto status = app.waitForExit (30000);
        ASSERT_TRUE (status.has_value()) << "the application did not quit when its window closed";
        EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << "wait status " << *status;
    }
}
