#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "spanning/Slots.h"
#include "steiner/fst/FstNetwork.h"
#include "steiner/fst/SmallFullTree.h"
#include "tests/support/Draws.h"
#include "tests/support/ExhaustiveSteiner.h"
#include "tests/support/Points.h"
#include "tests/support/SteinerTreeChecks.h"

namespace {

const double kSqrt3 = std::sqrt(3.0);

std::vector<DPOINT> ToDouble(const std::vector<FPOINT>& points) {
  std::vector<DPOINT> out;
  for (FPOINT p : points) out.push_back({p.x, p.y});
  return out;
}

// The spanning tree of the points in double, by Prim over every pair.
double SpanningLength(const std::vector<FPOINT>& points) {
  const size_t n = points.size();
  if (n < 2) return 0.0;
  std::vector<double> reach(n, INFINITY);
  std::vector<bool> in(n, false);
  reach[0] = 0.0;
  double total = 0.0;
  for (size_t step = 0; step < n; ++step) {
    size_t next = n;
    for (size_t v = 0; v < n; ++v)
      if (!in[v] && (next == n || reach[v] < reach[next])) next = v;
    in[next] = true;
    total += reach[next];
    for (size_t v = 0; v < n; ++v)
      reach[v] = std::min(reach[v], std::hypot(double{points[v].x} - points[next].x,
                                               double{points[v].y} - points[next].y));
  }
  return total;
}

SteinerTree Solve(const std::vector<FPOINT>& points, const FstOptions& options = {}) {
  SteinerTree tree;
  EXPECT_EQ(BuildFstNetwork(points.data(), static_cast<int>(points.size()), tree, options),
            EFstStatus::kDone);
  return tree;
}

// A network that is a sound Steiner tree over the points and no longer than their MST.
void ExpectSound(const std::vector<FPOINT>& points, const SteinerTree& tree) {
  for (const std::string& fault : CheckSteinerTree(points, tree)) ADD_FAILURE() << fault;
  EXPECT_LE(tree.length, SpanningLength(points) * (1.0 + 1e-12));
}

TEST(SmallFullTree, TopologiesOfEachSize) {
  EXPECT_EQ(FullTopologies(3).size(), 1u);
  EXPECT_EQ(FullTopologies(4).size(), 3u);
  EXPECT_EQ(FullTopologies(5).size(), 15u);
  EXPECT_EQ(FullTopologies(6).size(), 105u);
}

struct FullCase {
  const char* name;
  std::vector<FPOINT> terminals;
  double length;     // 0: no full tree exists
  double tolerance;  // float corners put some cases a few 1e-8 off
};

TEST(SmallFullTree, ClassicalCases) {
  const float h = static_cast<float>(kSqrt3 / 2);
  const std::vector<FullCase> cases = {
      {"equilateral triangle", {{0, 0}, {1, 0}, {0.5f, h}}, kSqrt3, 1e-7},
      {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1.0 + kSqrt3, 1e-12},
      {"2x1 rectangle", {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 2.0 + kSqrt3, 1e-12},
      {"angle of 120 degrees", {{0, 0}, {2, 0}, {-1, static_cast<float>(kSqrt3)}}, 0.0, 0.0},
      {"angle over 120 degrees", {{0, 0}, {2, 0}, {-1, 0.5f}}, 0.0, 0.0},
      {"collinear", {{0, 0}, {1, 0}, {3, 0}}, 0.0, 0.0},
  };
  for (const FullCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fst = ShortestFullSteinerTree(ToDouble(c.terminals));
    if (c.length == 0.0) {
      EXPECT_FALSE(fst.has_value());
      continue;
    }
    ASSERT_TRUE(fst.has_value());
    EXPECT_NEAR(fst->length, c.length, c.tolerance);
    EXPECT_EQ(fst->steinerPoints.size(), c.terminals.size() - 2);
    const SteinerTree asTree{fst->steinerPoints, fst->edges, fst->length, 0};
    for (const std::string& fault : CheckSteinerTree(c.terminals, asTree)) ADD_FAILURE() << fault;
  }
}

TEST(SmallFullTree, SquareDiagonalPairingHasNoTree) {
  // Pairing opposite corners of the square: the two Steiner points would have to cross.
  const std::vector<DPOINT> square = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
  const FullTopology crossed{{{0, 1}, {4, 2}}};
  EXPECT_FALSE(BuildFullSteinerTree(square, crossed).has_value());
  const FullTopology sides{{{0, 2}, {4, 1}}};
  const auto fst = BuildFullSteinerTree(square, sides);
  ASSERT_TRUE(fst.has_value());
  EXPECT_NEAR(fst->length, 1.0 + kSqrt3, 1e-12);
}

struct NetworkCase {
  const char* name;
  std::vector<FPOINT> points;
  double length;
};

TEST(FstNetwork, ClassicalCasesAreOptimal) {
  const float h = static_cast<float>(kSqrt3 / 2);
  const std::vector<NetworkCase> cases = {
      {"equilateral triangle", {{0, 0}, {1, 0}, {0.5f, h}}, kSqrt3},
      {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1.0 + kSqrt3},
      {"2x1 rectangle", {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 2.0 + kSqrt3},
      {"angle over 120 degrees", {{0, 0}, {2, 0}, {-1, 0.5f}}, 2.0 + std::hypot(1.0, 0.5)},
      {"regular pentagon", RegularPolygon(5, false), 4.574329190218},
      {"regular hexagon", RegularPolygon(6, false), 5.0},
      {"hexagon with its centre", RegularPolygon(6, true), 3.0 * kSqrt3},
      {"collinear", {{0, 0}, {3, 0}, {1, 0}, {2.5f, 0}, {0.5f, 0}}, 3.0},
      {"collinear, slanted", {{0, 0}, {1, 2}, {2, 4}, {-1, -2}}, 3.0 * std::sqrt(5.0)},
  };
  for (const NetworkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SteinerTree tree = Solve(c.points);
    ExpectSound(c.points, tree);
    // Float corners put the polygons a few 1e-8 off their exact lengths.
    EXPECT_NEAR(tree.length, c.length, 1e-6 * c.length);
  }
}

TEST(FstNetwork, FewLocationsAndCopies) {
  const std::vector<std::vector<FPOINT>> sets = {
      {},
      {{0.5f, 0.5f}},
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
      {{0, 0}, {1, 0}},
      {{0, 0}, {1, 0}, {0, 0}, {1, 0}, {1, 0}},
      {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 1}, {0, 0}},
  };
  const std::vector<double> lengths = {0.0, 0.0, 0.0, 1.0, 1.0, 1.0 + kSqrt3};
  for (size_t i = 0; i < sets.size(); ++i) {
    SCOPED_TRACE(i);
    const SteinerTree tree = Solve(sets[i]);
    ExpectSound(sets[i], tree);
    EXPECT_NEAR(tree.length, lengths[i], 1e-12);
  }
}

TEST(FstNetwork, WithinOnePercentOfTheOptimumOnSmallSets) {
  CDraws draws(15u);
  double worst = 0.0;
  for (int n = 4; n <= 8; ++n) {
    for (int trial = 0; trial < (n < 8 ? 12 : 4); ++trial) {
      const std::vector<FPOINT> points = RandomPoints(draws, n);
      const SteinerTree tree = Solve(points);
      ExpectSound(points, tree);
      const double optimum = ExhaustiveSteinerLength(points);
      EXPECT_LE(tree.length, optimum * 1.01) << n << " points, trial " << trial;
      EXPECT_GE(tree.length, optimum * (1.0 - 1e-9)) << n << " points, trial " << trial;
      worst = std::max(worst, tree.length / optimum - 1.0);
    }
  }
  RecordProperty("worst_above_optimum_percent", std::to_string(100.0 * worst));
}

TEST(FstNetwork, EveryVariantGivesSoundTrees) {
  CDraws draws(16u);
  for (int maxTerminals : {3, 4, 5}) {
    for (EFstRanking ranking : {EFstRanking::kGain, EFstRanking::kRatio}) {
      for (bool improve : {false, true}) {
        const std::vector<FPOINT> points = RandomPoints(draws, 300);
        const SteinerTree tree = Solve(points, {maxTerminals, ranking, improve});
        SCOPED_TRACE(maxTerminals);
        ExpectSound(points, tree);
      }
    }
  }
}

TEST(FstNetwork, HugeTinyAndGriddedCoordinates) {
  CDraws draws(17u);
  const std::vector<FPOINT> unit = RandomPoints(draws, 200);
  for (float scale : {1e30f, 1e-30f, 1e-40f}) {
    std::vector<FPOINT> scaled;
    for (FPOINT p : unit) scaled.push_back({p.x * scale, p.y * scale});
    SCOPED_TRACE(scale);
    ExpectSound(scaled, Solve(scaled));
  }
  // Cocircular and collinear runs everywhere: a lattice with copies.
  std::vector<FPOINT> grid;
  for (int i = 0; i < 15; ++i)
    for (int j = 0; j < 15; ++j) grid.push_back({static_cast<float>(i), static_cast<float>(j)});
  grid.insert(grid.end(), grid.begin(), grid.begin() + 20);
  ExpectSound(grid, Solve(grid));
}

TEST(FstNetwork, LargerSetsAreSoundAndShorterThanTheMst) {
  CDraws draws(18u);
  for (int n : {50, 1000, 3000}) {
    const std::vector<FPOINT> points = RandomPoints(draws, n);
    const SteinerTree tree = Solve(points);
    SCOPED_TRACE(n);
    ExpectSound(points, tree);
    EXPECT_LT(tree.length, SpanningLength(points) * 0.985);
  }
}

TEST(FstNetwork, ALongLineIsItsSegment) {
  CDraws draws(21u);
  std::vector<FPOINT> line;
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 20000; ++i) {
    line.push_back({0.25f, draws.Unit()});
    lo = std::min(lo, line.back().y);
    hi = std::max(hi, line.back().y);
  }
  const SteinerTree tree = Solve(line);
  for (const std::string& fault : CheckSteinerTree(line, tree)) ADD_FAILURE() << fault;
  EXPECT_TRUE(tree.steinerPoints.empty());
  EXPECT_NEAR(tree.length, double{hi} - lo, 1e-9);
}

TEST(FstNetwork, RefusesTooManyPoints) {
  std::vector<FPOINT> points(kMaxNodes + 1, FPOINT{0.0f, 0.0f});
  SteinerTree tree;
  tree.length = 7.0;
  EXPECT_EQ(BuildFstNetwork(points.data(), static_cast<int>(points.size()), tree),
            EFstStatus::kTooManyPoints);
  EXPECT_EQ(tree.length, 7.0);
}

TEST(FstNetwork, CancelStopsAndLeavesTheTreeAlone) {
  CDraws draws(19u);
  const std::vector<FPOINT> points = RandomPoints(draws, 2000);
  std::atomic<bool> cancel{true};
  std::atomic<std::int64_t> progress{0};
  SteinerTree tree;
  tree.length = 7.0;
  EXPECT_EQ(BuildFstNetwork(points.data(), 2000, tree, {}, {&cancel, &progress}),
            EFstStatus::kCancelled);
  EXPECT_EQ(tree.length, 7.0);
  EXPECT_GT(progress.load(), 0);

  cancel = false;
  progress = 0;
  EXPECT_EQ(BuildFstNetwork(points.data(), 2000, tree, {}, {&cancel, &progress}),
            EFstStatus::kDone);
  EXPECT_GT(progress.load(), 2000);
}

}  // namespace
