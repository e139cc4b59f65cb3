// Closing the window from the window manager while a command computes, under a real X server:
// the close the server sends within the first half second waits with the user's input until
// the progress dialog is up, when the window it is for is blocked by that dialog. It must not
// be lost: the window closes once the command has ended.

#include <QGuiApplication>

#include "../ShellTestSupport.h"
#include "../WindowProgram.h"
#include "WindowManagerClose.h"

class WindowCloseTest : public QObject {
  Q_OBJECT

 private slots:
  void closeInTheFirstHalfSecondIsCarriedOutAfterTheCommand() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X server");
    Program p;
    QVERIFY(p.started);
    QVERIFY(QTest::qWaitForWindowExposed(&p.frame()));
    p.Generate(2000);
    p.frame().OnCommand(ID_SOLVE_MST);

    bool sent = false;
    bool sentBeforeProgress = false;
    int ticksWithProgress = 0;
    Watcher watcher(p.runner(), [&] {
      if (!sent) {
        sentBeforeProgress = p.runner().Running() && !p.runner().ProgressDialog();
        sent = SendWindowManagerClose(static_cast<unsigned long>(p.frame().winId()));
        return false;
      }
      // Long enough with the dialog up for the held close to have come through.
      if (QProgressDialog* dialog = p.runner().ProgressDialog();
          dialog && ++ticksWithProgress > 15) {
        if (QPushButton* cancel = CancelButton(dialog)) cancel->click();
        return true;
      }
      return false;
    });
    p.fakes.dialogs.Push({IDOK, {{IDC_ITERATIONS, "1000"}, {IDC_CANDIDATES, "2000"}}});
    p.frame().OnCommand(ID_SOLVE_RANDOM_STEINER);

    QVERIFY(!watcher.timedOut);
    QVERIFY(sent);
    QVERIFY(sentBeforeProgress);
    QVERIFY(ticksWithProgress > 15);
    // The points were generated and not saved: the close asks first, then goes.
    QTRY_VERIFY_WITH_TIMEOUT(!p.frame().isVisible(), 5000);
    QCOMPARE(p.fakes.messages.m_questions.size(), size_t{1});
  }
};

QUELVO_SHELL_TEST_MAIN(WindowCloseTest)
#include "test_window_close.moc"
