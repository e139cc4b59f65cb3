// The spanning network: table method, certified fast path, pruned fallback and a plain
// Delaunay EMST for comparison.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <numeric>
#include <vector>

#include "app/framework/Services.h"
#include "app/framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"
#include "solvers/Delaunay.h"
#include "solvers/EdgeTable.h"
#include "solvers/FastMst.h"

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
  CFakeServices services;
  fw::SetFixedSeed(seed);
  CQuelvoDoc doc;
  doc.GeneratePoints(count);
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

void LoadPoints(CQuelvoDoc& doc, const std::vector<FPOINT>& points) {
  doc.m_nPoints = static_cast<int>(points.size());
  doc.m_pPoints = std::make_unique<FPOINT[]>(points.size());
  std::copy(points.begin(), points.end(), doc.m_pPoints.get());
}

// "Resolver MST" on a certified field, by the fast path or by the table method.
void SolveMstBench(benchmark::State& state, bool fullMethod) {
  const int n = static_cast<int>(state.range(0));
  CFakeServices services;
  CQuelvoDoc doc;
  LoadPoints(doc, Field(n, SeedWith(n, true)));
  SetForceFullMethod(fullMethod);
  double peak = 0.0;
  for (auto _ : state) {
    const std::int64_t start = StartHeapMeasure();
    doc.OnSolveMst();
    peak = std::max(peak, HeapPeakMegabytes(start));
    benchmark::DoNotOptimize(doc.m_fMstLength);
  }
  SetForceFullMethod(false);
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

// The peer: Delaunay edges, sorted by float squared length, then union-find.
float PlainDelaunayEmst(const std::vector<FPOINT>& p) {
  const int n = static_cast<int>(p.size());
  std::vector<std::pair<FPOINT, int>> sites(n);
  for (int i = 0; i < n; ++i) sites[i] = {p[i], i};
  const std::vector<std::pair<int, int>> edges = DelaunayEdges(sites);
  std::vector<std::pair<float, int>> order(edges.size());
  for (size_t k = 0; k < edges.size(); ++k) {
    order[k] = {static_cast<float>(SquaredDistance(p[edges[k].first], p[edges[k].second])),
                static_cast<int>(k)};
  }
  std::sort(order.begin(), order.end());
  std::vector<int> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&parent](int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  float total = 0.0f;
  for (auto [length, k] : order) {
    const int a = find(edges[k].first);
    const int b = find(edges[k].second);
    if (a == b) continue;
    parent[b] = a;
    total = static_cast<float>(total + std::sqrt(static_cast<double>(length)));
  }
  return total;
}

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

// "Resolver MST" on a field the fast path cannot certify: the attempt, then the pruned method.
void BM_MstPrunedFallback(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CFakeServices services;
  CQuelvoDoc doc;
  LoadPoints(doc, Field(n, SeedWith(n, false)));
  const CSpanningCounters before = SpanningCounters();
  double peak = 0.0;
  for (auto _ : state) {
    const std::int64_t start = StartHeapMeasure();
    doc.OnSolveMst();
    peak = std::max(peak, HeapPeakMegabytes(start));
  }
  state.counters["pruned"] = SpanningCounters().pruned - before.pruned;
  state.counters["full"] = SpanningCounters().full - before.full;
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_MstPrunedFallback)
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

}  // namespace
