// The spanning network: table method, certified fast path, replayed fallback and a plain
// Delaunay EMST for comparison.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "bench/BenchFields.h"
#include "bench/PeerEmst.h"
#include "framework/Dialog.h"
#include "framework/Services.h"
#include "framework/qt/HeadlessGui.h"
#include "framework/qt/QtDC.h"
#include "framework/testing/Fakes.h"
#include "geometry/Delaunay.h"
#include "model/Dialogs.h"
#include "model/QuelvoDoc.h"
#include "spanning/EdgeTable.h"
#include "spanning/FastMst.h"
#include "tests/support/Points.h"
#include "tests/support/document/DocumentPoints.h"
#include "view/QuelvoView.h"

// Heap accounting for the working-memory figures: bytes in use and the peak since a reset.
namespace {
std::atomic<std::int64_t> g_heapInUse{0};
std::atomic<std::int64_t> g_heapPeak{0};

void* CountedAlloc(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  const std::int64_t now = g_heapInUse += static_cast<std::int64_t>(malloc_usable_size(p));
  std::int64_t peak = g_heapPeak.load();
  while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
  }
  return p;
}
void CountedFree(void* p) {
  if (!p) return;
  g_heapInUse -= static_cast<std::int64_t>(malloc_usable_size(p));
  std::free(p);
}

// Starts a working-memory measurement; the result is the peak above the level at the start.
std::int64_t StartHeapMeasure() {
  const std::int64_t now = g_heapInUse.load();
  g_heapPeak = now;
  return now;
}
double HeapPeakMegabytes(std::int64_t start) {
  return static_cast<double>(g_heapPeak.load() - start) / (1024.0 * 1024.0);
}
}  // namespace

void* operator new(std::size_t size) {
  return CountedAlloc(size);
}
void* operator new[](std::size_t size) {
  return CountedAlloc(size);
}
void operator delete(void* p) noexcept {
  CountedFree(p);
}
void operator delete[](void* p) noexcept {
  CountedFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
  CountedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  CountedFree(p);
}

namespace {

// A uniform field of the generator's kind on the unit square.
std::vector<FPOINT> Field(int count, std::uint32_t seed) {
  CQuelvoDoc doc;
  GenerateSeededField(doc, count, seed);
  return std::vector<FPOINT>(doc.m_pPoints.get(), doc.m_pPoints.get() + count);
}

// The first seed from `from` on whose field the fast path gives the given verdict.
std::uint32_t SeedWith(int count, bool certified, std::uint32_t from = 1) {
  for (std::uint32_t seed = from;; ++seed) {
    CSpanningNetwork net;
    const std::vector<FPOINT> p = Field(count, seed);
    if ((CertifiedSpanningNetwork(p.data(), count, net) == ECertificate::kCertified) == certified) {
      return seed;
    }
  }
}

// "Resolver MST" on a certified field, by the fast path or by the table method.
void SolveMstBench(benchmark::State& state, bool fullMethod) {
  const int n = static_cast<int>(state.range(0));
  CFakeServices services;
  CQuelvoDoc doc;
  LoadPoints(doc, Field(n, SeedWith(n, true)));
  doc.m_spanningOptions.forceFull = fullMethod;
  double peak = 0.0;
  for (auto _ : state) {
    const std::int64_t start = StartHeapMeasure();
    doc.OnSolveMst();
    peak = std::max(peak, HeapPeakMegabytes(start));
    benchmark::DoNotOptimize(doc.m_fMstLength);
  }
  state.counters["peak_MB"] = peak;
}

void BM_MstFull(benchmark::State& state) {
  SolveMstBench(state, true);
}
BENCHMARK(BM_MstFull)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_MstFast(benchmark::State& state) {
  SolveMstBench(state, false);
}
BENCHMARK(BM_MstFast)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MstPeerDelaunay(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<FPOINT> p = Field(n, SeedWith(n, true));
  double peak = 0.0;
  for (auto _ : state) {
    const std::int64_t start = StartHeapMeasure();
    benchmark::DoNotOptimize(PlainDelaunayEmst(p));
    peak = std::max(peak, HeapPeakMegabytes(start));
  }
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_MstPeerDelaunay)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// "Resolver MST" on a field the fast path cannot certify: the attempt, then the replayed method.
void BM_MstReplayedFallback(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CFakeServices services;
  CQuelvoDoc doc;
  LoadPoints(doc, Field(n, SeedWith(n, false)));
  CSpanningCounters ways;
  doc.m_spanningOptions.counters = &ways;
  double peak = 0.0;
  for (auto _ : state) {
    const std::int64_t start = StartHeapMeasure();
    doc.OnSolveMst();
    peak = std::max(peak, HeapPeakMegabytes(start));
  }
  state.counters["replayed"] = ways.replayed;
  state.counters["full"] = ways.full;
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_MstReplayedFallback)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// How many of 100 generated fields the fast path cannot certify.
void BM_FallbackRate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  int fallbacks = 0;
  for (auto _ : state) {
    fallbacks = 0;
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
      CSpanningNetwork net;
      const std::vector<FPOINT> p = Field(n, 1000 + seed);
      if (CertifiedSpanningNetwork(p.data(), n, net) != ECertificate::kCertified) ++fallbacks;
    }
  }
  state.counters["fallbacks_of_100"] = fallbacks;
}
BENCHMARK(BM_FallbackRate)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A drag in move mode over a generated field with its MST and a Steiner A1 network, in an
// 800 x 600 view: one step is MovePoint (which re-solves both) and one repaint into an image.
struct DragScene {
  DragScene(int count, bool fullMethod) {
    doc.m_nMaxIterations = 20;
    LoadPoints(doc, Field(count, DragSeed(count)));
    doc.m_spanningOptions.forceFull = fullMethod;
    doc.m_spanningOptions.counters = &ways;
    doc.OnSolveMst();
    doc.RunSteinerA1();
    view.AttachWindow(&window);
    view.AttachDocument(&doc);
  }

