#include "app/Application.h"
#include "app/QuelvoApp.h"

int main(int argc, char** argv) {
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
