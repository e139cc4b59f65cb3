// The exact optimum on structured sets beside uniform sets of the same size: integer lattices
// (whole, and with 10, 20 or 30 percent of the points left out), ladders, a thin band and tight
// clusters far apart, on one thread and on every core. Long: registered only when
// QUELVO_BENCH_LARGE is set, e.g. `QUELVO_BENCH_LARGE=1 make bench
// BENCH_ARGS=--benchmark_filter=Structured`.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchFields.h"
#include "steiner/exact/SteinerExact.h"
#include "steiner/exact/SteinerFst.h"
#include "tests/support/Points.h"

namespace {

// Starts the peak resident memory (PeakMegabytes) afresh for a case, once the memory the earlier
// cases freed is back with the system.
void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

enum Family { kLattice, kHoledLattice, kLadder, kBand, kClusters, kUniform };

// a and b: the lattice's sides (a holed lattice: its side and the percentage left out), the
// ladder's length, the band's or the uniform set's points, the clusters and their points each.
std::vector<FPOINT> Points(Family family, int a, int b) {
  std::mt19937 draws(20270103u);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<FPOINT> points;
  switch (family) {
    case kLattice:
    case kHoledLattice:
      for (int i = 0; i < a; ++i)
        for (int j = 0; j < (family == kHoledLattice ? a : b); ++j)
          points.push_back({static_cast<float>(i), static_cast<float>(j)});
      if (family == kHoledLattice) {
        std::shuffle(points.begin(), points.end(), draws);
        points.resize(points.size() - points.size() * static_cast<std::size_t>(b) / 100);
      }
      break;
    case kLadder:
      for (int i = 0; i < a; ++i)
        points.push_back({static_cast<float>(i), 0}), points.push_back({static_cast<float>(i), 1});
      break;
    case kBand:
      for (int i = 0; i < a; ++i) points.push_back({100.0f * unit(draws), 0.1f * unit(draws)});
      break;
    case kClusters:
      for (int c = 0; c < a; ++c) {
        const float cx = 1000.0f * unit(draws), cy = 1000.0f * unit(draws);
        for (int i = 0; i < b; ++i) points.push_back({cx + unit(draws), cy + unit(draws)});
      }
      break;
    case kUniform:
      for (int i = 0; i < a; ++i) points.push_back({unit(draws), unit(draws)});
      break;
  }
  return points;
}

// Args: family, a, b, threads (0: every core); within 120 s.
void BM_SteinerStructured(benchmark::State& state) {
  const std::vector<FPOINT> points =
      Points(static_cast<Family>(state.range(0)), static_cast<int>(state.range(1)),
             static_cast<int>(state.range(2)));
  SmtOptions options;
  options.seconds = 120.0;
  options.threads = static_cast<int>(state.range(3));
  SmtResult result;
  double peak = 0.0;
  for (auto _ : state) {
    ResetPeak();
    result = SolveSteinerMinimalTree(points, options);
    peak = PeakMegabytes();
    benchmark::DoNotOptimize(result.tree.length);
  }
  state.counters["points"] = static_cast<double>(points.size());
  state.counters["fst_s"] = result.fstSeconds;
  state.counters["concat_s"] = result.concatSeconds;
  state.counters["fsts"] = result.tree.fsts;
  state.counters["optimal"] = result.tree.optimal;
  state.counters["size_limit"] = result.tree.sizeLimit;
  state.counters["gap_%"] = 100.0 * (1.0 - result.tree.lowerBound / result.tree.length);
  state.counters["peak_MB"] = peak;
  // The generation alone again, for its equilateral points.
  const std::vector<DPOINT> distinct = DistinctPoints(points);
  FstLimits limits;
  limits.threads = options.threads;
  limits.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  state.counters["equilateral_points"] =
      static_cast<double>(GenerateFsts(distinct, limits).equilateralPoints);
}

const bool kRegistered = [] {
  if (!std::getenv("QUELVO_BENCH_LARGE")) return false;
  const std::vector<std::vector<std::int64_t>> cases = {
      {kLattice, 5, 5},       {kLattice, 6, 6},       {kLattice, 7, 7},       {kLattice, 8, 8},
      {kHoledLattice, 8, 10}, {kHoledLattice, 8, 20}, {kHoledLattice, 8, 30}, {kUniform, 25, 0},
      {kUniform, 36, 0},      {kUniform, 49, 0},      {kUniform, 64, 0},      {kLadder, 20, 0},
      {kLadder, 30, 0},       {kLadder, 50, 0},       {kLadder, 100, 0},      {kBand, 200, 0},
      {kUniform, 40, 0},      {kUniform, 100, 0},     {kUniform, 200, 0},     {kClusters, 2, 250},
      {kClusters, 4, 100},    {kClusters, 10, 50},    {kUniform, 400, 0},     {kUniform, 500, 0},
      {kClusters, 2, 500},    {kClusters, 4, 250},    {kUniform, 1000, 0}};
  for (const std::vector<std::int64_t>& c : cases)
    for (int threads : {1, 0})
      benchmark::RegisterBenchmark("BM_SteinerStructured", BM_SteinerStructured)
          ->Args({c[0], c[1], c[2], threads})
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
  return true;
}();

}  // namespace
