#include <QStringList>

#include "app/Application.h"
#include "app/QuelvoApp.h"

int main(int argc, char** argv) {
  // The usage and the version need no display: they are answered before Qt looks for one. A
  // command line refused here may still hold Qt's own options (-platform, -style), which the
  // application takes out; it is judged again once they are gone.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const CCommandLineInfo early = ParseCommandLine(arguments);
  if (early.error.isEmpty()) {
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
