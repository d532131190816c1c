/*
 * Looks at other processes' windows through a separate Xlib connection. It can find a process's
 * viewable top-level window by its _NET_WM_PID property, grab the window's pixels as 0xRRGGBB, ask
 * it to close with WM_DELETE_WINDOW, and move the pointer. The constructor installs an error
 * handler that ignores X errors and then opens the display; the destructor closes the display and
 * restores the previous handler, so errors are ignored exactly while the object exists. Every
 * method returns empty or false when the display did not open.
 */
#include "X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace veltrane::host
{
namespace
{
// The header keeps the display as void* so that Xlib's types stay out of it.
Display* asDisplay (void* display) { return static_cast<Display*> (display); }

// Errors for windows that vanish between two requests are expected here; they must not end the
// process (Xlib's default handler exits).
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

// The position of a colour channel within a pixel, from its mask (0x00ff0000 -> 16).
int shiftOf (unsigned long mask)
{
    // Counts the zero bits below the mask's lowest set bit, e.g. 0xff00 gives 8; a zero mask gives
    // 0.
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

std::optional<long> processIdOf (Display* display, Window window)
{
    // Passing True returns None if no client ever interned the atom, in which case no window can
    // carry the property.
    const auto pidAtom = XInternAtom (display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return std::nullopt;

    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Offset 0 and length 1 ask for a single 32-bit item.
    if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                            &remaining, &data) != Success)
        return std::nullopt;

    std::optional<long> pid;
    // Xlib returns 32-bit property items as longs, so one long is read once the type, format and
    // count all match.
    if (data != nullptr && type == XA_CARDINAL && format == 32 && items == 1)
        pid = *reinterpret_cast<const long*> (data);
    // Xlib allocated data, so it is freed whether or not it matched.
    if (data != nullptr)
        XFree (data);
    return pid;
}
} // namespace

X11Windows::X11Windows()
{
    // The handler goes in before the display opens, so errors from the whole connection are
    // ignored.
    previousErrorHandler = reinterpret_cast<void*> (XSetErrorHandler (ignoreXErrors));
    display = XOpenDisplay (nullptr);
}

X11Windows::~X11Windows()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
    XSetErrorHandler (reinterpret_cast<XErrorHandler> (previousErrorHandler));
}

std::optional<unsigned long> X11Windows::findMappedWindowOf (int pid) const
{
    auto* d = asDisplay (display);
    if (d == nullptr)
        return std::nullopt;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only the root window's direct children are checked.
    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
        return std::nullopt;

    std::optional<unsigned long> found;
    for (unsigned int i = 0; i < count && ! found; ++i)
    {
        XWindowAttributes attributes {};
        // An optional without a value never equals pid; IsViewable requires the window and all its
        // ancestors to be mapped.
        if (processIdOf (d, children[i]) == pid && XGetWindowAttributes (d, children[i], &attributes) != 0
            && attributes.map_state == IsViewable)
            found = children[i];
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

std::optional<WindowPixels> X11Windows::grab (unsigned long window) const
{
    auto* d = asDisplay (display);
    XWindowAttributes attributes {};
    // XGetImage is only tried on a viewable window; otherwise the result is empty.
    if (d == nullptr || XGetWindowAttributes (d, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return std::nullopt;

    // XDestroyImage is a macro.
    const auto destroy = [] (XImage* i) { XDestroyImage (i); };
    std::unique_ptr<XImage, decltype (destroy)> image (
        XGetImage (d, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap),
        destroy);
    if (image == nullptr)
        return std::nullopt;

    const int redShift = shiftOf (image->red_mask), greenShift = shiftOf (image->green_mask),
              blueShift = shiftOf (image->blue_mask);
    // Scales a channel to 0..255, e.g. for a 5-bit mask 0xf800 (shift 11, maximum 31), a raw value
    // of 16 gives 16*255/31 = 131.
    auto channel = [] (unsigned long pixel, unsigned long mask, int shift)
    {
        const auto maximum = mask >> shift;
        return maximum == 0 ? 0u : (std::uint32_t) (((pixel & mask) >> shift) * 255 / maximum);
    };

    WindowPixels pixels;
    pixels.width = attributes.width;
    pixels.height = attributes.height;
    pixels.rgb.reserve ((size_t) pixels.width * (size_t) pixels.height);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            // XGetPixel accounts for the image's depth and byte order, so the masks apply to the
            // value it returns.
            const auto p = XGetPixel (image.get(), x, y);
            pixels.rgb.push_back ((channel (p, image->red_mask, redShift) << 16)
                                  | (channel (p, image->green_mask, greenShift) << 8)
                                  | channel (p, image->blue_mask, blueShift));
        }
    return pixels;
}

bool X11Windows::askToClose (unsigned long window) const
{
    auto* d = asDisplay (display);
    if (d == nullptr)
        return false;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the event goes to the client that created the window, as a window
    // manager's close does.
    const auto sent = XSendEvent (d, window, False, NoEventMask, &event) != 0;
    // Sync makes the server receive the request before this returns; true only means Xlib sent it,
    // not that the application closed.
    XSync (d, False);
    return sent;
}
bool X11Windows::movePointerTo (int x, int y) const
{
    auto* d = asDisplay (display);
    if (d == nullptr)
        return false;

    // Source None and the root as destination make x and y absolute screen coordinates.
    XWarpPointer (d, None, DefaultRootWindow (d), 0, 0, 0, 0, x, y);
    XSync (d, False);
    return true;
}
} // namespace veltrane::host
