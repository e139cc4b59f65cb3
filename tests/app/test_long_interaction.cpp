// A long session in the window: a point dragged through thousands of mouse movements over a
// large set with the MST and Steiner A1 shown, layers and modes toggled on the way, the set
// cleared and generated again. The document must stay consistent throughout, and the sanitizer
// build checks that nothing leaks.

#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "WindowProgram.h"
#include "app/MainFrame.h"
#include "app/QuelvoApp.h"
#include "framework/CommandIds.h"
#include "framework/qt/QtDC.h"
#include "framework/qt/QtViewWidget.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/QuelvoDoc.h"
#include "tests/support/document/DocumentChecks.h"
#include "view/FieldMapping.h"
#include "view/QuelvoView.h"

namespace {

#ifdef QUELVO_LONG_INTERACTION_POINTS
constexpr int kPoints = QUELVO_LONG_INTERACTION_POINTS;
#else
constexpr int kPoints = 500;
#endif
constexpr int kMoves = 2000;

// The window's program, with the mouse in the view.
struct DragProgram : MouseProgram {
  DragProgram() : MouseProgram(8) {}

  void SolveMstAndA1() {
    Command(ID_SOLVE_MST);
    fakes.dialogs.Push({IDOK, {{IDC_ITERATIONS, "10"}, {IDC_APPROX_FACTOR, "0.8"}}});
    Command(ID_SOLVE_STEINER_A1);
  }
};

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// The document's invariants, and a repaint through the window's own painting.
void CheckConsistent(DragProgram& p, const char* when) {
  const std::vector<std::string> problems = CheckDocument(p.doc(), SteinerOrigin::kSteinerA1);
  QVERIFY2(problems.empty(), (std::string(when) + ":\n" + Join(problems)).c_str());
  const std::vector<std::string> drawing = CheckDrawing(p.app->View(), p.doc());
  QVERIFY2(drawing.empty(), (std::string(when) + ":\n" + Join(drawing)).c_str());
  QVERIFY(!p.widget().grab().isNull());
}

// A path for the cursor: circles of changing radius around the field's centre, now and then
// leaving the field and the window.
QPoint PathPoint(int k, QPoint start) {
  const double t = k * 0.05;
  const double radius = 40.0 + 230.0 * std::fabs(std::sin(k * 0.0031));
  const QPoint centre(400, 300);
  QPoint q(centre.x() + static_cast<int>(radius * std::cos(t)),
           centre.y() + static_cast<int>(radius * std::sin(t)));
  if (k % 500 == 250) q = QPoint(-30, 650);  // outside the window for one movement
  return k == 0 ? start : q;
}

}  // namespace

class LongInteractionTest : public QObject {
  Q_OBJECT

 private slots:
  // The window shows a busy cursor while a command runs, and the ordinary one afterwards.
  void busyCursorWhileACommandRuns() {
    DragProgram p;
    QVERIFY(p.started);
    struct CursorProbe : IMessageBox {
      void Show(const std::string&, const std::string&) override {
        shape = window->cursor().shape();
      }
      QWidget* window = nullptr;
      Qt::CursorShape shape = Qt::ArrowCursor;
    } probe;
    probe.window = &p.frame();
    fw::SetMessageBox(&probe);
    // Steiner A1 without an MST says so in a message box while the command runs.
    p.fakes.dialogs.Push({IDOK, {{IDC_ITERATIONS, "1"}, {IDC_APPROX_FACTOR, "0.8"}}});
    p.Command(ID_SOLVE_STEINER_A1);
    fw::SetMessageBox(&p.fakes.messages);
    QCOMPARE(probe.shape, Qt::WaitCursor);
    QCOMPARE(p.frame().cursor().shape(), Qt::ArrowCursor);
  }

  // What the window shows is, pixel for pixel, the plain drawing: the short ways the drawing
  // context takes on the window's backing store change no pixel, with the view placed below the
  // menu and toolbar.
  void windowShowsThePlainDrawing() {
    DragProgram p;
    QVERIFY(p.started);
    p.Generate(2000);
    p.SolveMstAndA1();
    p.Command(ID_SOLVE_CONTOUR);
    p.Command(ID_SHOW_NUMBERS);
    QVERIFY(QTest::qWaitForWindowExposed(&p.frame()));
    CQtViewWidget& view = p.widget();
    view.repaint();
    const QPoint origin = view.mapTo(&p.frame(), QPoint(0, 0));
    QVERIFY(origin != QPoint(0, 0));
    QPaintDevice* store = p.frame().backingStore()->paintDevice();
    QVERIFY(store && store->devType() == QInternal::Image);
    const QImage shown = static_cast<QImage*>(store)
                             ->copy(QRect(origin, view.size()))
                             .convertToFormat(QImage::Format_RGB32);

    QImage plain(view.size(), QImage::Format_RGB32);
    plain.fill(view.palette().color(QPalette::Base));
    {
      QPainter painter(&plain);
      CQtDC dc(painter, false);
      p.app->View().OnDraw(&dc);
    }
    QCOMPARE(shown.size(), plain.size());
    QVERIFY(shown == plain);
  }

