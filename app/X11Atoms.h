#pragma once

#include <cstdint>
#include <optional>

// The atoms of the window manager's close message.
struct WindowManagerAtoms {
  std::uint32_t protocols;     // WM_PROTOCOLS
  std::uint32_t deleteWindow;  // WM_DELETE_WINDOW
};

// Asks the X server of $DISPLAY for them (atoms are the server's, so any connection gives the
// same values); nothing when no server answers. Apart from Qt's headers, which Xlib's macros
// would break.
std::optional<WindowManagerAtoms> InternWindowManagerAtoms();
