#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace veltrane::test
{
namespace detail
{
// JUCE 7 looks up the window manager's atoms ("WM_PROTOCOLS", "WM_STATE", ...) without creating
// them, and then reads and sets window properties by those names. A bare X server (Xvfb with no
// window manager, as under ctest) has no such atoms yet, the requests fail with BadAtom and Xlib
// ends the process. Creating the atoms from a connection of our own, before JUCE opens its
// display, avoids that. The connection stays open for the life of the process: an X server
// without -noreset forgets its atoms when its last client leaves. libX11 is opened at run time,
// as JUCE itself does, so the tests need not link it.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;

        lib = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (lib == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);

        auto openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (lib, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (::dlsym (lib, "XInternAtom"));
        closeDisplay = reinterpret_cast<CloseDisplay> (::dlsym (lib, "XCloseDisplay"));

        if (openDisplay == nullptr || internAtom == nullptr || closeDisplay == nullptr)
            return;

        display = openDisplay (nullptr);
        if (display == nullptr)
            return;

        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            internAtom (display, name, 0);
    }

    // A window of a host's own, made around `window` at its place on the screen, as a host puts
    // a plug-in's window inside its own. Returns the new window (0 on failure).
    unsigned long wrapInHostWindow (unsigned long window, int x, int y, unsigned int width, unsigned int height)
    {
        using Reparent = int (*) (void*, unsigned long, unsigned long, int, int);
        auto reparent = reinterpret_cast<Reparent> (symbol ("XReparentWindow"));
        const auto host = createWindow (x, y, width, height);
        if (reparent == nullptr || host == 0)
            return 0;

        reparent (display, window, host, 0, 0);
        setMapped (host, true);
        return host;
    }

    // Takes `window` back out of the host's window, to the screen, and destroys the host's.
    void unwrap (unsigned long window, unsigned long host, int x, int y)
    {
        using Reparent = int (*) (void*, unsigned long, unsigned long, int, int);
        using Destroy = int (*) (void*, unsigned long);
        auto reparent = reinterpret_cast<Reparent> (symbol ("XReparentWindow"));
        auto destroy = reinterpret_cast<Destroy> (symbol ("XDestroyWindow"));
        const auto root = rootWindow();
        if (reparent == nullptr || destroy == nullptr || root == 0)
            return;

        reparent (display, window, root, x, y);
        destroy (display, host);
        sync();
    }

    // Gives the X focus to a small window of its own elsewhere on the screen, as a click-to-focus
    // window manager gives it to a host's top-level window around a click in a plug-in's.
    bool focusAnotherWindow()
    {
        using SetFocus = int (*) (void*, unsigned long, int, unsigned long);
        auto setFocus = reinterpret_cast<SetFocus> (symbol ("XSetInputFocus"));
        if (setFocus == nullptr)
            return false;

        if (otherWindow == 0)
        {
            otherWindow = createWindow (1200, 980, 8, 8);
            if (otherWindow == 0 || ! setMapped (otherWindow, true))
                return false;
        }
        setFocus (display, otherWindow, 2 /* RevertToParent */, 0 /* CurrentTime */);
        return sync();
    }

    // Maps or unmaps a window behind JUCE's back, and waits until the server has done it.
    bool setMapped (unsigned long window, bool mapped)
    {
        using MapRequest = int (*) (void*, unsigned long);
        auto request = reinterpret_cast<MapRequest> (symbol (mapped ? "XMapWindow" : "XUnmapWindow"));
        if (request == nullptr)
            return false;

        request (display, window);
        return sync();
    }

    // Runs after main, once JUCE has closed its own connection. libX11 stays loaded: unloading
    // it would turn the caches it keeps for the process (keyboard, locale) into unreachable
    // memory that LeakSanitizer reports.
    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

private:
    void* symbol (const char* name) const { return display != nullptr ? ::dlsym (lib, name) : nullptr; }

    unsigned long rootWindow() const
    {
        using RootWindow = unsigned long (*) (void*);
        auto root = reinterpret_cast<RootWindow> (symbol ("XDefaultRootWindow"));
        return root != nullptr ? root (display) : 0;
    }

    // A plain unmapped window on the screen; 0 on failure.
    unsigned long createWindow (int x, int y, unsigned int width, unsigned int height)
    {
        using Create = unsigned long (*) (void*, unsigned long, int, int, unsigned int, unsigned int, unsigned int, unsigned long, unsigned long);
        auto create = reinterpret_cast<Create> (symbol ("XCreateSimpleWindow"));
        const auto root = rootWindow();
        return create != nullptr && root != 0 ? create (display, root, x, y, width, height, 0, 0, 0) : 0;
    }

    bool sync()
    {
        using Sync = int (*) (void*, int);
        auto xSync = reinterpret_cast<Sync> (symbol ("XSync"));
        if (xSync == nullptr)
            return false;
        xSync (display, 0);
        return true;
    }

    using CloseDisplay = int (*) (void*);
    unsigned long otherWindow = 0;
    void* lib = nullptr;
    void* display = nullptr;
    CloseDisplay closeDisplay = nullptr;
};

// Constructed before main, so before JUCE reads the atoms.
inline WindowManagerAtoms windowManagerAtoms;

// The X server has one pointer, and ctest runs test processes side by side on one server. A test
// window moves that pointer, and JUCE reads it back (a button only clicks when the pointer is
// still over it), so only one process at a time may have a test window on a given display.
class DisplayLock
{
public:
    DisplayLock()
    {
        const char* tmp = std::getenv ("TMPDIR");
        const char* display = std::getenv ("DISPLAY");
        const auto name = juce::String (display != nullptr ? display : "none").retainCharacters ("0123456789");
        const auto path = juce::String (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/veltrane-test-window-" + name + ".lock";

        fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::flock (fd, LOCK_EX);
    }

    ~DisplayLock()
    {
        if (fd >= 0)
        {
            ::flock (fd, LOCK_UN);
            ::close (fd);
        }
    }

    JUCE_DECLARE_NON_COPYABLE (DisplayLock)

private:
    int fd = -1;
};
} // namespace detail

// A real top-level window (on the virtual display under ctest) that hosts the components under
// test. Mouse events go in through the window's peer, so they take JUCE's whole route: hit
// testing, enter and exit, multiple-click counting and modal blocking. Keys that reach the window
// itself are recorded. One process at a time has a test window on a display (see DisplayLock).
class TestWindow : public juce::Component
{
    detail::DisplayLock displayLock; // first member: held from before the window exists until after it is gone

public:
    explicit TestWindow (int width = 400, int height = 300)
    {
        setWantsKeyboardFocus (true);
        setSize (width, height);
        addToDesktop (0);
        setVisible (true);
    }

    ~TestWindow() override
    {
        if (hostWindow != 0)
        {
            const auto area = getScreenBounds();
            detail::windowManagerAtoms.unwrap ((unsigned long) (juce::pointer_sized_uint) peer().getNativeHandle(), hostWindow, area.getX(),
                                              area.getY());
        }
        removeFromDesktop();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        keysReceived.push_back (key);
        return true;
    }

    // The X server moves its input focus to a new window asynchronously, and when JUCE sees the
    // window gain it, it hands the keyboard focus to the window itself. Waiting for that before a
    // test starts keeps it from taking the focus away from a component in mid-test.
    bool waitForFocus (int timeoutMs = 2000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! peer().isFocused())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            peer().grabFocus();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        // The focus event itself comes through the message loop a little later.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        return true;
    }

    juce::ComponentPeer& peer()
    {
        auto* p = getPeer();
        jassert (p != nullptr);
        return *p;
    }

    // Positions are in this window's coordinates.
    void move (juce::Point<float> position)
    {
        send (position, {});
    }

    void press (juce::Point<float> position, juce::ModifierKeys buttons)
    {
        send (position, buttons);
    }

    void release (juce::Point<float> position, juce::ModifierKeys keys = {})
    {
        send (position, keys.withoutMouseButtons());
    }

    // A modifier key pressed or let go (`mods` holds the keys and buttons now down), as the window
    // system reports it: JUCE tells the component under the pointer.
    void changeModifierKeys (juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        peer().handleModifierKeysChange();
    }

    // A single click, far enough in time from any earlier one not to count as a double click.
    void click (juce::Point<float> position, juce::ModifierKeys buttons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        eventTime += 2000;
        move (position);
        press (position, buttons);
        release (position, buttons);
    }

    void doubleClick (juce::Point<float> position)
    {
        click (position);
        press (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        release (position);
    }

    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys modifiers = {})
    {
        eventTime += 2000;
        const auto down = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
        send (from, modifiers);
        send (from, down);
        for (int step = 1; step <= 10; ++step)
            send (from + (to - from) * ((float) step / 10.0f), down);
        send (to, modifiers);
    }

    // Takes the X focus away from the window, as a click-to-focus window manager does around a
    // click, and lets JUCE's window handle its loss (ComponentPeer::handleFocusLoss, which
    // remembers the focused component and takes the focus from it), as it does on the window
    // system's focus-out event; a top-level window here does not always get one.
    bool loseWindowFocus (int timeoutMs = 2000)
    {
        if (! detail::windowManagerAtoms.focusAnotherWindow())
            return false;

        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (peer().isFocused())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        if (hasKeyboardFocus (true))
            peer().handleFocusLoss();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return true;
    }

    // Puts the window inside a window of a host's own, as a host holds a plug-in's window, and
    // hides or shows that window behind JUCE's back, as a host does when its plug-in window is
    // closed and reopened: nothing tells JUCE that the pointer left until the window is shown
    // again. The window goes back to the screen when it closes.
    bool setInHostWindowShowing (bool showing)
    {
        const auto native = (unsigned long) (juce::pointer_sized_uint) peer().getNativeHandle();
        if (hostWindow == 0)
        {
            const auto area = getScreenBounds();
            hostWindow = detail::windowManagerAtoms.wrapInHostWindow (native, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                                                      (unsigned int) area.getHeight());
            if (hostWindow == 0)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        }
        return detail::windowManagerAtoms.setMapped (hostWindow, showing);
    }

    std::vector<juce::KeyPress> keysReceived;

private:
    void send (juce::Point<float> position, juce::ModifierKeys mods)
    {
        eventTime += 10;
        // JUCE takes the keyboard modifiers of a mouse event from the global state, which the
        // native event loop keeps up to date.
        juce::ModifierKeys::currentModifiers = mods;
        // The real pointer goes there too: JUCE polls it to notice when the mouse leaves.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (localPointToGlobal (position));
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 eventTime);
    }

    juce::int64 eventTime = juce::Time::currentTimeMillis();
    unsigned long hostWindow = 0;
};
} // namespace veltrane::test