  void dragThroughThousandsOfMovesStaysConsistent() {
    DragProgram p;
    QVERIFY(p.started);
    p.Generate(kPoints);
    QCOMPARE(p.doc().m_nPoints, kPoints);
    p.SolveMstAndA1();
    QVERIFY(p.doc().m_pMstAdj && p.doc().m_pSteinerAdj);
    QVERIFY(p.doc().m_nSteinerPoints > 0);
    p.Command(ID_SOLVE_CONTOUR);
    CheckConsistent(p, "solved");

    p.Command(ID_MOVE_POINTS);
    const int dragged = kPoints / 2;
    QPoint at = p.PixelOf(dragged);
    p.Press(at);
    QCOMPARE(p.app->View().m_nSelected, dragged);

    static const UINT kLayers[] = {ID_SHOW_MST,     ID_SHOW_STEINER_NET,
                                   ID_SHOW_POINTS,  ID_SHOW_STEINER_POINTS,
                                   ID_SHOW_NUMBERS, ID_SHOW_CONTOUR};
    for (int k = 1; k <= kMoves; ++k) {
      at = PathPoint(k, at);
      p.DragTo(at);
      QCoreApplication::processEvents();                  // the repaint the movement asked for
      if (k % 97 == 0) p.Command(kLayers[(k / 97) % 6]);  // on, and off again six later
      if (k % 250 == 0) CheckConsistent(p, ("move " + std::to_string(k)).c_str());
      if (k == 700) {
        // A click in mouse-input mode adds a point; back in move mode the same point is taken
        // up again.
        p.Release(at);
        p.Command(ID_MOUSE_INPUT);
        p.Press(QPoint(420, 280));
        p.Release(QPoint(420, 280));
        QCOMPARE(p.doc().m_nPoints, kPoints + 1);
        p.Command(ID_MOVE_POINTS);
        at = p.PixelOf(dragged);
        p.Press(at);
        QCOMPARE(p.app->View().m_nSelected, dragged);
      }
      if (k == 1200) {
        // Clearing drops the selection's point; the drag carries on over a new set.
        p.Command(ID_CLEAR_POINTS);
        p.DragTo(at + QPoint(5, 5));
        QCOMPARE(p.doc().m_nPoints, 0);
        p.Generate(kPoints);
        p.SolveMstAndA1();
        at = p.PixelOf(dragged);
        p.Press(at);
        QCOMPARE(p.app->View().m_nSelected, dragged);
      }
    }
    p.Release(at);
    CheckConsistent(p, "after the drag");

    // The point followed the cursor: it lies within a few pixels of where the drag ended.
    const QPoint end = p.PixelOf(dragged);
    QVERIFY2((end - at).manhattanLength() <= 4,
             qPrintable(QStringLiteral("point at (%1, %2), cursor at (%3, %4)")
                            .arg(end.x())
                            .arg(end.y())
                            .arg(at.x())
                            .arg(at.y())));

    // What the drag left is what solving afresh gives.
    auto table = [](const std::int16_t* adj, int nodes) {
      return std::vector<std::int16_t>(adj, adj + 4 * nodes);
    };
    const int n = p.doc().m_nPoints;
    const auto mst = table(p.doc().m_pMstAdj.get(), n);
    const auto steiner = table(p.doc().m_pSteinerAdj.get(), n + p.doc().m_nSteinerPoints);
    p.Command(ID_SOLVE_MST);
    p.doc().RunSteinerA1();
    QVERIFY(mst == table(p.doc().m_pMstAdj.get(), n));
    QVERIFY(steiner == table(p.doc().m_pSteinerAdj.get(), n + p.doc().m_nSteinerPoints));
    QVERIFY(p.fakes.messages.m_messages.empty());
  }
};

QUELVO_SHELL_TEST_MAIN(LongInteractionTest)
#include "test_long_interaction.moc"
