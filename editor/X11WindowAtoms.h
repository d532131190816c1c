#pragma once

// JUCE 7 looks up some of the window manager's atoms ("WM_PROTOCOLS", "WM_STATE",
// "_NET_WM_STATE", ...) without creating them, once, when it opens its display, and then sets
// window properties by those names. On an X server where no window manager runs (and no other
// client has created them), they do not exist: the property change fails with BadAtom, and the
// host's X error handler, which is Xlib's default in many hosts, ends the process.
//
// Creates those atoms on JUCE's own display connection and lets JUCE's window code take them up.
// Call it with the message manager locked (as JUCE creates windows) before the plug-in's window
// is created. It leaves the X error handler alone, and does nothing without an X display or on
// other platforms.
void ensureX11WindowAtomsExist();
