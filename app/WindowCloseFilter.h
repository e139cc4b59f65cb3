#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// Under X, keeps the window manager's close of the main window while a command computes.
//
// The X server's close message counts as the user's input, so it waits with the rest of it
// until the progress dialog is up; by then that dialog blocks the main window, and Qt drops a
// close for a blocked window. Taken here, before Qt looks at it, the close is handed to
// `remember` instead, which carries it out when the command has ended.
class CWindowCloseFilter : public QAbstractNativeEventFilter {
 public:
  CWindowCloseFilter(QWidget& window, std::function<bool()> busy, std::function<void()> remember);

  // Installs a filter for `window` when the program runs under X; null otherwise.
  static std::unique_ptr<CWindowCloseFilter> InstallUnderX(QWidget& window,
                                                           std::function<bool()> busy,
                                                           std::function<void()> remember);
  ~CWindowCloseFilter() override;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  QWidget& m_window;
  std::function<bool()> m_busy;
  std::function<void()> m_remember;
  std::uint32_t m_protocols = 0;  // the atoms WM_PROTOCOLS and WM_DELETE_WINDOW
  std::uint32_t m_delete = 0;
};
