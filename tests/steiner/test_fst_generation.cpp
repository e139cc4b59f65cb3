#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "steiner/exact/SteinerExact.h"
#include "steiner/exact/SteinerFst.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/Draws.h"
#include "tests/support/ExhaustiveSteiner.h"
#include "tests/support/FstOptimum.h"
#include "tests/support/Points.h"
#include "tests/support/SteinerTreeChecks.h"

namespace {

const double kSqrt3 = std::sqrt(3.0);

// The structured sets people draw: a columns x rows integer lattice (a ladder when one side is
// 2), with the points `skip` picks left out.
std::vector<FPOINT> Lattice(int columns, int rows, const std::vector<int>& skip = {}) {
  std::vector<FPOINT> points;
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j)
      if (std::find(skip.begin(), skip.end(), i * rows + j) == skip.end())
        points.push_back({static_cast<float>(i), static_cast<float>(j)});
  return points;
}

std::vector<FPOINT> Shifted(std::vector<FPOINT> points, float dx, float dy) {
  for (FPOINT& p : points) p = {p.x + dx, p.y + dy};
  return points;
}

std::vector<FPOINT> Clusters(int clusters, int each, std::uint32_t seed) {
  return TightClusters(clusters, each, seed);
}

// `count` points in a band of width 1e-3 and length 1.
std::vector<FPOINT> Band(int count, std::uint32_t seed) {
  CDraws draws(seed);
  std::vector<FPOINT> points;
  for (int i = 0; i < count; ++i) points.push_back({draws.Unit(), 1e-3f * draws.Unit()});
  return points;
}

SmtResult Solve(const std::vector<FPOINT>& points, int threads, double seconds = 0.0) {
  SmtOptions options;
  options.threads = threads;
  options.seconds = seconds;
  const SmtResult result = SolveSteinerMinimalTree(points, options);
  EXPECT_EQ(result.status, SmtStatus::kSolved);
  for (const std::string& fault : CheckSteinerTree(points, result.tree)) ADD_FAILURE() << fault;
  EXPECT_LE(result.tree.lowerBound, result.tree.length);
  return result;
}

int ThreadsOfThisProcess() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

// Small structured sets against the exhaustive search: ladders and lattices with points left
// out (many full trees of equal length), tight clusters far apart, and a thin band.
TEST(FstGeneration, StructuredSetsEqualExhaustiveSearch) {
  const std::vector<std::pair<std::string, std::vector<FPOINT>>> sets = {
      {"ladder 2x3", Lattice(2, 3)},
      {"ladder 2x4", Lattice(2, 4)},
      {"lattice 3x3 less a corner", Lattice(3, 3, {0})},
      {"lattice 3x3 less the centre", Lattice(3, 3, {4})},
      {"lattice 3x3 less two", Lattice(3, 3, {2, 7})},
      {"lattice 4x2 less one", Lattice(4, 2, {5})},
      {"lattice 3x3 less one, shifted", Shifted(Lattice(3, 3, {1}), 517.5f, -93.0f)},
      {"a point far beside a cluster",
       {{0.7f, 0.2f}, {1.3f, 0.9f}, {0.1f, 1.1f}, {1.9f, 0.4f}, {1.0f, 1.7f}, {4096.1f, 0.3f}}},
      {"two clusters of four", Clusters(2, 4, 8)},
      {"three clusters", Clusters(3, 2, 9)},
      {"thin band", Band(8, 10)},
  };
  std::vector<std::pair<std::string, std::vector<FPOINT>>> drawn = sets;
  CDraws draws(2027);
  for (int round = 0; round < 12; ++round) {
    std::vector<int> skip;
    for (int s = 0; s < 1 + round % 3; ++s) skip.push_back(draws.Int(9));
    drawn.push_back({"lattice 3x3 less some, round " + std::to_string(round), Lattice(3, 3, skip)});
    drawn.push_back({"clusters, round " + std::to_string(round),
                     Clusters(2 + round % 2, round % 2 ? 2 : 4, 100 + round)});
  }
  for (const auto& [name, points] : drawn) {
    SCOPED_TRACE(name);
    const double oracle = ExhaustiveSteinerLength(points);
    const SmtResult result = Solve(points, 2);
    EXPECT_TRUE(result.tree.optimal);
    EXPECT_NEAR(result.tree.length, oracle, 1e-9 * oracle);
  }
}

