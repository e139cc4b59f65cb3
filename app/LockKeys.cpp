/*
 * Asks the X server for its named keyboard indicators and returns the three lock states together.
 * Read gives a state only after Open has succeeded, and the connection then lasts as long as the
 * object. Built without X11, the same interface reports that nothing can be read.
 */
#include "app/LockKeys.h"

#ifdef QUELVO_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

#ifdef QUELVO_HAVE_X11

bool CLockKeyReader::Open() {
  if (m_pDisplay) return true;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  // Named indicators need the XKB extension. The display is closed here because m_pDisplay is not
  // yet set, so the destructor would not close it.
  if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor)) {
    XCloseDisplay(display);
    return false;
  }
  m_pDisplay = display;
  m_caps = XInternAtom(display, "Caps Lock", False);
  m_num = XInternAtom(display, "Num Lock", False);
  m_scroll = XInternAtom(display, "Scroll Lock", False);
  return true;
}

CLockKeyReader::~CLockKeyReader() {
  if (m_pDisplay) XCloseDisplay(static_cast<Display*>(m_pDisplay));
}

std::optional<LockKeyState> CLockKeyReader::Read() {
  if (!m_pDisplay) return std::nullopt;
  auto* display = static_cast<Display*>(m_pDisplay);
  auto on = [display](Atom indicator) {
    Bool state = False;
    // A failed query counts as off.
    return XkbGetNamedIndicator(display, indicator, nullptr, &state, nullptr, nullptr) && state;
  };
  return LockKeyState{on(m_caps), on(m_num), on(m_scroll)};
}

#else

CLockKeyReader::~CLockKeyReader() = default;
bool CLockKeyReader::Open() {
  return false;
}
std::optional<LockKeyState> CLockKeyReader::Read() {
  return std::nullopt;
}

#endif
