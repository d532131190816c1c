// JUCE's X11 window system is only declared with the X headers, which JUCE's own modules ask for
// this way; it must come before anything else includes JUCE's GUI module.
#if defined (__linux__) || defined (__FreeBSD__) || defined (__NetBSD__) || defined (__OpenBSD__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/NativePointer.h"

namespace
{
std::optional<juce::Point<float>> pointerFromDesktop (juce::ComponentPeer& peer)
{
    return peer.getComponent().getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
}
} // namespace

#if JUCE_LINUX || JUCE_BSD
std::optional<juce::Point<float>> pointerInVisiblePeer (juce::ComponentPeer& peer)
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    if (windowSystem == nullptr || ! windowSystem->isX11Available() || peer.getNativeHandle() == nullptr)
        return pointerFromDesktop (peer);

    auto* x11 = juce::X11Symbols::getInstance();
    auto* display = windowSystem->getDisplay();
    const auto nativeWindow = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    const juce::XWindowSystemUtilities::ScopedXLock xLock;

    XWindowAttributes attributes {};
    if (x11->xGetWindowAttributes (display, nativeWindow, &attributes) == 0 || attributes.map_state != IsViewable)
        return std::nullopt;

    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    if (x11->xQueryPointer (display, nativeWindow, &root, &child, &rootX, &rootY, &x, &y, &buttons) == False)
        return std::nullopt; // on another screen

    const auto scale = (float) peer.getPlatformScaleFactor();
    const auto inPeer = juce::Point<float> ((float) x, (float) y) / (scale > 0.0f ? scale : 1.0f);
    const auto& component = peer.getComponent();
    // The peer's component may be drawn scaled inside its native window.
    return component.getTransform().isIdentity() ? inPeer : inPeer.transformedBy (component.getTransform().inverted());
}
#else
std::optional<juce::Point<float>> pointerInVisiblePeer (juce::ComponentPeer& peer)
{
    return pointerFromDesktop (peer);
}
#endif
