#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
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
  // Copied out because the document, and its array with it, is gone on return.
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
  state.counters["pair_rows"] = result.pairRows;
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

// How soon a stop takes effect while the concatenation runs, on one field: the cancel flag set a
// while after the first bound is published, and a time limit that falls the same while after the
// concatenation began; the counters give the longest and the mean time from the stop to the
// return over the whiles tried. Arguments: points and threads (0: every core).
void BM_SteinerExactStop(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::vector<FPOINT> points = SeededField(static_cast<int>(state.range(0)), 20261224u);
  const double delays[] = {0.05, 0.3, 1.0, 3.0, 10.0};
  double cancelMax = 0.0, cancelSum = 0.0, limitMax = 0.0, limitSum = 0.0;
  int samples = 0, limits = 0;
  for (auto _ : state) {
    cancelMax = cancelSum = limitMax = limitSum = 0.0;
    samples = limits = 0;
    for (double delay : delays) {
      std::atomic<bool> cancel{false}, done{false};
      SmtProgress progress;
      SmtOptions options;
      options.threads = static_cast<int>(state.range(1));
      options.cancel = &cancel;
      options.progress = &progress;
      Clock::time_point cancelled = Clock::time_point::max();
      const Clock::time_point start = Clock::now();
      std::thread canceller([&] {
        while (progress.bound.load() == -std::numeric_limits<double>::infinity() && !done.load())
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const Clock::time_point at = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(delay));
        while (Clock::now() < at && !done.load())
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (done.load()) return;
        cancelled = Clock::now();
        cancel.store(true);
      });
      const SmtResult stopped = SolveSteinerMinimalTree(points, options);
      const Clock::time_point returned = Clock::now();
      done.store(true);
      canceller.join();
      if (!stopped.stopped) break;  // solved before the stop: the longer whiles would be too
      const double late = std::chrono::duration<double>(returned - cancelled).count();
      cancelMax = std::max(cancelMax, late);
      cancelSum += late;
      // The same while after the concatenation began, as a time limit.
      const double before =
          std::chrono::duration<double>(returned - start).count() - stopped.concatSeconds;
      SmtOptions limited;
      limited.threads = options.threads;
      limited.seconds = before + delay;
      const Clock::time_point again = Clock::now();
      const bool limitStopped = SolveSteinerMinimalTree(points, limited).stopped;
      const double over =
          std::chrono::duration<double>(Clock::now() - again).count() - limited.seconds;
      ++samples;
      if (!limitStopped) continue;
      limitMax = std::max(limitMax, over);
      limitSum += over;
      ++limits;
    }
  }
  state.counters["cancel_late_max_s"] = cancelMax;
  state.counters["stops"] = samples;
  state.counters["cancel_late_mean_s"] = cancelSum / std::max(samples, 1);
  state.counters["limit_late_max_s"] = limitMax;
  state.counters["limit_late_mean_s"] = limitSum / std::max(limits, 1);
}
BENCHMARK(BM_SteinerExactStop)->Args({1000, 0})->Iterations(1)->Unit(benchmark::kSecond);

// The large fields only with QUELVO_BENCH_LARGE set, as the large spanning tree's benchmarks.
const bool kLargeRegistered = [] {
  if (!std::getenv("QUELVO_BENCH_LARGE")) return false;
  for (int count : {5000, 10000, 32768})
    for (int threads : {0, 1})
      benchmark::RegisterBenchmark("BM_SteinerExact", BM_SteinerExact)
          ->Args({count, 3600, 1, threads})
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
  for (int count : {10000, 32768})
    for (int threads : {0, 1})
      benchmark::RegisterBenchmark("BM_SteinerExactStop", BM_SteinerExactStop)
          ->Args({count, threads})
          ->Iterations(1)
          ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("BM_SteinerExactMeanSaving", BM_SteinerExactMeanSaving)
      ->Args({1000, 20})
      ->Args({10000, 5})
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  return true;
}();

}  // namespace
