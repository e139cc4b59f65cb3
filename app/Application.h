#pragma once

#include <QApplication>
#include <QTranslator>

// The Qt application of the window: Spanish throughout, numbers always with the point, and an
// allocation that fails in any event handler reported in a message box instead of ending the
// program.
class CQuelvoApplication : public QApplication {
 public:
  CQuelvoApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
  // Whether Qt's own Spanish texts (file, print and message dialogs) were found.
  bool HasSpanishTranslations() const { return m_bTranslated; }

 private:
  QTranslator m_qtTranslator;
  bool m_bTranslated = false;
};