// The lattice optima in closed form: 2 x 2 is 1 + sqrt 3, 3 x 3 is 4 + 2 sqrt 3 and 4 x 4 is
// 5 + 5 sqrt 3 (Chung, Gardner and Graham's checkerboard trees); the 5 x 5 lattice and the
// ladders, 10 + 7 sqrt 3, 6 + 4 sqrt 3, 11 + 6 sqrt 3 and 19 + 10 sqrt 3, were computed apart
// with earlier pruning, without the folding of equal steps (the first three also keeping every
// full tree of equal length). Each is solved well within a minute.
TEST(FstGeneration, LatticeOptimaInBoundedTime) {
  struct Case {
    int columns, rows;
    double length;
  };
  const std::vector<Case> cases = {{2, 2, 1 + kSqrt3},       {3, 3, 4 + 2 * kSqrt3},
                                   {4, 4, 5 + 5 * kSqrt3},   {5, 5, 10 + 7 * kSqrt3},
                                   {3, 5, 6 + 4 * kSqrt3},   {2, 12, 11 + 6 * kSqrt3},
                                   {2, 20, 19 + 10 * kSqrt3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    const SmtResult result = Solve(Lattice(c.columns, c.rows), 0, 120.0);
    EXPECT_TRUE(result.tree.optimal);
    EXPECT_NEAR(result.tree.length, c.length, 1e-9 * c.length);
  }
}

// Ladders with a point or two left out, beyond the exhaustive search: many steps share their
// terminals, equilateral point and circle, and the optimum needs the one of them whose subtree
// walks through. The lengths were computed apart by the generation before such steps were
// folded.
TEST(FstGeneration, LaddersWithGapsEqualAnEarlierComputation) {
  struct Case {
    int rows;
    std::vector<int> skip;
    double length;
  };
  const std::vector<Case> cases = {{6, {0}, 9.343514873388},
                                   {6, {6}, 9.343514873388},
                                   {7, {1}, 11.275366525966},
                                   {7, {5}, 11.275366525966},
                                   {7, {7, 1}, 10.757728435761}};
  for (const Case& c : cases) {
    SCOPED_TRACE("2x" + std::to_string(c.rows) + " less " + std::to_string(c.skip.front()));
    const SmtResult result = Solve(Lattice(2, c.rows, c.skip), 2);
    EXPECT_TRUE(result.tree.optimal);
    EXPECT_NEAR(result.tree.length, c.length, 1e-9 * c.length);
  }
}

// The full trees are the same, bit for bit and in the same order, on one thread and on several.
TEST(FstGeneration, SameFullTreesOnAnyNumberOfThreads) {
  CDraws draws(2718);
  std::vector<FPOINT> uniform;
  for (int i = 0; i < 200; ++i) uniform.push_back({draws.Unit(), draws.Unit()});
  for (const std::vector<FPOINT>& points :
       {uniform, Lattice(3, 5), Lattice(2, 7), Clusters(3, 10, 11), Band(60, 12)}) {
    const std::vector<DPOINT> distinct = DistinctPoints(points);
    FstLimits one;
    one.threads = 1;
    const FstSet a = GenerateFsts(distinct, one);
    for (int threads : {2, 5}) {
      FstLimits many;
      many.threads = threads;
      const FstSet b = GenerateFsts(distinct, many);
      ASSERT_EQ(a.status, FstStatus::kComplete);
      ASSERT_EQ(b.status, FstStatus::kComplete);
      ExpectSameFsts(a, b);
    }
    EXPECT_EQ(Solve(points, 1).tree.length, Solve(points, 3).tree.length);
  }
}

// Of the full trees over one terminal set only one is kept: the shortest (mirror images of a
// lattice's trees tie).
TEST(FstGeneration, OneFullTreePerTerminalSet) {
  const FstSet set = GenerateFsts(DistinctPoints(Lattice(4, 4)), {});
  ASSERT_EQ(set.status, FstStatus::kComplete);
  std::vector<std::vector<int>> seen;
  for (const FullSteinerTree& tree : set.fsts) seen.push_back(tree.terminals);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

// Reaching the size limit stops the search as the clock does: the best tree (here the FST
// network's), a sound bound, not marked optimal, and the size limit named as the cause; the
// lists never held more than the limit allows.
TEST(FstGeneration, SizeLimitStopsTheSearchAndKeepsTheTree) {
  const std::vector<FPOINT> points = Lattice(6, 6);
  FstLimits limits;
  limits.maxBytes = std::size_t{4} << 20;
  limits.threads = 3;
  const FstSet set = GenerateFsts(DistinctPoints(points), limits);
  EXPECT_EQ(set.status, FstStatus::kSizeLimit);
  EXPECT_LE(set.peakBytes, limits.maxBytes);

  SmtOptions options;
  options.generationBytes = limits.maxBytes;
  const SmtResult result = SolveSteinerMinimalTree(points, options);
  ASSERT_EQ(result.status, SmtStatus::kSolved);
  for (const std::string& fault : CheckSteinerTree(points, result.tree)) ADD_FAILURE() << fault;
  EXPECT_TRUE(result.stopped);
  EXPECT_TRUE(result.tree.sizeLimit);
  EXPECT_FALSE(result.tree.optimal);
  EXPECT_LT(result.tree.length, result.mstLength);
  EXPECT_GE(result.tree.lowerBound, 0.824 * result.mstLength);
  EXPECT_LE(result.tree.lowerBound, result.tree.length);
}

// The limit counts what the generation really holds: with the address space capped a little
// above it, a ladder that needs far more stops at the limit and never fails an allocation.
[[noreturn]] void GenerateWithinTheCap() {
  const std::vector<DPOINT> points = DistinctPoints(Lattice(2, 40));
  FstLimits limits;
  limits.maxBytes = std::size_t{96} << 20;
  limits.threads = 1;  // each further thread reserves an arena of address space
  if (!CapAddressSpace(static_cast<long>(limits.maxBytes) + (64l << 20))) std::_Exit(3);
  try {
    const FstSet set = GenerateFsts(points, limits);
    std::_Exit(set.status == FstStatus::kSizeLimit ? 0 : 1);
  } catch (const std::bad_alloc&) {
    std::_Exit(2);
  }
}

TEST(FstGenerationDeathTest, SizeLimitHoldsUnderAnAddressSpaceCap) {
  ExpectCleanExitInChild(GenerateWithinTheCap);
}

// A cancel while several threads generate ends them all: the generation says it was stopped
// and no thread of it is left.
TEST(FstGeneration, CancelEndsEveryThread) {
  const std::vector<DPOINT> points = DistinctPoints(Lattice(2, 60));
  const int before = ThreadsOfThisProcess();
  std::atomic<bool> cancel{false};
  FstLimits limits;
  limits.cancel = &cancel;
  limits.threads = 4;
  std::jthread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel.store(true);
  });
  const FstSet set = GenerateFsts(points, limits);
  canceller.join();
  EXPECT_EQ(set.status, FstStatus::kStopped);
  EXPECT_EQ(ThreadsOfThisProcess(), before);
}

}  // namespace
