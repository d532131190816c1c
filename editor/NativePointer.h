#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Where the display's pointer is now, asked of the window system, in the coordinates of the
// peer's component; nothing while the peer's native window cannot be seen.
//
// A host that hides its own window around a plug-in's (and shows it again later) leaves the
// plug-in's window and components as they were, visible as far as JUCE knows, and JUCE keeps the
// pointer where the last event put it. On X11 this asks the server: the window is seen when it
// and every window it sits in are mapped, and the pointer is read relative to the window itself.
std::optional<juce::Point<float>> pointerInVisiblePeer (juce::ComponentPeer& peer);
