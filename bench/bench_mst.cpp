#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <memory>

#include "app/framework/Services.h"
#include "app/framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"

namespace {

// A uniform field of the generator's lattice on 1 x 1, from a fixed seed.
void FillUniform(CQuelvoDoc& doc, int count, std::uint32_t seed) {
  constexpr float kDrawScale = 32769.0f / 1073741824.0f;
  fw::SeedRandom(seed);
  doc.m_nPoints = count;
  doc.m_pPoints = std::make_unique<FPOINT[]>(count);
  for (int i = 0; i < count; ++i) {
    const int rx = fw::Random();
    doc.m_pPoints[i].x = static_cast<float>(static_cast<double>(rx) * doc.m_fWidth * kDrawScale);
    const int ry = fw::Random();
    doc.m_pPoints[i].y = static_cast<float>(static_cast<double>(ry) * doc.m_fHeight * kDrawScale);
  }
}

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
  FillUniform(doc, static_cast<int>(state.range(0)), 1);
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
