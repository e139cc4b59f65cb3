/*
 * Catches the window manager's delete message for one window in the native event stream.
 * InstallUnderX looks up the atoms and registers the filter with the application; the destructor
 * unregisters it, so closes are caught only while the caller keeps the returned pointer. While
 * busy() holds, a matching message goes to remember() and is swallowed; other events pass on to
 * Qt.
 */
#include "app/WindowCloseFilter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <utility>

#ifdef QUELVO_HAVE_X11
#include <xcb/xproto.h>

#include "app/X11Atoms.h"
#endif

CWindowCloseFilter::CWindowCloseFilter(QWidget& window, std::function<bool()> busy,
                                       std::function<void()> remember)
    : m_window(window), m_busy(std::move(busy)), m_remember(std::move(remember)) {}

CWindowCloseFilter::~CWindowCloseFilter() {
  // instance() is null once the application object is gone, and then there is nothing to
  // unregister from.
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

std::unique_ptr<CWindowCloseFilter> CWindowCloseFilter::InstallUnderX(
    QWidget& window, std::function<bool()> busy, std::function<void()> remember) {
#ifdef QUELVO_HAVE_X11
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  const std::optional<WindowManagerAtoms> atoms = InternWindowManagerAtoms();
  if (!atoms) return nullptr;
  auto filter = std::make_unique<CWindowCloseFilter>(window, std::move(busy), std::move(remember));
  filter->m_protocols = atoms->protocols;
  filter->m_delete = atoms->deleteWindow;
  QCoreApplication::instance()->installNativeEventFilter(filter.get());
  return filter;
#else
  (void)window;
  (void)busy;
  (void)remember;
  return nullptr;
#endif
}

bool CWindowCloseFilter::nativeEventFilter(const QByteArray& eventType, void* message,
                                           qintptr* result) {
  (void)result;
#ifdef QUELVO_HAVE_X11
  if (eventType != "xcb_generic_event_t" || !m_busy()) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The high bit marks an event another client sent, as a window manager sends this one.
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = static_cast<const xcb_client_message_event_t*>(message);
  // Format 32 means the payload is read as 32-bit words. The first word names the protocol, so
  // other WM_PROTOCOLS messages, such as a ping, pass through.
  if (client->format != 32 || client->type != m_protocols || client->data.data32[0] != m_delete ||
      client->window != static_cast<xcb_window_t>(m_window.effectiveWinId()))
    return false;
  m_remember();
  return true;
#else
  (void)eventType;
  (void)message;
  return false;
#endif
}
