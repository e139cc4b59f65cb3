// The optimum that follows a drag in the window: the drag steps never wait for it, the tree of
// the previous position stays drawn in the lighter green meanwhile, and the drag ends with the
// tree a fresh solve of the final points gives, in the optimum's green.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QtTest>
#include <cmath>
#include <deque>
#include <functional>
#include <utility>

#include "ShellTestSupport.h"
#include "WindowProgram.h"
#include "app/MainFrame.h"
#include "framework/BackgroundWork.h"
#include "framework/qt/QtViewWidget.h"
#include "model/Dialogs.h"
#include "model/ProgramIds.h"
#include "model/QuelvoDoc.h"
#include "steiner/exact/SteinerExact.h"
#include "tests/support/Pixels.h"
#include "tests/support/document/DocumentChecks.h"
#include "view/FieldMapping.h"
#include "view/QuelvoView.h"
#include "view/Statistics.h"

namespace {

// Holds the background works back until released, then hands them to the window's own runner:
// a drag that completes while every solve is held cannot have waited for one.
class CHeldBackgroundWork : public IBackgroundWork {
 public:
  CHeldBackgroundWork() : m_inner(fw::BackgroundWork()) { fw::SetBackgroundWork(this); }
  ~CHeldBackgroundWork() override { fw::SetBackgroundWork(&m_inner); }
  CHeldBackgroundWork(const CHeldBackgroundWork&) = delete;
  CHeldBackgroundWork& operator=(const CHeldBackgroundWork&) = delete;

  void Post(std::function<void()> work, std::function<void()> done) override {
    ++posted;
    if (!m_bHolding) {
      m_inner.Post(std::move(work), std::move(done));
      return;
    }
    m_held.emplace_back(std::move(work), std::move(done));
  }
  void Release() {
    m_bHolding = false;
    for (auto& [work, done] : m_held) m_inner.Post(std::move(work), std::move(done));
    m_held.clear();
  }
  int posted = 0;

 private:
  IBackgroundWork& m_inner;
  bool m_bHolding = true;
  std::deque<std::pair<std::function<void()>, std::function<void()>>> m_held;
};

struct LiveProgram : MouseProgram {
  // Points, their MST, FST network and proven optimum, and the move mode on.
  void SolveAll(int count) {
    Generate(count);
    Command(ID_SOLVE_MST);
    Command(ID_SOLVE_STEINER_FST);
    fakes.dialogs.Push({IDOK, {{IDC_TIME_LIMIT, "30"}}});
    Command(ID_SOLVE_STEINER_OPTIMAL);
    Command(ID_MOVE_POINTS);
  }

  int Pixels(COLORREF colour) { return CountColour(widget().grab().toImage(), ::PixelOf(colour)); }
};

// The installed optimum is what a solve of the window's points from scratch gives.
bool FreshOptimum(const CQuelvoDoc& doc) {
  SmtOptions options;
  options.seconds = doc.m_nOptimalSeconds;
  const SmtResult fresh = SolveSteinerMinimalTree(
      std::vector<FPOINT>(doc.m_pPoints.get(), doc.m_pPoints.get() + doc.m_nPoints), options);
  return doc.m_pOptimalTree && !doc.m_bOptimalStale && fresh.status == SmtStatus::kSolved &&
         std::fabs(doc.m_pOptimalTree->length - fresh.tree.length) <= 1e-12 &&
         doc.m_pOptimalTree->optimal == fresh.tree.optimal;
}

}  // namespace

class LiveOptimumTest : public QObject {
  Q_OBJECT

 private slots:
  void dragNeverWaitsAndEndsWithTheFreshTree() {
    LiveProgram p;
    QVERIFY(p.started);
    p.SolveAll(40);
    QVERIFY(p.doc().m_pOptimalTree && p.doc().m_pOptimalTree->optimal);
    QVERIFY(p.Pixels(kOptimalTreeColour) > 0);

    constexpr int kSteps = 25;
    {
      CHeldBackgroundWork held;
      const QPoint start = p.PixelOf(0);
      p.Press(start);
      for (int k = 1; k <= kSteps; ++k) {
        p.DragTo(start + QPoint(2 * k, k));
        QCoreApplication::processEvents();
        // The step ended, and its repaint came, with every solve still held.
        QCOMPARE(held.posted, k);
        QVERIFY(p.doc().m_bOptimalStale);
      }
      QCOMPARE(CheckDocument(p.doc()), std::vector<std::string>{});
      QVERIFY(p.Pixels(kStaleOptimalTreeColour) > 0);
      QCOMPARE(p.Pixels(kOptimalTreeColour), 0);
      p.Release(start + QPoint(2 * kSteps, kSteps));
      held.Release();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!p.doc().m_bOptimalStale, kWatchdogMs);
    QVERIFY(FreshOptimum(p.doc()));
    QCOMPARE(p.Pixels(kStaleOptimalTreeColour), 0);
    QVERIFY(p.Pixels(kOptimalTreeColour) > 0);
    QVERIFY(p.fakes.messages.m_messages.empty());
  }

  // On the window's own thread: the solves run while the drag goes on, each step cancelling the
  // last, and the window closes with one still under way.
  void dragWithTheSolvesRunning() {
    LiveProgram p;
    QVERIFY(p.started);
    p.SolveAll(60);
    const QPoint start = p.PixelOf(3);
    p.Press(start);
    for (int k = 1; k <= 40; ++k) {
      p.DragTo(start + QPoint(k, -k));
      QCoreApplication::processEvents();
    }
    p.Release(start + QPoint(40, -40));
    QTRY_VERIFY_WITH_TIMEOUT(!p.doc().m_bOptimalStale, kWatchdogMs);
    QVERIFY(FreshOptimum(p.doc()));
    // Hidden, the layer starts no solve; shown again, it catches up.
    p.Command(ID_SHOW_OPTIMAL_TREE);
    const QPoint again = p.PixelOf(3);
    p.Press(again);
    p.DragTo(again + QPoint(5, 5));
    QCoreApplication::processEvents();
    QVERIFY(p.doc().m_bOptimalStale);
    QVERIFY(!p.doc().OptimumBeingSolved());
    p.Command(ID_SHOW_OPTIMAL_TREE);
    QVERIFY(p.doc().OptimumBeingSolved());
    QTRY_VERIFY_WITH_TIMEOUT(!p.doc().m_bOptimalStale, kWatchdogMs);
    QVERIFY(FreshOptimum(p.doc()));
    // A drag step whose solve the closing window leaves behind.
    p.DragTo(again + QPoint(9, 9));
    QVERIFY(p.doc().OptimumBeingSolved());
  }
};

QUELVO_SHELL_TEST_MAIN(LiveOptimumTest)
#include "test_live_optimum.moc"
