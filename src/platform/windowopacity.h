#pragma once

#include <optional>

// Whether windows can be drawn translucent: on X11 only while a compositing manager runs (it owns
// the selection `_NET_WM_CM_S<n>` of a screen); never under Wayland or without a display. Asked
// each time, so a compositor started or stopped later counts.
bool windowOpacitySupported();
// Tests force the answer; none asks the window system again.
void overrideWindowOpacitySupport(std::optional<bool> supported);

// Whether the window system tells and takes the positions of top-level windows: not under
// Wayland, where a window cannot learn or choose its place.
bool windowPositionsKnown();
