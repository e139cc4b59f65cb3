/*
 * Looks up both atoms over a short-lived display connection; builds without QUELVO_HAVE_X11 get
 * nothing.
 */
#include "app/X11Atoms.h"

#ifdef QUELVO_HAVE_X11
#include <X11/Xlib.h>

std::optional<WindowManagerAtoms> InternWindowManagerAtoms() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  // False lets the server create an atom that does not exist yet.
  const WindowManagerAtoms atoms{
      static_cast<std::uint32_t>(XInternAtom(display, "WM_PROTOCOLS", False)),
      static_cast<std::uint32_t>(XInternAtom(display, "WM_DELETE_WINDOW", False))};
  XCloseDisplay(display);
  return atoms;
}

#else

std::optional<WindowManagerAtoms> InternWindowManagerAtoms() {
  return std::nullopt;
}

#endif
