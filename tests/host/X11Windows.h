#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace veltrane::host
{
// What a window shows, read back from the X server: 0xRRGGBB per pixel, row by row.
struct WindowPixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;

    std::uint32_t at (int x, int y) const { return rgb[(size_t) y * (size_t) width + (size_t) x]; }
};

// A connection of its own to the X display (DISPLAY), to look at another process's windows as a
// window manager or a screen grabber does. Kept apart from JUCE: Xlib's macros clash with its names.
// While it exists, X errors (a window that went away between two requests) are ignored.
class X11Windows
{
public:
    X11Windows();
    ~X11Windows();

    bool isOpen() const noexcept { return display != nullptr; }

    // The mapped top-level window that the process with this id made (its _NET_WM_PID), if any.
    std::optional<unsigned long> findMappedWindowOf (int pid) const;

    // The window's current contents; empty when the window is gone.
    std::optional<WindowPixels> grab (unsigned long window) const;

    // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
    bool askToClose (unsigned long window) const;

    // Moves the display's pointer to a point of the screen, as a user's mouse does: the windows
    // it leaves and enters get their crossing and motion events. Returns once the server has done it.
    bool movePointerTo (int x, int y) const;

    X11Windows (const X11Windows&) = delete;
    X11Windows& operator= (const X11Windows&) = delete;

private:
    void* display = nullptr;
    void* previousErrorHandler = nullptr; // Xlib's process-wide handler, put back when done
};
} // namespace veltrane::host
