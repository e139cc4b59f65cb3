#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <memory>

#include "bench/BenchFields.h"
#include "framework/Services.h"
#include "framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"

namespace {

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// "Resolver MST" over n uniformly random points as the user gets it: the certified fast path
// when it applies (bench_fast_mst.cpp times the all-pairs method on its own).
void BM_SolveMst(benchmark::State& state) {
  CFakeServices services;
  CQuelvoDoc doc;
  GenerateSeededField(doc, static_cast<int>(state.range(0)), 1);
  for (auto _ : state) {
    doc.OnSolveMst();
    benchmark::DoNotOptimize(doc.m_fMstLength);
  }
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_SolveMst)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
