/*
 * Times saving a generated 10000-point field to a text table in the temporary directory and
 * reading it back into the same document.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"

namespace {

// Exports a generated field of 10000 points and imports the table back.
void BM_ExportImport10000(benchmark::State& state) {
  CFakeServices fake;
  fw::SetFixedSeed(4242u);
  CQuelvoDoc doc;
  doc.GeneratePoints(10000);
  const std::string path =
      (std::filesystem::temp_directory_path() / "quelvo_bench_points.txt").string();
  for (auto _ : state) {
    // A failed export short-circuits the import, and either failure ends the run with an error
    // instead of a time.
    if (!doc.ExportPointsTo(path) || !doc.ImportPointsFrom(path)) {
      state.SkipWithError("export or import failed");
      break;
    }
    benchmark::DoNotOptimize(doc.m_pPoints.get());
  }
  std::remove(path.c_str());
  // A point counts once per round trip, export and import together.
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ExportImport10000)->Unit(benchmark::kMillisecond);

}  // namespace
