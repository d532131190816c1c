// JUCE's X11 window system is only declared with the X headers, which JUCE's own modules ask for
// this way; it must come before anything else includes JUCE's GUI module.
#if defined (__linux__) || defined (__FreeBSD__) || defined (__NetBSD__) || defined (__OpenBSD__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/X11WindowAtoms.h"

#if JUCE_LINUX || JUCE_BSD
namespace
{
// The atoms that JUCE 7.0.5's window code looks up only if they exist
// (juce::XWindowSystemUtilities::Atoms), with the member that holds each.
using Atoms = juce::XWindowSystemUtilities::Atoms;

struct LookedUpAtom
{
    const char* name;
    Atom (*cached) (const Atoms&);
};

const LookedUpAtom lookedUpAtoms[] = {
    { "WM_PROTOCOLS", [] (const Atoms& a) { return a.protocols; } },
    { "WM_TAKE_FOCUS", [] (const Atoms& a) { return a.protocolList[Atoms::TAKE_FOCUS]; } },
    { "WM_DELETE_WINDOW", [] (const Atoms& a) { return a.protocolList[Atoms::DELETE_WINDOW]; } },
    { "_NET_WM_PING", [] (const Atoms& a) { return a.protocolList[Atoms::PING]; } },
    { "WM_CHANGE_STATE", [] (const Atoms& a) { return a.changeState; } },
    { "WM_STATE", [] (const Atoms& a) { return a.state; } },
    { "_NET_WM_WINDOW_TYPE", [] (const Atoms& a) { return a.windowType; } },
    { "_NET_WM_STATE", [] (const Atoms& a) { return a.windowState; } },
    { "_NET_WM_STATE_HIDDEN", [] (const Atoms& a) { return a.windowStateHidden; } },
};
} // namespace

void ensureX11WindowAtomsExist()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* windowSystem = juce::XWindowSystem::getInstance();
    if (windowSystem == nullptr || ! windowSystem->isX11Available())
        return;

    auto* display = windowSystem->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock xLock;

    bool cacheIsStale = false;
    for (const auto& atom : lookedUpAtoms)
        if (x11->xInternAtom (display, atom.name, False) != atom.cached (windowSystem->getAtoms()))
            cacheIsStale = true;

    // JUCE read the atoms when it opened its display, before they existed; it reads them again
    // now. Its table is a plain member that JUCE hands out only as const, so this is the one
    // way to refresh it; it is read with the message manager locked, as here.
    if (cacheIsStale)
        const_cast<Atoms&> (windowSystem->getAtoms()) = Atoms (display);
}
#else
void ensureX11WindowAtomsExist() {}
#endif
