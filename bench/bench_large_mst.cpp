// The spanning network on large generated sets: the expected cost of "Resolver MST" over many
// fields (fallbacks included) against a plain Delaunay EMST on the same fields, the fallback
// rate, and the peak memory of a solve that falls back. Long: registered only when
// QUELVO_BENCH_LARGE is set, e.g. `QUELVO_BENCH_LARGE=1 make bench
// BENCH_ARGS=--benchmark_filter=Large`.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchFields.h"
#include "bench/PeerEmst.h"
#include "framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"
#include "spanning/FastMst.h"
#include "tests/support/Points.h"
#include "tests/support/document/DocumentPoints.h"

namespace {

std::vector<FPOINT> SizedField(int count, float side, std::uint32_t seed) {
  CQuelvoDoc doc;
  doc.m_fWidth = side;
  doc.m_fHeight = side;
  GenerateSeededField(doc, count, seed);
  return std::vector<FPOINT>(doc.m_pPoints.get(), doc.m_pPoints.get() + count);
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Fields of side 1 or 32767; args: point count, side, number of fields.
void BM_LargeMstExpectedCost(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const float side = static_cast<float>(state.range(1));
  const int fields = static_cast<int>(state.range(2));
  CFakeServices services;
  double solveMs = 0.0, peerMs = 0.0;
  int fallbacks = 0;
  CSpanningCounters ways;
  for (auto _ : state) {
    for (int f = 0; f < fields; ++f) {
      const std::vector<FPOINT> p = SizedField(n, side, 5000 + f);
      CQuelvoDoc doc;
      LoadPoints(doc, p);
      doc.m_spanningOptions.counters = &ways;
      const int fastBefore = ways.fast;
      const auto t0 = std::chrono::steady_clock::now();
      doc.OnSolveMst();
      const auto t1 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(PlainDelaunayEmst(p));
      const auto t2 = std::chrono::steady_clock::now();
      if (ways.fast == fastBefore) ++fallbacks;
      solveMs += Milliseconds(t1 - t0);
      peerMs += Milliseconds(t2 - t1);
    }
  }
  state.counters["mean_ms"] = solveMs / fields;
  state.counters["peer_mean_ms"] = peerMs / fields;
  state.counters["ratio"] = solveMs / peerMs;
  state.counters["fallbacks"] = fallbacks;
  state.counters["fields"] = fields;
}

// Why the fast path gave up, over the same fields as the expected cost: a counter per verdict.
void BM_LargeMstFallbackCauses(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const float side = static_cast<float>(state.range(1));
  const int fields = static_cast<int>(state.range(2));
  CFakeServices services;
  int verdicts[6] = {};
  for (auto _ : state) {
    for (int f = 0; f < fields; ++f) {
      const std::vector<FPOINT> p = SizedField(n, side, 5000 + f);
      CSpanningNetwork net;
      ++verdicts[static_cast<int>(CertifiedSpanningNetwork(p.data(), n, net))];
    }
  }
  const char* names[6] = {"certified",       "not_spanning", "equal_at_node",
                          "pair_not_longer", "work_cap",     "unsupported"};
  for (int v = 0; v < 6; ++v) state.counters[names[v]] = verdicts[v];
}

// How far off the fast path's tree is when its certificate fails: against the exact network (the
// replayed method), the same slots and total, the same edges in another slot order, or other
// edges. Counts per verdict of the certificate.
void BM_LargeMstFallbackTreeAgainstExact(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const float side = static_cast<float>(state.range(1));
  const int fields = static_cast<int>(state.range(2));
  CFakeServices services;
  std::map<std::string, int> counts;
  auto edges = [](const CSpanningNetwork& net) {
    std::set<std::pair<int, int>> out;
    for (size_t i = 0; i < net.degree.size(); ++i) {
      for (int s = 0; s < net.degree[i]; ++s) {
        const int j = net.adjacency[4 * i + s];
        out.insert({std::min<int>(i, j), std::max<int>(i, j)});
      }
    }
    return out;
  };
  for (auto _ : state) {
    for (int f = 0; f < fields; ++f) {
      const std::vector<FPOINT> p = SizedField(n, side, 5000 + f);
      CSpanningNetwork fast, exact;
      const ECertificate verdict = CertifiedSpanningNetwork(p.data(), n, fast);
      if (verdict == ECertificate::kCertified) continue;
      ReplayedSpanningNetwork(p.data(), n, CReplayOptions{}, exact);
      const char* what =
          verdict == ECertificate::kEqualAtNode ? "equal_at_node" : "pair_not_longer";
      const bool same =
          fast.adjacency == exact.adjacency &&
          std::bit_cast<std::uint32_t>(fast.total) == std::bit_cast<std::uint32_t>(exact.total);
      const char* how = same                          ? "_exact"
                        : edges(fast) == edges(exact) ? "_slot_order"
                                                      : "_other_edges";
      ++counts[std::string(what) + how];
    }
  }
  for (const auto& [name, count] : counts) state.counters[name] = count;
}

// The pages this process holds now, which a child starts with and counts in its high-water
// mark: the benchmarks run before leave some behind.
double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Side 1 or 32767: the first generated field that falls back. Side 0: the whole lattice of
// 256 x 128 integer points in rows (n is 32768), where the first partition steps leave long right
// parts; side -1: n points drawn on the integer lattice 0 to 180, repeats allowed; side -k for k
// from 2 to 8: n points shared out over k places, shuffled in the numbering.
std::vector<FPOINT> FallingBackSet(int n, int side) {
  if (side <= -2) {
    const FPOINT places[] = {{0.0f, 0.0f}, {1.0f, 0.0f},   {0.25f, 3.0f},  {-2.0f, 1.5f},
                             {5.0f, 5.0f}, {3.5f, -1.25f}, {-4.0f, -4.0f}, {7.0f, 2.0f}};
    std::vector<FPOINT> p;
    for (int i = 0; i < n; ++i) p.push_back(places[i * -side / n]);
    std::shuffle(p.begin(), p.end(), std::mt19937(5000));
    return p;
  }
  if (side == 0) {
    std::vector<FPOINT> p;
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 256; ++x) p.push_back({static_cast<float>(x), static_cast<float>(y)});
    }
    return p;
  }
  if (side < 0) return IntegerLattice(n, 181, 5000);
  for (std::uint32_t seed = 5000;; ++seed) {
    std::vector<FPOINT> p = SizedField(n, static_cast<float>(side), seed);
    CSpanningNetwork net;
    if (CertifiedSpanningNetwork(p.data(), n, net) != ECertificate::kCertified) return p;
  }
}

