#pragma once

// Sends the X window `window` what a window manager sends when the user clicks its close
// button (a WM_DELETE_WINDOW client message), from a connection of its own; false when no X
// server answers. Kept apart from Qt's headers, which Xlib's macros would break.
bool SendWindowManagerClose(unsigned long window);
