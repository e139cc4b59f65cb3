// Long work never freezes the window: the worker thread, the progress dialog with its moving
// figure and "Cancelar", the window repainting meanwhile, the services a worker asks for carried
// out on the user-interface thread, and a cancelled command leaving the document as it was.
// Every wait is bounded: a computation that does not end is cancelled by a watchdog and the
// test fails instead of hanging.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "ShellTestSupport.h"
#include "WindowProgram.h"
#include "app/MainFrame.h"
#include "app/QuelvoApp.h"
#include "cli/Json.h"
#include "framework/Progress.h"
#include "framework/qt/QtViewWidget.h"
#include "framework/qt/QtWorkRunner.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/ProgramIds.h"
#include "model/QuelvoDoc.h"
#include "tests/support/document/DocumentChecks.h"

namespace {

// The long search of the cancel test: on the points through the window, values its dialog
// accepts.
constexpr int kSearchPoints = 2000;
const char* const kSearchIterations = "1000";
const char* const kSearchCandidates = "2000";

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// Work that never ends by itself: a checkpoint every millisecond with the steps done so far.
void EndlessSteps(std::atomic<long>& steps) {
  for (;;) {
    fw::Checkpoint(++steps, 1000000, "pasos");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

class LongWorkTest : public QObject {
  Q_OBJECT

 private slots:
  // After half a second the dialog is up with the title, a figure that moves and "Cancelar";
  // the window repaints meanwhile; Cancelar ends the work at its next checkpoint.
  void progressDialogMovesAndCancelEndsTheWork() {
    QWidget window;
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PaintCounter painted(&window);
    CQtWorkRunner runner(&window);
    std::atomic<long> steps{0};

    QElapsedTimer clock;
    QProgressDialog* seen = nullptr;
    qint64 shownAfterMs = -1;
    std::vector<int> values;
    int paintsAtShow = -1;
    bool repainted = false;
    qint64 cancelledAtMs = -1;
    QString label;
    bool modal = false;
    Watcher watcher(runner, [&] {
      QProgressDialog* dialog = runner.ProgressDialog();
      if (!dialog) return false;
      if (!seen) {
        seen = dialog;
        shownAfterMs = clock.elapsed();
        paintsAtShow = painted.paints;
      }
      values.push_back(dialog->value());
      window.update();
      repainted = painted.paints > paintsAtShow;
      if (values.size() < 10 || !repainted) return false;
      label = dialog->labelText();
      modal = dialog->isModal();
      QPushButton* cancel = CancelButton(dialog);
      if (!cancel) return true;
      cancelledAtMs = clock.elapsed();
      cancel->click();
      return true;
    });
    clock.start();
    const bool completed = runner.Run("Contando pasos...", [&] { EndlessSteps(steps); });
    const qint64 endedMs = clock.elapsed();

    QVERIFY(!watcher.timedOut);
    QVERIFY(!completed);
    QVERIFY(seen);
    QVERIFY(shownAfterMs >= CQtWorkRunner::kShowAfterMs);
    QVERIFY(values.front() < values.back());
    QCOMPARE(label.section('\n', 0, 0), QStringLiteral("Contando pasos..."));
    QVERIFY2(label.section('\n', 1).endsWith(QStringLiteral(" de 1000000 pasos")),
             qPrintable(label));
    QVERIFY(modal);
    QVERIFY(repainted);
    QVERIFY(cancelledAtMs >= 0);
    // A checkpoint every millisecond: the work ends long before this bound.
    QVERIFY2(endedMs - cancelledAtMs < 5000, qPrintable(QString::number(endedMs - cancelledAtMs)));
    QVERIFY(!runner.ProgressDialog());
    QVERIFY(!runner.Running());
  }

  // A cancel the work never asks about throws its result away; work that sees it and ends
  // normally all the same keeps what it has (the best found so far, when the user wants it).
  void resultOfACancelledWorkIsKeptOnlyWhenTheWorkAnswered() {
    for (const bool answers : {false, true}) {
      CQtWorkRunner runner;
      std::atomic<bool> cancelSent{false};
      Watcher watcher(runner, [&] {
        runner.RequestCancel();
        cancelSent = true;
        return true;
      });
      int found = 0;
      const bool kept = runner.Run("Busca", [&] {
        for (found = 1;; ++found) {
          if (answers ? fw::CancelRequested() : cancelSent.load()) return;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
      QVERIFY(!watcher.timedOut);
      QVERIFY(found > 0);
      QCOMPARE(kept, answers);
    }
  }

  // Work that ends quickly shows no dialog, and the result is there when Run returns.
  void quickWorkShowsNoDialog() {
    CQtWorkRunner runner;
    int value = 0;
    QVERIFY(runner.Run("Rápido", [&] {
      fw::Checkpoint(1, 1, "pasos");
      value = 42;
    }));
    QCOMPARE(value, 42);
    QVERIFY(!runner.ProgressDialog());
  }

  // Message boxes, dialogs and file dialogs asked for by the worker are carried out by the
  // services in force on the user-interface thread, in order, with their answers reaching the
  // worker; the progress does not show while one of them is open.
  void servicesRunOnTheUserInterfaceThread() {
    CFakeServices fakes;
    struct ThreadProbe : IMessageBox {
      void Show(const std::string& text, const std::string&) override {
        order.push_back(text);
        onUi = onUi && QThread::currentThread() == qApp->thread();
        // A message the user takes a while over: no progress dialog meanwhile.
        QTest::qWait(CQtWorkRunner::kShowAfterMs + 300);
        dialogDuringMessage = dialogDuringMessage || runner->ProgressDialog() != nullptr;
      }
      std::vector<std::string> order;
      bool onUi = true;
      bool dialogDuringMessage = false;
      CQtWorkRunner* runner = nullptr;
    } probe;
    fw::SetMessageBox(&probe);
    CQtWorkRunner runner;
    probe.runner = &runner;
    fakes.files.m_path = "/tmp/tabla.txt";
    fakes.dialogs.Push({IDOK, {{IDC_ITERATIONS, "7"}, {IDC_CANDIDATES, "3"}}});

    std::optional<std::string> path;
    CRandomSteinerDlg dlg;
    int result = 0;
    QVERIFY(runner.Run("Servicios", [&] {
      fw::AfxMessageBox("uno", "c");
      path = fw::FileDialog().Run({});
      result = dlg.DoModal();
      fw::AfxMessageBox("dos", "c");
    }));
    fw::SetMessageBox(&fakes.messages);

    QCOMPARE(probe.order, (std::vector<std::string>{"uno", "dos"}));
    QVERIFY(probe.onUi);
    QVERIFY(!probe.dialogDuringMessage);
    QCOMPARE(path.value_or(""), std::string("/tmp/tabla.txt"));
    QCOMPARE(result, int(IDOK));
    QCOMPARE(dlg.m_nIterationCount, 7);
    QCOMPARE(dlg.m_nCandidateCount, 3);
    QCOMPARE(fakes.files.m_requests.size(), size_t{1});
    // The services in force before the run are back.
    QCOMPARE(&fw::FileDialog(), static_cast<IFileDialog*>(&fakes.files));
    QCOMPARE(&fw::DialogHost(), static_cast<IDialogHost*>(&fakes.dialogs));
  }

  // An exception of the work, or of a service it asked for, reaches the caller of Run.
  void exceptionsReachTheCaller() {
    CQtWorkRunner runner;
    bool thrown = false;
    try {
      runner.Run("Falla", [] { throw std::bad_alloc(); });
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    QVERIFY(thrown);

    struct ThrowingBox : IMessageBox {
      void Show(const std::string&, const std::string&) override { throw std::bad_alloc(); }
    } box;
    fw::SetMessageBox(&box);
    bool workerSaw = false;
    QVERIFY(runner.Run("Falla", [&] {
      try {
        fw::AfxMessageBox("x", "y");
      } catch (const std::bad_alloc&) {
        workerSaw = true;
      }
    }));
    fw::SetMessageBox(nullptr);
    QVERIFY(workerSaw);
    QVERIFY(!runner.Running());
  }

  // A long random search through the window: the dialog comes up over the window, which keeps
  // repainting, and Cancelar leaves the document exactly as it was before the command.
  void cancelledSearchLeavesTheDocumentAsItWas() {
    Program p;
    QVERIFY(p.started);
    QVERIFY(QTest::qWaitForWindowExposed(&p.frame()));
    p.Generate(kSearchPoints);
    p.frame().OnCommand(ID_SOLVE_MST);
    p.fakes.dialogs.Push({IDOK, {{IDC_ITERATIONS, "10"}, {IDC_APPROX_FACTOR, "0.8"}}});
    p.frame().OnCommand(ID_SOLVE_STEINER_A1);
    QVERIFY(p.doc().m_pSteinerAdj);
    const std::string before = DocumentJson(p.doc());
    const long updates = p.doc().UpdateCount();

    CQtViewWidget* view = p.frame().ViewWidget();
    PaintCounter painted(view);
    int paintsAtShow = -1;
    bool repainted = false;
    QStringList labels;
    QElapsedTimer clock;
    qint64 cancelledAtMs = -1;
    Watcher watcher(p.runner(), [&] {
      QProgressDialog* dialog = p.runner().ProgressDialog();
      if (!dialog) return false;
      if (paintsAtShow < 0) paintsAtShow = painted.paints;
      view->update();
      repainted = painted.paints > paintsAtShow;
      if (labels.isEmpty() || labels.last() != dialog->labelText()) {
        labels << dialog->labelText();
      }
      // The figure has moved on at least twice, and the window has painted.
      if (!repainted || labels.size() < 3) return false;
      if (QPushButton* cancel = CancelButton(dialog)) {
        cancelledAtMs = clock.elapsed();
        cancel->click();
      }
      return true;
    });
    p.fakes.dialogs.Push(
        {IDOK, {{IDC_ITERATIONS, kSearchIterations}, {IDC_CANDIDATES, kSearchCandidates}}});
    clock.start();
    p.frame().OnCommand(ID_SOLVE_RANDOM_STEINER);
    const qint64 endedMs = clock.elapsed();

    QVERIFY(!watcher.timedOut);
    QVERIFY(repainted);
    QVERIFY(cancelledAtMs >= 0);
    for (const QString& label : labels) {
      QCOMPARE(label.section('\n', 0, 0), QStringLiteral("Resolviendo Steiner aleatorio..."));
      QVERIFY2(label.section('\n', 1).endsWith(QStringLiteral(" de 1000 iteraciones")),
               qPrintable(label));
    }
    // One iteration of the search is a few hundredths of a second here: the cancel is seen
    // at the next one, far inside this bound.
    qInfo("cancel to end: %lld ms", endedMs - cancelledAtMs);
    QVERIFY2(endedMs - cancelledAtMs < 5000, qPrintable(QString::number(endedMs - cancelledAtMs)));
    QCOMPARE(DocumentJson(p.doc()), before);
    QCOMPARE(p.doc().UpdateCount(), updates);
    QVERIFY(p.fakes.messages.m_messages.empty());
    QVERIFY(!p.runner().ProgressDialog());
  }

  // Closing the window while a command computes, before its progress dialog is up, waits for
  // the command: nothing is asked and the window stays until the command has ended; then the
  // close goes on, with its question when the points are not saved. (It used to be lost
  // without a word over unsaved points, and to close the window under the command otherwise.)
  void closeWhileComputingWaitsForTheCommand_data() {
    QTest::addColumn<bool>("modified");
    QTest::newRow("unsaved points") << true;
    QTest::newRow("saved points") << false;
  }
  void closeWhileComputingWaitsForTheCommand() {
    QFETCH(bool, modified);
    Program p;
    QVERIFY(p.started);
    QVERIFY(QTest::qWaitForWindowExposed(&p.frame()));
    p.Generate(kSearchPoints);
    p.frame().OnCommand(ID_SOLVE_MST);
    p.doc().SetModifiedFlag(modified);

    bool closedEarly = true;
    size_t questionsDuringWork = 99;
    bool runningAtClose = false;
    Watcher watcher(p.runner(), [&] {
      if (!runningAtClose) {
        // The first look, well inside the first half-second.
        runningAtClose = p.runner().Running() && !p.runner().ProgressDialog();
        p.frame().close();
        return false;
      }
      closedEarly = !p.frame().isVisible();
      questionsDuringWork = p.fakes.messages.m_questions.size();
      if (QProgressDialog* dialog = p.runner().ProgressDialog()) {
        if (QPushButton* cancel = CancelButton(dialog)) cancel->click();
        return true;
      }
      return false;
    });
    p.fakes.dialogs.Push(
        {IDOK, {{IDC_ITERATIONS, kSearchIterations}, {IDC_CANDIDATES, kSearchCandidates}}});
    p.frame().OnCommand(ID_SOLVE_RANDOM_STEINER);

    QVERIFY(!watcher.timedOut);
    QVERIFY(runningAtClose);
    QVERIFY(!closedEarly);
    QCOMPARE(questionsDuringWork, size_t{0});
    QVERIFY(p.frame().isVisible());
    // The close comes back once the command's handler has returned.
    QTRY_VERIFY_WITH_TIMEOUT(!p.frame().isVisible(), 5000);
    QCOMPARE(p.fakes.messages.m_questions.size(), size_t{modified ? 1u : 0u});
  }

  // Every computing command through the window leaves, bit for bit, what running it on the
  // document directly leaves; the search runs long enough for its progress dialog to show.
  void windowResultsEqualADirectRun() {
    const QString table = QDir(QDir::tempPath()).filePath(QStringLiteral("quelvo_long_work.txt"));
    auto script = [&table](CFakeServices& fakes, const std::function<void(UINT)>& command) {
      fakes.dialogs.Push(
          {IDOK, {{IDC_POINT_COUNT, "1500"}, {IDC_FIELD_WIDTH, "4"}, {IDC_FIELD_HEIGHT, "3"}}});
      command(ID_GENERATE_POINTS);
      command(ID_SOLVE_MST);
      fakes.dialogs.Push({IDOK, {{IDC_ITERATIONS, "300"}, {IDC_CANDIDATES, "1500"}}});
      command(ID_SOLVE_RANDOM_STEINER);
      fakes.dialogs.Push({IDOK, {{IDC_ITERATIONS, "25"}, {IDC_APPROX_FACTOR, "0.7"}}});
      command(ID_SOLVE_STEINER_A1);
      command(ID_SOLVE_CONTOUR);
      fakes.files.m_path = table.toStdString();
      command(ID_EXPORT_POINTS);
      command(ID_IMPORT_POINTS);
      command(ID_SOLVE_MST);
    };

    std::string direct;
    {
      CFakeServices fakes;
      fw::SetFixedSeed(21);
      CQuelvoDoc doc;
      CCommandRouter router;
      router.SetChain({&doc});
      std::vector<std::string> states;
      script(fakes, [&](UINT id) {
        router.Execute(id);
        states.push_back(DocumentJson(doc));
      });
      for (const std::string& s : states) direct += s + "\n";
    }

    Program p;
    QVERIFY(p.started);
    bool dialogSeen = false;
    Watcher watcher(p.runner(), [&] {
      dialogSeen = dialogSeen || p.runner().ProgressDialog();
      return false;
    });
    std::string windowed;
    script(p.fakes, [&](UINT id) {
      p.frame().OnCommand(id);
      windowed += DocumentJson(p.doc()) + "\n";
    });
    QFile::remove(table);

    QVERIFY(!watcher.timedOut);
    QVERIFY(dialogSeen);
    QVERIFY(windowed == direct);
    QVERIFY(p.fakes.messages.m_messages.empty());
    QCOMPARE(CheckDocument(p.doc()), std::vector<std::string>{});
  }
};

QUELVO_SHELL_TEST_MAIN(LongWorkTest)
#include "test_long_work.moc"
