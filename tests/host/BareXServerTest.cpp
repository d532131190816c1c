// The plug-in's window on an X server where no window manager runs and no client has created the
// window manager's atoms, in a host that keeps Xlib's default X error handler (which ends the
// process on any error). Each format gets a server of its own, started by the test, so that
// nothing done for the other format, nor the atoms the unit tests' windows create on the usual
// test display, can help it.

// GoogleTest first: Xlib's macros (None, Bool, ...) clash with its names.
#include <gtest/gtest.h>

// JUCE's X11 window system (to tell the host's own connection apart) and Xlib, in this file only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_audio_processors/juce_audio_processors.h>

#include "ChildProcess.h"
#include "PluginLoading.h"

#include "support/MessagePump.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using veltrane::host::Format;
using veltrane::test::pumpMessagesFor;
using veltrane::test::pumpMessagesUntil;

namespace
{
// The atoms that JUCE 7's window code looks up without creating them.
const char* const windowManagerAtoms[] = { "WM_PROTOCOLS",        "WM_TAKE_FOCUS", "WM_DELETE_WINDOW",
                                           "_NET_WM_PING",        "WM_CHANGE_STATE", "WM_STATE",
                                           "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" };

// A virtual X server of the test's own, on a display number it picks itself (-displayfd). It
// ends by itself once its last client has gone (-terminate): the plug-in's and JUCE's connections
// close only when this process ends, and a server that went away before them would end the
// process through Xlib's I/O error handler. If the test process dies, the server is killed.
class BareXServer
{
public:
    BareXServer()
    {
        int fds[2] = { -1, -1 };
        if (::pipe2 (fds, O_CLOEXEC) != 0)
            return;
        const auto log = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("xvfb.log");
        server = std::make_unique<veltrane::host::ChildProcess> (
            std::vector<std::string> { "Xvfb", "-displayfd", std::to_string (fds[1]), "-nolisten", "tcp", "-terminate",
                                       "-screen", "0", "1024x768x24" },
            log, fds[1]);
        ::close (fds[1]);

        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd readable { fds[0], POLLIN, 0 };
        const auto end = juce::Time::getMillisecondCounter() + 20000;
        while (juce::Time::getMillisecondCounter() < end && ::poll (&readable, 1, 100) >= 0)
        {
            char c = 0;
            if ((readable.revents & (POLLIN | POLLHUP)) == 0)
                continue;
            if (::read (fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close (fds[0]);
        if (! number.empty())
            displayName = ":" + number;
    }

    const std::string& name() const noexcept { return displayName; }

private:
    std::unique_ptr<veltrane::host::ChildProcess> server;
    std::string displayName;
};

// A connection of the test's own that only looks atoms up (never creates one).
class AtomChecker
{
public:
    explicit AtomChecker (const std::string& displayName) : display (XOpenDisplay (displayName.c_str())) {}
    ~AtomChecker()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isOpen() const noexcept { return display != nullptr; }

    std::string existingWindowManagerAtoms() const
    {
        std::string found;
        for (const auto* name : windowManagerAtoms)
            if (XInternAtom (display, name, True) != None)
                found += std::string (found.empty() ? "" : ", ") + name;
        return found;
    }

    bool allWindowManagerAtomsExist() const
    {
        for (const auto* name : windowManagerAtoms)
            if (XInternAtom (display, name, True) == None)
                return false;
        return true;
    }

private:
    ::Display* display;
};

// The host's X error handler. The host's own JUCE (the test's) has the same missing atoms and
// gets errors for its own windows on its own connection; those are counted and let pass, as they
// are not the plug-in's doing. An error on any other connection, the plug-in's, goes to Xlib's
// default handler, which reports it and ends the process, as it does in a host that keeps it.
XErrorHandler xlibDefaultHandler = nullptr;
std::atomic<::Display*> hostConnection { nullptr };
std::atomic<int> hostConnectionErrors { 0 };

int hostErrorHandler (::Display* display, XErrorEvent* event)
{
    if (display == hostConnection.load())
    {
        ++hostConnectionErrors;
        return 0;
    }
    std::fprintf (stderr, "X error on the plug-in's connection: error code %d, request %d.%d, resource 0x%lx\n",
                  (int) event->error_code, (int) event->request_code, (int) event->minor_code, event->resourceid);
    std::fflush (stderr);
    return xlibDefaultHandler (display, event);
}

class BareXServerEditor : public ::testing::TestWithParam<Format>
{
};

std::string formatLabel (const ::testing::TestParamInfo<Format>& info)
{
    return veltrane::host::formatName (info.param);
}
} // namespace

TEST_P (BareXServerEditor, OpensWithNoErrorOnThePluginsConnectionAndLeavesTheHandlerAlone)
{
    // Nothing in this process may have opened an X connection yet: the host's JUCE and the
    // plug-in must both use the server started here. ctest runs each case in a process of its own.
    if (juce::XWindowSystem::getInstanceWithoutCreating() != nullptr)
        GTEST_SKIP() << "needs a process of its own: an earlier test opened JUCE's X connection";
    const auto* server = new BareXServer(); // lives as long as the process (see BareXServer)
    ASSERT_FALSE (server->name().empty()) << "Xvfb did not start";
    ::setenv ("DISPLAY", server->name().c_str(), 1);

    const AtomChecker atoms (server->name());
    ASSERT_TRUE (atoms.isOpen());
    ASSERT_EQ (atoms.existingWindowManagerAtoms(), "") << "the server is not bare";

    // Xlib's default handler is what XSetErrorHandler hands back once it has been reset to it.
    XSetErrorHandler (nullptr);
    xlibDefaultHandler = XSetErrorHandler (hostErrorHandler);
    ASSERT_NE (xlibDefaultHandler, nullptr);

    auto* hostWindowSystem = juce::XWindowSystem::getInstance();
    ASSERT_TRUE (hostWindowSystem->isX11Available());
    hostConnection = hostWindowSystem->getDisplay();

    juce::String error;
    auto plugin = veltrane::host::loadBuiltPlugin (GetParam(), 48000.0, 256, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->setPlayConfigDetails (2, 2, 48000.0, 256);
    plugin->prepareToPlay (48000.0, 256);

    {
        // The host's window comes first; so far, nobody has created the atoms.
        juce::Component window;
        window.setSize (900, 700);
        window.addToDesktop (0);
        window.setVisible (true);
        pumpMessagesFor (200);
        ASSERT_EQ (atoms.existingWindowManagerAtoms(), "") << "the host created them";

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        window.addAndMakeVisible (*editor);

        // The plug-in's window is up once it has told the host its size; errors on its
        // connection would have arrived by the time a few more turns have passed.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return editor->getWidth() == 752 && editor->getHeight() == 608; }, 10000))
            << editor->getWidth() << " x " << editor->getHeight();
        pumpMessagesFor (500);
        EXPECT_TRUE (atoms.allWindowManagerAtomsExist()) << "only " << atoms.existingWindowManagerAtoms();

        veltrane::host::closeEditor (window, editor);
    }
    veltrane::host::unloadPlugin (plugin);

    // Still alive, and the handler is still the host's (which stays for the rest of the process).
    const auto current = XSetErrorHandler (hostErrorHandler);
    EXPECT_EQ (current, &hostErrorHandler) << "the plug-in replaced the host's X error handler";
    std::printf ("errors on the host's own connection (its own windows): %d\n", hostConnectionErrors.load());
}

INSTANTIATE_TEST_SUITE_P (Formats, BareXServerEditor, ::testing::Values (Format::vst3, Format::lv2), formatLabel);