// The resident high-water mark of a child process that solves one set the fast path does not
// certify (the whole process: the pages it inherits, given as inherited_MB, count too).
void BM_LargeMstFallbackPeakMemory(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<FPOINT> p = FallingBackSet(n, static_cast<int>(state.range(1)));
  double peakMb = 0.0, ms = 0.0, inheritedMb = 0.0;
  for (auto _ : state) {
    inheritedMb = ResidentMegabytes();
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      CFakeServices services;
      CQuelvoDoc doc;
      LoadPoints(doc, p);
      doc.OnSolveMst();
      _exit(doc.m_pMstAdj ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    ms = Milliseconds(std::chrono::steady_clock::now() - t0);
    peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("solve failed");
  }
  state.counters["peak_rss_MB"] = peakMb;
  state.counters["inherited_MB"] = inheritedMb;
  state.counters["solve_ms"] = ms;
}

const bool kRegistered = [] {
  if (!std::getenv("QUELVO_BENCH_LARGE")) return false;
  const int fields =
      std::getenv("QUELVO_BENCH_FIELDS") ? std::atoi(std::getenv("QUELVO_BENCH_FIELDS")) : 100;
  for (int side : {1, 32767}) {
    for (int n : {10000, 20000, 32768}) {
      benchmark::RegisterBenchmark("BM_LargeMstExpectedCost", BM_LargeMstExpectedCost)
          ->Args({n, side, fields})
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
    }
    for (int n : {10000, 20000, 32768}) {
      benchmark::RegisterBenchmark("BM_LargeMstFallbackCauses", BM_LargeMstFallbackCauses)
          ->Args({n, side, fields})
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
    }
    benchmark::RegisterBenchmark("BM_LargeMstFallbackTreeAgainstExact",
                                 BM_LargeMstFallbackTreeAgainstExact)
        ->Args({10000, side, fields})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    for (int n : {10000, 32768}) {
      benchmark::RegisterBenchmark("BM_LargeMstFallbackPeakMemory", BM_LargeMstFallbackPeakMemory)
          ->Args({n, side})
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
    }
  }
  for (int kind : {0, -1, -2, -4, -8}) {
    benchmark::RegisterBenchmark("BM_LargeMstFallbackPeakMemory", BM_LargeMstFallbackPeakMemory)
        ->Args({32768, kind})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  return true;
}();

}  // namespace
