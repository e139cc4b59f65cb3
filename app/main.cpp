#include <QStringList>
#include <cstdlib>

#include "app/Application.h"
#include "app/QuelvoApp.h"

namespace {

// Whether Qt could start here at all: a display to connect to, or a platform named in the
// environment or on the command line (-platform offscreen).
bool QtCanStart(const QStringList& arguments) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  for (const QString& argument : arguments) {
    if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform"))
      return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The usage and the version need no display: they are answered before Qt looks for one. A
  // command line refused here may still hold Qt's own options (-platform, -style), which the
  // application takes out; it is judged again once they are gone. Where Qt cannot start, no
  // option of its own can save it: the refusal is said now, not lost in Qt's abort.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const CCommandLineInfo early = ParseCommandLine(arguments);
  if (early.error.isEmpty() || !QtCanStart(arguments)) {
    if (const std::optional<int> status = AnswerWithoutWindow(early)) return *status;
  }
  CQuelvoApplication application(argc, argv);
  CQuelvoApp app;
  if (!app.InitInstance(application.arguments().mid(1))) {
    app.ExitInstance();
    return app.ExitCode();
  }
  const int status = application.exec();
  app.ExitInstance();
  return status;
}
