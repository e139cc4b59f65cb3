#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/BenchFields.h"
#include "framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"
#include "steiner/exact/SteinerExact.h"
#include "steiner/fst/FstNetwork.h"
#include "tests/support/ExhaustiveSteiner.h"

namespace {

// A uniform field with its MST; the seed is the one the Steiner A1 benchmark uses, so the
// savings compare field for field.
std::unique_ptr<CQuelvoDoc> FieldWithMst(int count, std::uint32_t seed = 20240601u) {
  auto doc = std::make_unique<CQuelvoDoc>();
  GenerateSeededField(*doc, count, seed);
  doc->OnSolveMst();
  return doc;
}

double SavingPercent(double mst, double network) {
  return 100.0 * (mst - network) / mst;
}

// Steiner A1 with the settings every comparison uses (limit 100, k 0.8): its length.
double SteinerA1Length(CQuelvoDoc& doc) {
  doc.m_nMaxIterations = 100;
  doc.m_fApproxFactor = 0.8f;
  doc.RunSteinerA1();
  return doc.m_fSteinerLength;
}

// How much longer `length` is than `reference`, in percent.
double AbovePercent(double length, double reference) {
  return 100.0 * (length / reference - 1.0);
}

// The FST network of a field: its time, and its saving over the MST next to A1's.
void BM_FstNetwork(benchmark::State& state) {
  CFakeServices fakes;
  const int n = static_cast<int>(state.range(0));
  auto doc = FieldWithMst(n);
  SteinerTree tree;
  for (auto _ : state) {
    BuildFstNetwork(doc->m_pPoints.get(), n, tree);
    benchmark::DoNotOptimize(tree.edges.data());
  }
  state.counters["fst_saving_%"] = SavingPercent(doc->m_fMstLength, tree.length);
  state.counters["steiner_points"] = static_cast<double>(tree.steinerPoints.size());
  if (n <= 10923) {
    state.counters["a1_saving_%"] = SavingPercent(doc->m_fMstLength, SteinerA1Length(*doc));
  }
}
BENCHMARK(BM_FstNetwork)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(32768)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The variants of the construction at 10000 points: candidate sizes, ranking, improvement.
void BM_FstVariant(benchmark::State& state) {
  CFakeServices fakes;
  const int n = 10000;
  auto doc = FieldWithMst(n);
  const FstOptions options{static_cast<int>(state.range(0)),
                           state.range(1) ? EFstRanking::kRatio : EFstRanking::kGain,
                           state.range(2) != 0};
  SteinerTree tree;
  for (auto _ : state) {
    BuildFstNetwork(doc->m_pPoints.get(), n, tree, options);
    benchmark::DoNotOptimize(tree.edges.data());
  }
  state.counters["fst_saving_%"] = SavingPercent(doc->m_fMstLength, tree.length);
}
BENCHMARK(BM_FstVariant)
    ->ArgNames({"terminals", "ratio", "improve"})
    ->Args({3, 1, 1})
    ->Args({4, 0, 0})
    ->Args({4, 1, 0})
    ->Args({4, 0, 1})
    ->Args({4, 1, 1})
    ->Args({5, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Mean saving over the MST on 20 fields, the FST network beside Steiner A1 (limit 100, k 0.8).
void BM_MeanSaving20Fields(benchmark::State& state) {
  CFakeServices fakes;
  const int n = static_cast<int>(state.range(0));
  double fst = 0.0, a1 = 0.0;
  for (auto _ : state) {
    fst = a1 = 0.0;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      auto doc = FieldWithMst(n, 5000u + seed);
      doc->OnSolveFstNetwork();
      fst += SavingPercent(doc->m_fMstLength, doc->m_pFstNetwork->length);
      a1 += SavingPercent(doc->m_fMstLength, SteinerA1Length(*doc));
    }
  }
  state.counters["fst_saving_%"] = fst / 20.0;
  state.counters["a1_saving_%"] = a1 / 20.0;
}
BENCHMARK(BM_MeanSaving20Fields)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Mean length above the exhaustive optimum on 20 fields of 8 points, the FST network beside
// Steiner A1 (limit 100, k 0.8); larger fields wait for the exact solver.
void BM_AboveOptimum20Fields8(benchmark::State& state) {
  CFakeServices fakes;
  double fst = 0.0, a1 = 0.0, worst = 0.0;
  for (auto _ : state) {
    fst = a1 = worst = 0.0;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      auto doc = FieldWithMst(8, 6000u + seed);
      const double optimum = ExhaustiveSteinerLength(
          std::vector<FPOINT>(doc->m_pPoints.get(), doc->m_pPoints.get() + 8));
      doc->OnSolveFstNetwork();
      const double above = AbovePercent(doc->m_pFstNetwork->length, optimum);
      fst += above;
      worst = std::max(worst, above);
      a1 += AbovePercent(SteinerA1Length(*doc), optimum);
    }
  }
  state.counters["fst_above_%"] = fst / 20.0;
  state.counters["fst_worst_above_%"] = worst;
  state.counters["a1_above_%"] = a1 / 20.0;
}
BENCHMARK(BM_AboveOptimum20Fields8)->Unit(benchmark::kMillisecond)->Iterations(1);

// Mean length above the exact optimum, the FST network beside Steiner A1 (limit 100, k 0.8),
// on the fields whose savings BM_MeanSaving20Fields gives. Arguments: points, fields, and the
// exact solve's time limit in seconds (0 for none). A solve the limit stops gives its best tree
// and its proven lower bound: the figures against the bound are then what the network is above
// the optimum at most, and gap_% is how far the bound is below the exact solver's tree. At 1000
// points an exact solve takes minutes, so 20 fields give bounds under a 60 s limit and the first
// 3 are solved under a 600 s one.
void BM_AboveExactOptimum(benchmark::State& state) {
  CFakeServices fakes;
  const int n = static_cast<int>(state.range(0));
  const int fields = static_cast<int>(state.range(1));
  SmtOptions limit;
  limit.seconds = static_cast<double>(state.range(2));
  double fst = 0.0, fstBound = 0.0, a1 = 0.0, a1Bound = 0.0, worst = 0.0, gap = 0.0, saving = 0.0;
  double exactSeconds = 0.0, longestSeconds = 0.0;
  int optimal = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    fst = fstBound = a1 = a1Bound = worst = gap = saving = exactSeconds = longestSeconds = 0.0;
    optimal = 0;
    for (std::uint32_t seed = 1; seed <= static_cast<std::uint32_t>(fields); ++seed) {
      auto doc = FieldWithMst(n, 5000u + seed);
      const std::vector<FPOINT> points(doc->m_pPoints.get(), doc->m_pPoints.get() + n);
      const auto start = Clock::now();
      const SmtResult exact = SolveSteinerMinimalTree(points, limit);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      exactSeconds += seconds;
      longestSeconds = std::max(longestSeconds, seconds);
      const double best = exact.tree.length, bound = exact.tree.lowerBound;
      optimal += exact.tree.optimal;
      gap += 100.0 * (1.0 - bound / best);
      saving += SavingPercent(doc->m_fMstLength, best);
      doc->OnSolveFstNetwork();
      const double network = doc->m_pFstNetwork->length;
      fst += AbovePercent(network, best);
      fstBound += AbovePercent(network, bound);
      worst = std::max(worst, AbovePercent(network, best));
      const double a1Length = SteinerA1Length(*doc);
      a1 += AbovePercent(a1Length, best);
      a1Bound += AbovePercent(a1Length, bound);
    }
  }
  state.counters["fst_above_%"] = fst / fields;
  state.counters["fst_worst_above_%"] = worst;
  state.counters["a1_above_%"] = a1 / fields;
  state.counters["fst_above_bound_%"] = fstBound / fields;
  state.counters["a1_above_bound_%"] = a1Bound / fields;
  state.counters["optimal"] = optimal;
  state.counters["gap_%"] = gap / fields;
  state.counters["exact_saving_%"] = saving / fields;
  state.counters["exact_mean_s"] = exactSeconds / fields;
  state.counters["exact_max_s"] = longestSeconds;
}
BENCHMARK(BM_AboveExactOptimum)
    ->ArgNames({"points", "fields", "limit_s"})
    ->Args({100, 20, 0})
    ->Args({1000, 20, 60})
    ->Args({1000, 3, 600})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// One step of a drag with the MST and the FST network present, as MovePoint takes it: the
// point moves, the MST and then the FST network are solved again, each timed. The window does
// not draw the FST network yet, so no repaint is timed.
void BM_FstDragStep(benchmark::State& state) {
  CFakeServices fakes;
  const int n = static_cast<int>(state.range(0));
  auto doc = FieldWithMst(n, 20240607u);
  doc->OnSolveFstNetwork();
  using Clock = std::chrono::steady_clock;
  double mst = 0.0, fst = 0.0;
  float dx = 0.002f;
  for (auto _ : state) {
    doc->BeginPointDrag();
    const auto t0 = Clock::now();
    doc->m_pPoints[0].x += dx;
    doc->OnSolveMst();
    const auto t1 = Clock::now();
    doc->OnSolveFstNetwork();
    const auto t2 = Clock::now();
    dx = -dx;  // back and forth, so the field stays the same
    mst += std::chrono::duration<double, std::milli>(t1 - t0).count();
    fst += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["mst_ms"] = mst / steps;
  state.counters["fst_ms"] = fst / steps;
}
BENCHMARK(BM_FstDragStep)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
