// The optimum that follows a drag, as the window runs it: the background solves on the Qt
// runner's worker thread, their results installed from the event loop, each step and each
// fresh tree repainted into an 800 x 600 image.
//
// BM_LiveOptimumLatency: over a recorded drag (point 0 around a small circle, 3 pixels a step),
// the time from each step to the fresh optimum on screen, each step waiting for its tree;
// median and 95th percentile; with each solve started from the tree of the one before
// (reuse 1) and as a first solve (reuse 0). BM_LiveOptimumDragStep: the step itself (MovePoint with
// the MST and the FST network, and its repaint) with the optimum's layer on, a solve cancelled and
// started at every step, and off, as before the optimum followed the drag.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench/BenchFields.h"
#include "framework/BackgroundWork.h"
#include "framework/qt/HeadlessGui.h"
#include "framework/qt/QtBackgroundWork.h"
#include "framework/qt/QtDC.h"
#include "framework/testing/Fakes.h"
#include "model/LiveOptimum.h"
#include "model/QuelvoDoc.h"
#include "steiner/exact/PreviousSolve.h"
#include "steiner/exact/SteinerExact.h"
#include "view/QuelvoView.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Step k of the recorded drag: a circle of 100 steps, 3 pixels each at the view's scale.
FPOINT DragOffset(int k) {
  constexpr double kPixel = 1.0 / 480.0;
  const double angle = 2.0 * std::numbers::pi * (k % 100) / 100.0;
  return {static_cast<float>(3.0 * kPixel * std::cos(angle)),
          static_cast<float>(3.0 * kPixel * std::sin(angle))};
}

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const std::size_t k = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[k];
}

struct LiveScene {
  // With `solveOptimum` the optimum is solved first as the user would; without, the FST network
  // stands in for it (a field too large to prove), which draws and follows the same way.
  LiveScene(int count, bool solveOptimum) {
    GenerateSeededField(doc, count, 20270103u);
    doc.OnSolveMst();
    doc.OnSolveFstNetwork();
    if (solveOptimum) {
      doc.SolveOptimalSteiner(60);
    } else {
      doc.m_pOptimalTree = std::make_unique<OptimalSteinerTree>();
      static_cast<SteinerTree&>(*doc.m_pOptimalTree) = *doc.m_pFstNetwork;
    }
    view.AttachWindow(&window);
    view.AttachDocument(&doc);
    fw::SetBackgroundWork(&background);
  }
  ~LiveScene() { fw::SetBackgroundWork(nullptr); }

  void Step(int k) {
    const FPOINT d = DragOffset(k);
    doc.MovePoint(0, d.x, d.y);
    Repaint();
  }
  void Repaint() {
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    CQtDC dc(painter);
    view.OnDraw(&dc);
  }
  // Serves the event loop until the fresh tree is in, then draws it.
  void WaitForFreshOptimum() {
    while (doc.m_bOptimalStale) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Repaint();
  }

  CFakeServices services;
  CQtBackgroundWork background;  // goes after the document, which cancels its solve first
  CQuelvoDoc doc;
  CFakeViewWindow window{{0, 0, 800, 600}};
  CQuelvoView view;
  QImage image{800, 600, QImage::Format_RGB32};
};

