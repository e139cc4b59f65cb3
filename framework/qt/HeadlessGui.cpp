#include "framework/qt/HeadlessGui.h"

#include <QApplication>

bool EnsureGuiApplication(std::string& error) {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (qobject_cast<QGuiApplication*>(app)) return true;
    error = "la aplicación en marcha no puede dibujar";
    return false;
  }
  // Pictures are drawn off the screen, so the offscreen platform always serves, and it needs no
  // display; the option outranks a QT_QPA_PLATFORM the session may name (xcb with no display
  // would end the process).
  static int argc = 3;
  static char name[] = "quelvo";
  static char option[] = "-platform";
  static char platform[] = "offscreen";
  static char* argv[] = {name, option, platform, nullptr};
  // A widget application, so a view widget can be made too. Never destroyed: tearing Qt down
  // among the static destructors is not safe.
  static QApplication* app = new QApplication(argc, argv);
  return app != nullptr;
}
