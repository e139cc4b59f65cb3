#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchFields.h"
#include "model/QuelvoDoc.h"
#include "steiner/exact/SteinerExact.h"
#include "steiner/exact/SteinerFst.h"
#include "tests/support/Points.h"

namespace {

std::vector<FPOINT> SeededField(int count, std::uint32_t seed) {
  CQuelvoDoc doc;
  GenerateSeededField(doc, count, seed);
  return std::vector<FPOINT>(doc.m_pPoints.get(), doc.m_pPoints.get() + doc.m_nPoints);
}

// One field per size, 1 x 1; the larger ones under a time limit, reported as far as they got.
// Arguments: points, seconds, 0 to solve the concatenation as one program instead of part by
// part, and the threads (0: every core).
void BM_SteinerExact(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<FPOINT> points = SeededField(count, 20261224u);
  SmtOptions options;
  options.seconds = static_cast<double>(state.range(1));
  options.decompose = state.range(2) != 0;
  options.threads = static_cast<int>(state.range(3));
  SmtResult result;
  for (auto _ : state) {
    result = SolveSteinerMinimalTree(points, options);
    benchmark::DoNotOptimize(result.tree.length);
  }
  state.counters["fst_s"] = result.fstSeconds;
  state.counters["concat_s"] = result.concatSeconds;
  state.counters["root_s"] = result.rootSeconds;
  state.counters["separation_s"] = result.separationSeconds;
  state.counters["search_s"] = result.searchSeconds;
  state.counters["parts"] = result.parts;
  state.counters["largest_part"] = result.largestPart;
  state.counters["fsts"] = result.tree.fsts;
  state.counters["rounds"] = result.rounds;
  state.counters["cuts"] = result.cuts;
  state.counters["nodes"] = result.nodes;
  state.counters["optimal"] = result.tree.optimal;
  state.counters["saving_%"] = 100.0 * (1.0 - result.tree.length / result.mstLength);
  state.counters["gap_%"] = 100.0 * (1.0 - result.tree.lowerBound / result.tree.length);
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_SteinerExact)
    ->Args({10, 0, 1, 0})
    ->Args({100, 0, 1, 0})
    ->Args({1000, 600, 1, 0})
    ->Args({1000, 600, 1, 1})
    ->Args({1000, 600, 0, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The full tree generation alone on the same fields, with how many equilateral points it built.
void BM_SteinerFstGeneration(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<DPOINT> points = DistinctPoints(SeededField(count, 20261224u));
  FstSet set;
  for (auto _ : state) {
    set = GenerateFsts(points, {});
    benchmark::DoNotOptimize(set.fsts.data());
  }
  state.counters["fsts"] = static_cast<double>(set.fsts.size());
  state.counters["equilateral_points"] = static_cast<double>(set.equilateralPoints);
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_SteinerFstGeneration)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The mean saving of the optimum over the spanning tree, over range(1) fields of each size.
void BM_SteinerExactMeanSaving(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int fields = static_cast<int>(state.range(1));
  double saving = 0.0;
  int optimal = 0;
  for (auto _ : state) {
    saving = 0.0;
    optimal = 0;
    for (int seed = 1; seed <= fields; ++seed) {
      const SmtResult result =
          SolveSteinerMinimalTree(SeededField(count, 7000u + static_cast<std::uint32_t>(seed)), {});
      saving += 100.0 * (1.0 - result.tree.length / result.mstLength) / fields;
      optimal += result.tree.optimal;
    }
  }
  state.counters["mean_saving_%"] = saving;
  state.counters["optimal"] = optimal;
}
BENCHMARK(BM_SteinerExactMeanSaving)
    ->Args({10, 20})
    ->Args({100, 20})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The large fields only with QUELVO_BENCH_LARGE set, as the large spanning tree's benchmarks.
const bool kLargeRegistered = [] {
  if (!std::getenv("QUELVO_BENCH_LARGE")) return false;
  for (int count : {5000, 10000, 32768})
    for (int threads : {0, 1})
      benchmark::RegisterBenchmark("BM_SteinerExact", BM_SteinerExact)
          ->Args({count, 3600, 1, threads})
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SteinerExactMeanSaving", BM_SteinerExactMeanSaving)
      ->Args({1000, 20})
      ->Args({10000, 5})
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  return true;
}();

}  // namespace