  // A field that the fast path certifies with point 0 where it is and moved by kStep.
  static std::uint32_t DragSeed(int count) {
    for (std::uint32_t seed = 1;; ++seed) {
      std::vector<FPOINT> p = Field(count, seed);
      CSpanningNetwork net;
      if (CertifiedSpanningNetwork(p.data(), count, net) != ECertificate::kCertified) continue;
      p[0].x += kStep;
      if (CertifiedSpanningNetwork(p.data(), count, net) == ECertificate::kCertified) return seed;
    }
  }

  void Step() {
    doc.MovePoint(0, m_dx, 0.0f);
    m_dx = -m_dx;  // back and forth, so the field stays the same
    Repaint();
  }

  void Repaint() {
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    CQtDC dc(painter);
    view.OnDraw(&dc);
  }

  static constexpr float kStep = 0.002f;
  float m_dx = kStep;
  CSpanningCounters ways;
  CFakeServices services;
  CQuelvoDoc doc;
  CFakeViewWindow window{{0, 0, 800, 600}};
  CQuelvoView view;
  QImage image{800, 600, QImage::Format_RGB32};
};

void DragStepBench(benchmark::State& state, bool fullMethod) {
  std::string error;
  if (!EnsureGuiApplication(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  DragScene scene(static_cast<int>(state.range(0)), fullMethod);
  const CSpanningCounters before = scene.ways;
  for (auto _ : state) scene.Step();
  state.counters["fast"] = scene.ways.fast - before.fast;
  state.counters["steiner_points"] = scene.doc.m_nSteinerPoints;
}

void BM_DragStepFast(benchmark::State& state) {
  DragStepBench(state, false);
}
BENCHMARK(BM_DragStepFast)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same step taken apart: the MST re-solve, Steiner A1 and the repaint, each timed.
void BM_DragStepBreakdown(benchmark::State& state) {
  std::string error;
  if (!EnsureGuiApplication(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  DragScene scene(static_cast<int>(state.range(0)), false);
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  double mst = 0.0, a1 = 0.0, paint = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    scene.doc.m_pPoints[0].x += scene.m_dx;
    scene.m_dx = -scene.m_dx;
    scene.doc.OnSolveMst();
    const auto t1 = Clock::now();
    scene.doc.RunSteinerA1();
    const auto t2 = Clock::now();
    scene.Repaint();
    const auto t3 = Clock::now();
    mst += ms(t1 - t0);
    a1 += ms(t2 - t1);
    paint += ms(t3 - t2);
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["mst_ms"] = mst / steps;
  state.counters["a1_ms"] = a1 / steps;
  state.counters["repaint_ms"] = paint / steps;
}
BENCHMARK(BM_DragStepBreakdown)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_DragStepFull(benchmark::State& state) {
  DragStepBench(state, true);
}
BENCHMARK(BM_DragStepFull)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

// "Resolver Steiner aleatorio..." over 1000 points with 500 candidates and 20 iterations.
void RandomSearchBench(benchmark::State& state, bool fullMethod) {
  CFakeServices services;
  CQuelvoDoc doc;
  LoadPoints(doc, Field(1000, 3));
  fw::SetFixedSeed(11u);
  CSpanningCounters ways;
  doc.m_spanningOptions.forceFull = fullMethod;
  doc.m_spanningOptions.counters = &ways;
  double peak = 0.0;
  for (auto _ : state) {
    services.dialogs.Push({IDOK, {{IDC_ITERATIONS, "20"}, {IDC_CANDIDATES, "500"}}});
    const std::int64_t start = StartHeapMeasure();
    doc.OnSolveRandomSteiner();
    peak = std::max(peak, HeapPeakMegabytes(start));
    benchmark::DoNotOptimize(doc.m_fSteinerLength);
  }
  state.counters["kept"] = doc.m_nSteinerPoints;
  state.counters["fast_passes"] = ways.fast;
  state.counters["replayed_passes"] = ways.replayed;
  state.counters["peak_MB"] = peak;
}

void BM_RandomSearch1000x500x20Fast(benchmark::State& state) {
  RandomSearchBench(state, false);
}
BENCHMARK(BM_RandomSearch1000x500x20Fast)->Unit(benchmark::kMillisecond);

void BM_RandomSearch1000x500x20Full(benchmark::State& state) {
  RandomSearchBench(state, true);
}
BENCHMARK(BM_RandomSearch1000x500x20Full)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
