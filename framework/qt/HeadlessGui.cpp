#include "framework/qt/HeadlessGui.h"

#include <QApplication>

bool EnsureGuiApplication(std::string& error) {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (qobject_cast<QGuiApplication*>(app)) return true;
    error = "la aplicación en marcha no puede dibujar";
    return false;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "quelvo";
  static char* argv[] = {name, nullptr};
  // A widget application, so a view widget can be made too. Never destroyed: tearing Qt down
  // among the static destructors is not safe.
  static QApplication* app = new QApplication(argc, argv);
  return app != nullptr;
}
