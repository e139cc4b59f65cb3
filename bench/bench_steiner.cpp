/*
 * Times Steiner A1, the random Steiner solve and the contour on seeded fields. Steiner A1 needs an
 * MST first, so its documents are solved once and kept by size, while the other two build their
 * own before the timed loop. Counters are read after the loop and describe the last solve.
 */
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "bench/BenchFields.h"
#include "framework/Dialog.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/QuelvoDoc.h"

namespace {

// Fields with their MST, solved once per size outside the timing.
CQuelvoDoc& FieldWithMst(int count) {
  // Static, because the library may call a benchmark function several times to settle its
  // iteration count. A size seen for the first time gets a null entry, which triggers the build;
  // later calls reuse the solved document.
  static std::map<int, std::unique_ptr<CQuelvoDoc>> fields;
  auto& doc = fields[count];
  if (!doc) {
    doc = std::make_unique<CQuelvoDoc>();
    GenerateSeededField(*doc, count, 20240601u);
    doc->OnSolveMst();
  }
  return *doc;
}

void BM_SteinerA1(benchmark::State& state) {
  CFakeServices fakes;
  CQuelvoDoc& doc = FieldWithMst(static_cast<int>(state.range(0)));
  doc.m_nMaxIterations = 100;
  doc.m_fApproxFactor = 0.8f;
  for (auto _ : state) {
    doc.RunSteinerA1();
    benchmark::DoNotOptimize(doc.m_fSteinerLength);
  }
  state.counters["iterations"] = doc.m_nIterations;
  state.counters["steiner_points"] = doc.m_nSteinerPoints;
  // An MST of 10 and a network of 9.7 give 3.
  state.counters["reduction_%"] = 100.0 * (1.0 - doc.m_fSteinerLength / doc.m_fMstLength);
}
BENCHMARK(BM_SteinerA1)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RandomSteiner200x50x20(benchmark::State& state) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  GenerateSeededField(doc, 200, 20240602u);
  fw::SetFixedSeed(7u);
  for (auto _ : state) {
    // Queued inside the loop so that each solve has its own dialog answer: 20 iterations of 50
    // candidates.
    fakes.dialogs.Push({IDOK, {{IDC_ITERATIONS, "20"}, {IDC_CANDIDATES, "50"}}});
    doc.OnSolveRandomSteiner();
    benchmark::DoNotOptimize(doc.m_fSteinerLength);
  }
  state.counters["kept"] = doc.m_nSteinerPoints;
}
BENCHMARK(BM_RandomSteiner200x50x20)->Unit(benchmark::kMillisecond);

void BM_Contour10000(benchmark::State& state) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  GenerateSeededField(doc, 10000, 20240603u);
  for (auto _ : state) {
    doc.OnSolveContour();
    benchmark::DoNotOptimize(doc.m_pContour.get());
  }
  state.counters["corners"] = doc.m_nContour;
}
BENCHMARK(BM_Contour10000)->Unit(benchmark::kMillisecond);

}  // namespace
