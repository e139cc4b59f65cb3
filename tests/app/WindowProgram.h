#pragma once

// The program of the window's work tests: every service faked, the window 800 x 600 on screen,
// and a watcher that looks at a computation from the user-interface thread while it runs and
// cancels it past a watchdog's limit, so a computation that does not end fails the test.

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/MainFrame.h"
#include "app/QuelvoApp.h"
#include "framework/qt/QtViewWidget.h"
#include "framework/qt/QtWorkRunner.h"
#include "framework/testing/Fakes.h"
#include "model/ProgramIds.h"
#include "model/QuelvoDoc.h"
#include "view/FieldMapping.h"
#include "view/Statistics.h"

// Longest any computation of these tests may run before the watchdog cancels it.
constexpr int kWatchdogMs = 120000;

struct Program {
  explicit Program(std::uint32_t seed = 21) {
    fw::SetFixedSeed(seed);
    app = std::make_unique<CQuelvoApp>(false);
    started = app->InitInstance({});
    if (!started) return;
    app->Frame().resize(800, 600);
    app->Frame().showNormal();
  }
  ~Program() {
    app->ExitInstance();
    app.reset();
  }
  CMainFrame& frame() { return app->Frame(); }
  CQuelvoDoc& doc() { return app->Document(); }
  CQtWorkRunner& runner() { return app->WorkRunner(); }

  void Generate(int count) {
    fakes.dialogs.Push({IDOK,
                        {{IDC_POINT_COUNT, std::to_string(count)},
                         {IDC_FIELD_WIDTH, "1"},
                         {IDC_FIELD_HEIGHT, "1"}}});
    frame().OnCommand(ID_GENERATE_POINTS);
  }

  CFakeServices fakes;
  std::unique_ptr<CQuelvoApp> app;
  bool started = false;
};

// The program with the mouse in the view.
struct MouseProgram : Program {
  explicit MouseProgram(std::uint32_t seed = 21) : Program(seed) {}
  CQtViewWidget& widget() { return *frame().ViewWidget(); }
  void Command(UINT id) { frame().OnCommand(id); }

  // The pixel of original point `i` in the view as it is now, mapped as the view maps it (the
  // field gives room to the statistics lines of the added networks).
  QPoint PixelOf(int i) {
    const FieldMapping map =
        LayOutPlot(doc(), CRect{0, 0, widget().width(), widget().height()}).map;
    const PixelPos p = FieldToPixel(map, doc().m_pPoints[i]);
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(widget().mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget(), &event);
  }
  void Press(QPoint at) { Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton); }
  void Release(QPoint at) { Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton); }
  void DragTo(QPoint at) { Mouse(QEvent::MouseMove, at, Qt::LeftButton); }
};

// Watches a computation from the user-interface thread while it runs, every 20 ms: `tick`
// returns true when it is done watching. Past the watchdog's limit it cancels the
// computation and records that it had to.
class Watcher {
 public:
  Watcher(CQtWorkRunner& runner, std::function<bool()> tick) : m_runner(runner) {
    m_clock.start();
    QObject::connect(&m_timer, &QTimer::timeout, [this, tick = std::move(tick)] {
      if (m_clock.elapsed() > kWatchdogMs) {
        timedOut = true;
        m_runner.RequestCancel();
        m_timer.stop();
      } else if (tick()) {
        m_timer.stop();
      }
    });
    m_timer.start(20);
  }
  bool timedOut = false;

 private:
  CQtWorkRunner& m_runner;
  QElapsedTimer m_clock;
  QTimer m_timer;
};

// The progress dialog's "Cancelar".
inline QPushButton* CancelButton(QProgressDialog* dialog) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
    if (b->text() == QLatin1String("Cancelar")) return b;
  }
  return nullptr;
}