bool NeedsGui(benchmark::State& state) {
  std::string error;
  if (EnsureGuiApplication(error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

void BM_LiveOptimumLatency(benchmark::State& state) {
  if (!NeedsGui(state)) return;
  const int points = static_cast<int>(state.range(0));
  const int steps = static_cast<int>(state.range(1));
  if (points >= 1000 && steps > 10 && !std::getenv("QUELVO_BENCH_LARGE")) {
    state.SkipWithError("set QUELVO_BENCH_LARGE for the long drag at 1000 points");
    return;
  }
  LiveScene scene(points, true);
  scene.doc.SetOptimumReuse(state.range(2) != 0);
  std::vector<double> fresh, step;
  int proven = 0;
  for (auto _ : state) {
    for (int k = 0; k < steps; ++k) {
      const Clock::time_point t0 = Clock::now();
      scene.Step(k);
      step.push_back(Ms(Clock::now() - t0));
      scene.WaitForFreshOptimum();
      fresh.push_back(Ms(Clock::now() - t0));
      proven += scene.doc.m_pOptimalTree && scene.doc.m_pOptimalTree->optimal;
    }
  }
  state.counters["fresh_median_ms"] = Quantile(fresh, 0.5);
  state.counters["fresh_p95_ms"] = Quantile(fresh, 0.95);
  state.counters["step_median_ms"] = Quantile(step, 0.5);
  state.counters["proven"] = proven;
}
BENCHMARK(BM_LiveOptimumLatency)
    ->ArgNames({"points", "steps", "reuse"})
    ->ArgsProduct({{100, 250}, {100}, {0, 1}})
    ->Args({1000, 10, 0})
    ->Args({1000, 10, 1})
    ->Args({1000, 100, 0})
    ->Args({1000, 100, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A drag that does not wait: 20 steps 16 ms apart (a pointer at 60 Hz), each cancelling the
// solve of the one before, then the time from the last step to its fresh tree on screen; ten
// such drags. Beyond the solve itself it holds how soon a cancelled solve gives the worker back.
void BM_LiveOptimumAfterDrag(benchmark::State& state) {
  if (!NeedsGui(state)) return;
  LiveScene scene(static_cast<int>(state.range(0)), true);
  std::vector<double> fresh;
  int k = 0;
  for (auto _ : state) {
    for (int drag = 0; drag < 10; ++drag) {
      Clock::time_point last;
      for (int s = 0; s < 20; ++s) {
        last = Clock::now();
        scene.Step(k++);
        QCoreApplication::processEvents();
        while (Clock::now() - last < std::chrono::milliseconds(16)) {
          QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
      }
      scene.WaitForFreshOptimum();
      fresh.push_back(Ms(Clock::now() - last));
    }
  }
  state.counters["fresh_median_ms"] = Quantile(fresh, 0.5);
  state.counters["fresh_max_ms"] = Quantile(fresh, 1.0);
}
BENCHMARK(BM_LiveOptimumAfterDrag)
    ->ArgNames({"points"})
    ->Arg(100)
    ->Arg(250)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Where a solve's time goes over the same recorded drag, on the calling thread: the full trees
// (with the FST network that starts the search) and the concatenation, each step solved from
// scratch and, right after it so that both see the same load of the machine, from the solve of
// the step before (its tree and its generation's steps); medians and 95th percentiles, the
// median of the two solves' ratio, and the share of the construction steps taken over.
void BM_LiveOptimumSolveParts(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const int steps = points >= 1000 && !std::getenv("QUELVO_BENCH_LARGE") ? 10 : 100;
  CQuelvoDoc doc;
  GenerateSeededField(doc, points, 20270103u);
  std::vector<FPOINT> field(doc.m_pPoints.get(), doc.m_pPoints.get() + points);
  std::vector<double> fresh, reused, ratio, concat, reusedConcat;
  SmtOptions options;
  options.seconds = 60;
  PreviousSolve previous;
  double takenOver = 0.0;
  for (auto _ : state) {
    for (int k = 0; k < steps; ++k) {
      const FPOINT d = DragOffset(k);
      field[0].x = field[0].x + d.x;
      field[0].y = field[0].y + d.y;
      options.previous = nullptr;
      options.remember = nullptr;
      const SmtResult scratch = SolveOptimumHere(field, options);
      auto generation = std::make_shared<FstMemory>();
      options.previous = previous.points != 0 ? &previous : nullptr;
      options.remember = generation.get();
      const SmtResult result = SolveOptimumHere(field, options);
      previous = {points, result.tree, std::move(generation)};
      if (k == 0) continue;  // nothing to reuse yet
      fresh.push_back(1000.0 * scratch.fstSeconds);
      concat.push_back(1000.0 * scratch.concatSeconds);
      reused.push_back(1000.0 * result.fstSeconds);
      reusedConcat.push_back(1000.0 * result.concatSeconds);
      ratio.push_back(result.fstSeconds / scratch.fstSeconds);
      if (result.steps > 0)
        takenOver += static_cast<double>(result.stepsTakenOver) / static_cast<double>(result.steps);
    }
  }
  state.counters["fst_median_ms"] = Quantile(fresh, 0.5);
  state.counters["fst_p95_ms"] = Quantile(fresh, 0.95);
  state.counters["reused_fst_median_ms"] = Quantile(reused, 0.5);
  state.counters["reused_fst_p95_ms"] = Quantile(reused, 0.95);
  state.counters["reused_over_fresh"] = Quantile(ratio, 0.5);
  state.counters["concat_median_ms"] = Quantile(concat, 0.5);
  state.counters["reused_concat_median_ms"] = Quantile(reusedConcat, 0.5);
  state.counters["taken_over_share"] = takenOver / static_cast<double>(fresh.size());
}
BENCHMARK(BM_LiveOptimumSolveParts)
    ->ArgNames({"points"})
    ->Arg(100)
    ->Arg(250)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Steps back to back, as fast as the window takes them: the worst case for the solve that each
// step cancels and starts again on the worker.
void BM_LiveOptimumDragStep(benchmark::State& state) {
  if (!NeedsGui(state)) return;
  const bool layerOn = state.range(1) != 0;
  LiveScene scene(static_cast<int>(state.range(0)), false);
  scene.doc.SetOptimumFollows(layerOn);
  scene.view.m_bShowOptimalTree = layerOn;
  std::vector<double> step;
  int k = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    scene.Step(k++);
    QCoreApplication::processEvents();
    step.push_back(Ms(Clock::now() - t0));
  }
  state.counters["step_median_ms"] = Quantile(step, 0.5);
  state.counters["step_p95_ms"] = Quantile(step, 0.95);
}
BENCHMARK(BM_LiveOptimumDragStep)
    ->ArgNames({"points", "layer"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
