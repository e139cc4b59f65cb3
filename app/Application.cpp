#include "app/Application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <clocale>
#include <new>

#include "app/Images.h"
#include "app/UiTables.h"
#include "framework/Services.h"

// Resources compiled into a static library need an explicit call to be registered.
static void InitQuelvoResources() {
  Q_INIT_RESOURCE(quelvo);
}

CQuelvoApplication::CQuelvoApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // QCoreApplication has set the process locale from the environment; numbers are written
  // and read with the point whatever the user's language.
  std::setlocale(LC_NUMERIC, "C");
  InitQuelvoResources();
  setApplicationName(QString::fromUtf8(kAppName));
  setOrganizationName(QString::fromUtf8(kSettingsOrganization));
  setApplicationVersion(QString::fromUtf8(fw::kAppVersion));
  setWindowIcon(AppIcon());
  const QLocale spanish(QLocale::Spanish, QLocale::Spain);
  QLocale::setDefault(spanish);
  m_bTranslated = m_qtTranslator.load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"),
                                      QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (m_bTranslated) installTranslator(&m_qtTranslator);
}

bool CQuelvoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    fw::ReportOutOfMemory();
    return false;
  } catch (...) {
    // An edit by the mouse re-solves outside any command: its failure ends here, not the program.
    fw::ReportCommandFailure();
    return false;
  }
}
