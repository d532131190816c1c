#pragma once

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "support/TestHelpers.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace veltrane::test
{
// A processor with its editor, as a host holds them. The editor is built on demand so that a test
// can set the processor up first (bypass, modes, slots) and then open the window. With
// `inWindow`, the editor sits in a real top-level window on the virtual display, so that focus,
// keys, menus and call-out boxes behave as in a host.
struct EditorFixture
{
    MorvVeltraneAudioProcessor processor;
    std::unique_ptr<TestWindow> window;
    std::unique_ptr<MorvVeltraneAudioProcessorEditor> editor;

    MorvVeltraneAudioProcessorEditor& open (bool inWindow = false)
    {
        if (inWindow)
            window = std::make_unique<TestWindow> (752, 608);

        editor = std::make_unique<MorvVeltraneAudioProcessorEditor> (processor);
        if (window != nullptr)
        {
            EXPECT_TRUE (window->waitForFocus());
            window->addAndMakeVisible (*editor);
            editor->setTopLeftPosition (0, 0);
            editor->grabKeyboardFocus();
        }
        return *editor;
    }

    // Closes the editor as a host does: the window goes first, the processor stays.
    void close()
    {
        editor.reset();
        window.reset();
    }

    ~EditorFixture()
    {
        close();
        // Let deferred deletions (call-out boxes, released dialogs) run before the processor goes.
        pumpMessagesFor (50);
    }

    // Runs the message loop for a while (asynchronous updates, timers, fades).
    static void pump (int ms = 50) { pumpMessagesFor (ms); }

    // The centre of a component, in the window's coordinates.
    juce::Point<float> centreInWindow (juce::Component& component) const
    {
        jassert (window != nullptr);
        return window->getLocalPoint (&component, component.getLocalBounds().getCentre()).toFloat();
    }

    void clickInWindow (juce::Component& component)
    {
        window->click (centreInWindow (component));
    }
};
} // namespace veltrane::test
