#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "steiner/exact/ConnectionBound.h"
#include "steiner/exact/FstStart.h"
#include "steiner/exact/SteinerExact.h"
#include "steiner/exact/SteinerFst.h"
#include "steiner/fst/FstNetwork.h"
#include "tests/support/Draws.h"
#include "tests/support/ExhaustiveSteiner.h"
#include "tests/support/Points.h"
#include "tests/support/SteinerTreeChecks.h"

namespace {

const float kH = static_cast<float>(std::sqrt(3.0) / 2.0);

OptimalSteinerTree SolveChecked(const std::vector<FPOINT>& points, double seconds = 0.0) {
  SmtOptions options;
  options.seconds = seconds;
  const SmtResult result = SolveSteinerMinimalTree(points, options);
  EXPECT_EQ(result.status, SmtStatus::kSolved);
  for (const std::string& fault : CheckSteinerTree(points, result.tree)) ADD_FAILURE() << fault;
  EXPECT_LE(result.tree.lowerBound, result.tree.length);
  return result.tree;
}

struct ClassicalCase {
  const char* name;
  std::vector<FPOINT> points;
  double length;      // in double over the float points
  int steinerPoints;  // -1: not checked
};

double Dist(FPOINT a, FPOINT b) {
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

TEST(SteinerExact, ClassicalCases) {
  const std::vector<FPOINT> obtuse{{0, 0}, {1, 0}, {-0.7f, 0.2f}};  // about 164 degrees at 0
  const std::vector<FPOINT> pentagon = RegularPolygon(5, false);
  const std::vector<ClassicalCase> cases = {
      {"EquilateralTriangle", {{0, 0}, {1, 0}, {0.5f, kH}}, 0.0, 1},
      {"UnitSquare", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1.0 + std::sqrt(3.0), 2},
      {"Rectangle2x1", {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 2.0 + std::sqrt(3.0), 2},
      {"Angle120OrMore", obtuse, Dist(obtuse[0], obtuse[1]) + Dist(obtuse[0], obtuse[2]), 0},
      {"RegularPentagon", pentagon, 4.574329190218, 3},
      {"RegularHexagon", RegularPolygon(6, false), 0.0,
       -1},  // ties with trees through Steiner points
      {"HexagonWithCentre", RegularPolygon(6, true), 0.0, -1},
      {"Collinear", {{3, 1}, {0, 1}, {2, 1}, {1, 1}, {5, 1}}, 5.0, 0},
  };
  for (const ClassicalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const OptimalSteinerTree tree = SolveChecked(c.points);
    const double expected = c.length != 0.0 ? c.length : ExhaustiveSteinerLength(c.points);
    EXPECT_NEAR(tree.length, expected, 1e-6 * expected);  // the float corners move the optimum
    EXPECT_NEAR(tree.length, ExhaustiveSteinerLength(c.points), 1e-9 * expected);
    EXPECT_TRUE(tree.optimal);
    EXPECT_EQ(tree.lowerBound, tree.length);
    if (c.steinerPoints >= 0) {
      EXPECT_EQ(static_cast<int>(tree.steinerPoints.size()), c.steinerPoints);
    }
  }
  // The closed forms the oracle stands for above.
  EXPECT_NEAR(
      ExhaustiveSteinerLength(std::vector<DPOINT>{{0, 0}, {1, 0}, {0.5, std::sqrt(3.0) / 2}}),
      std::sqrt(3.0), 1e-12);
  std::vector<DPOINT> hexagon;
  for (int i = 0; i < 6; ++i)
    hexagon.push_back({std::cos(std::numbers::pi * i / 3), std::sin(std::numbers::pi * i / 3)});
  EXPECT_NEAR(ExhaustiveSteinerLength(hexagon), 5.0, 1e-12);
  hexagon.push_back({0, 0});
  EXPECT_NEAR(ExhaustiveSteinerLength(hexagon), 3.0 * std::sqrt(3.0), 1e-12);
}

TEST(SteinerExact, FewAndCoincidentPoints) {
  EXPECT_EQ(SolveChecked({}).length, 0.0);
  EXPECT_EQ(SolveChecked({{0.5f, 0.5f}}).length, 0.0);
  const OptimalSteinerTree same = SolveChecked({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}});
  EXPECT_EQ(same.length, 0.0);
  EXPECT_EQ(same.edges.size(), 2u);
  EXPECT_DOUBLE_EQ(SolveChecked({{0, 0}, {3, 4}}).length, 5.0);
  // The square with copies of two corners: the copies hang on with zero length.
  const OptimalSteinerTree square = SolveChecked({{0, 0}, {1, 0}, {0, 0}, {1, 1}, {0, 1}, {1, 1}});
  EXPECT_NEAR(square.length, 1.0 + std::sqrt(3.0), 1e-9);
  EXPECT_EQ(square.steinerPoints.size(), 2u);
}

TEST(SteinerExact, RandomSetsEqualExhaustiveSearch) {
  CDraws draws(1414);
  for (int round = 0; round < 40; ++round) {
    const int n = 4 + round % 5;
    // Uniform, a thin band (nearly collinear), and a coarse lattice (ties and coincident points).
    const int kind = round % 3;
    std::vector<FPOINT> points;
    for (int i = 0; i < n; ++i) {
      float x = draws.Unit(), y = draws.Unit();
      if (kind == 1) y = 0.5f + 0.05f * (y - 0.5f);
      if (kind == 2) x = std::round(x * 4) / 4, y = std::round(y * 4) / 4;
      points.push_back({x, y});
    }
    SCOPED_TRACE("round " + std::to_string(round));
    const OptimalSteinerTree tree = SolveChecked(points);
    const double oracle = ExhaustiveSteinerLength(points);
    EXPECT_NEAR(tree.length, oracle, 1e-9 * std::max(oracle, 1e-12));
    EXPECT_TRUE(tree.optimal);
  }
}

// Sets where the pruning bounds are tight or nearly so: a subtree of two terminals is exactly as
// long as its two edges, a triangle near 120 degrees has its Steiner point near a corner, a point
// near the Steiner point sits on the edge of lunes, and ladders and the rhombus of two
// equilateral triangles tie full trees with their splits.
TEST(SteinerExact, SetsNearThePruningBoundsEqualExhaustiveSearch) {
  std::vector<std::pair<std::string, std::vector<FPOINT>>> sets;
  for (double degrees : {100.0, 115.0, 119.0, 119.9, 120.0, 120.1, 121.0, 125.0}) {
    const double a = degrees * std::numbers::pi / 180.0;
    const FPOINT apex{0.3f, 0.3f}, left{1.3f, 0.3f};
    const FPOINT right{static_cast<float>(0.3 + 0.7 * std::cos(a)),
                       static_cast<float>(0.3 + 0.7 * std::sin(a))};
    const std::string name = std::to_string(degrees);
    sets.push_back({"triangle " + name, {apex, left, right}});
    // A fourth point just off the apex, on the far side from the other two, and one on the
    // bisector beyond the apex.
    const float ux = static_cast<float>(std::cos(0.5 * a)),
                uy = static_cast<float>(std::sin(0.5 * a));
    sets.push_back(
        {"near apex " + name, {apex, left, right, {0.3f - 0.05f * ux, 0.3f - 0.05f * uy}}});
    sets.push_back({"bisector " + name, {apex, left, right, {0.3f - 0.6f * ux, 0.3f - 0.6f * uy}}});
  }
  for (float w : {0.55f, 0.6f, 0.7f, 1.0f}) {
    std::vector<FPOINT> ladder;
    for (int i = 0; i < 4; ++i) ladder.push_back({w * i, 0.0f}), ladder.push_back({w * i, 1.0f});
    sets.push_back({"ladder " + std::to_string(w), ladder});
  }
  sets.push_back({"rhombus", {{0, 0}, {1, 0}, {0.5f, kH}, {0.5f, -kH}}});
  sets.push_back({"rhombus and centre", {{0, 0}, {1, 0}, {0.5f, kH}, {0.5f, -kH}, {0.5f, 0}}});
  CDraws draws(2718);
  // Two tight triples and a point between them: subtrees whose spanning trees bend by less than
  // 120 degrees at a terminal, where the bound lays two edges as a Steiner tree.
  for (int round = 0; round < 8; ++round) {
    std::vector<FPOINT> clusters;
    for (float cx : {0.2f, 0.8f})
      for (int i = 0; i < 3; ++i)
        clusters.push_back(
            {cx + 0.15f * (draws.Unit() - 0.5f), 0.5f + 0.15f * (draws.Unit() - 0.5f)});
    clusters.push_back({0.5f, 0.5f + 0.3f * (draws.Unit() - 0.5f)});
    sets.push_back({"clusters " + std::to_string(round), clusters});
  }
  for (int round = 0; round < 6; ++round) {
    std::vector<FPOINT> hexagon = RegularPolygon(6, round % 2 == 0);
    for (FPOINT& p : hexagon)
      p.x += 0.01f * (draws.Unit() - 0.5f), p.y += 0.01f * (draws.Unit() - 0.5f);
    sets.push_back({"hexagon " + std::to_string(round), hexagon});
  }
  for (const auto& [name, points] : sets) {
    SCOPED_TRACE(name);
    const OptimalSteinerTree tree = SolveChecked(points);
    const double oracle = ExhaustiveSteinerLength(points);
    EXPECT_NEAR(tree.length, oracle, 1e-9 * oracle);
  }
}

// Two pairs of points a millionth apart: a Steiner point at one pair saves 1.3e-11 of a length
// near 1, far above the rounding of the lengths, which the search must not take as a tie.
TEST(SteinerExact, SavingAtANearDuplicatePairIsTaken) {
  const std::vector<FPOINT> points = {{0.126136601f, 0.3948524f},
                                      {0.126136839f, 0.394853234f},
                                      {0.788166761f, 0.882479072f},
                                      {0.591684699f, 0.508648992f},
                                      {0.591685534f, 0.508649528f}};
  const OptimalSteinerTree tree = SolveChecked(points);
  const double oracle = ExhaustiveSteinerLength(points);
  EXPECT_NEAR(tree.length, oracle, 1e-13 * oracle);
}

// The three-point Steiner tree the bounds lay in place of two edges, against the oracle: random
// triangles, and corners on either side of 120 degrees.
TEST(SteinerExact, SteinerLengthOfThreePointsEqualsExhaustiveSearch) {
  CDraws draws(3141);
  std::vector<std::vector<DPOINT>> triangles;
  for (int round = 0; round < 30; ++round)
    triangles.push_back(
        {{draws.Unit(), draws.Unit()}, {draws.Unit(), draws.Unit()}, {draws.Unit(), draws.Unit()}});
  for (double degrees : {119.0, 119.99, 120.01, 121.0}) {
    const double a = degrees * std::numbers::pi / 180.0;
    triangles.push_back({{0, 0}, {1, 0}, {0.6 * std::cos(a), 0.6 * std::sin(a)}});
  }
  for (const std::vector<DPOINT>& t : triangles) {
    const double oracle = ExhaustiveSteinerLength(t);
    EXPECT_NEAR(SteinerLength3(t[0], t[1], t[2]), oracle, 1e-12 * oracle);
    EXPECT_NEAR(SteinerLength3(t[2], t[0], t[1]), oracle, 1e-12 * oracle);
  }
}

TEST(SteinerExact, TimeLimitStopsALargeSet) {
  CDraws draws(77);
  std::vector<FPOINT> points;
  for (int i = 0; i < 3000; ++i) points.push_back({draws.Unit(), draws.Unit()});
  const auto start = std::chrono::steady_clock::now();
  const OptimalSteinerTree tree = SolveChecked(points, 0.5);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 30.0);  // bounded, so a hang fails here; the figure itself is benchmarked
  EXPECT_FALSE(tree.optimal);
  EXPECT_GT(tree.lowerBound, 0.0);
  EXPECT_LE(tree.lowerBound, tree.length);
}

// Three points: the full trees are through before the generation first reads the clock, so a
// limit already past stops the concatenation, which keeps its first solution (the FST network's
// tree, here the optimum) and a sound bound.
TEST(SteinerExact, TimeLimitStopsTheConcatenation) {
  const std::vector<FPOINT> points{{0, 0}, {1, 0}, {0.5f, 0.8f}};
  SmtOptions options;
  options.seconds = 1e-9;
  const SmtResult result = SolveSteinerMinimalTree(points, options);
  ASSERT_EQ(result.status, SmtStatus::kSolved);
  for (const std::string& fault : CheckSteinerTree(points, result.tree)) ADD_FAILURE() << fault;
  EXPECT_TRUE(result.stopped);
  EXPECT_GT(result.concatSeconds, 0.0);
  EXPECT_FALSE(result.tree.optimal);
  EXPECT_NEAR(result.tree.length, ExhaustiveSteinerLength(points), 1e-9);
  EXPECT_LT(result.tree.length, result.mstLength);
  EXPECT_GE(result.tree.lowerBound, 0.824 * result.mstLength);
  EXPECT_LE(result.tree.lowerBound, ExhaustiveSteinerLength(points));
}

// What a progress display reads while the search runs brackets the optimum at the end.
TEST(SteinerExact, ProgressHoldsTheBestTreeAndTheBound) {
  CDraws draws(31);
  std::vector<FPOINT> points;
  for (int i = 0; i < 40; ++i) points.push_back({draws.Unit(), draws.Unit()});
  SmtProgress progress;
  SmtOptions options;
  options.progress = &progress;
  const SmtResult result = SolveSteinerMinimalTree(points, options);
  ASSERT_EQ(result.status, SmtStatus::kSolved);
  ASSERT_TRUE(result.tree.optimal);
  EXPECT_GT(progress.fsts.load(), 0);
  EXPECT_LE(progress.best.load(), result.mstLength * (1 + 1e-12));
  EXPECT_GE(progress.best.load(), result.tree.length * (1 - 1e-12));
  EXPECT_GT(progress.bound.load(), 0.824 * result.mstLength);
  EXPECT_LE(progress.bound.load(), result.tree.length * (1 + 1e-12));
}

// The parts of the full trees' hypergraph solved apart give the optimum of the whole program.
void ExpectPartsGiveTheWholeOptimum(const std::vector<std::vector<FPOINT>>& fields) {
  for (const std::vector<FPOINT>& points : fields) {
    SCOPED_TRACE(std::to_string(points.size()) + " points");
    SmtOptions whole;
    whole.decompose = false;
    const SmtResult parted = SolveSteinerMinimalTree(points, {});
    const SmtResult single = SolveSteinerMinimalTree(points, whole);
    ASSERT_EQ(parted.status, SmtStatus::kSolved);
    ASSERT_EQ(single.status, SmtStatus::kSolved);
    for (const std::string& fault : CheckSteinerTree(points, parted.tree)) ADD_FAILURE() << fault;
    EXPECT_TRUE(parted.tree.optimal);
    EXPECT_TRUE(single.tree.optimal);
    EXPECT_NEAR(parted.tree.length, single.tree.length, 1e-12 * single.tree.length);
    EXPECT_EQ(parted.tree.lowerBound, parted.tree.length);
    EXPECT_GT(parted.parts, 1);
    EXPECT_EQ(single.parts, 1);
    EXPECT_LT(parted.largestPart, static_cast<int>(points.size()));
  }
}

std::vector<FPOINT> UniformField(int count, float width, float height, std::uint32_t seed) {
  CDraws draws(seed);
  std::vector<FPOINT> points(count);
  for (FPOINT& p : points) p = {draws.Unit() * width, draws.Unit() * height};
  return points;
}

TEST(SteinerExact, PartsGiveTheWholeOptimum) {
  std::vector<std::vector<FPOINT>> fields;
  for (int count : {50, 120, 400}) fields.push_back(UniformField(count, 1, 1, 900u + count));
  fields.push_back(UniformField(300, 4, 0.25f, 77u));  // a thin band
  ExpectPartsGiveTheWholeOptimum(fields);
}

TEST(SteinerExact, PartsGiveTheWholeOptimumOnLargeFieldsSlow) {
  ExpectPartsGiveTheWholeOptimum(
      {UniformField(1000, 1, 1, 20270103u), UniformField(2000, 1, 1, 20270104u)});
}

// The parts are solved side by side and joined in their order: 1, 2 and 5 threads give the same
// tree, bit for bit, and the same bound, proven or stopped by a limit.
TEST(SteinerExact, ThreadsGiveTheSameTree) {
  for (const std::vector<FPOINT>& points :
       {UniformField(400, 1, 1, 4242u), UniformField(300, 4, 0.25f, 4243u)}) {
    SCOPED_TRACE(std::to_string(points.size()) + " points");
    std::vector<SmtResult> results;
    for (int threads : {1, 2, 5}) {
      SmtOptions options;
      options.threads = threads;
      results.push_back(SolveSteinerMinimalTree(points, options));
    }
    const SmtResult& one = results[0];
    ASSERT_EQ(one.status, SmtStatus::kSolved);
    EXPECT_TRUE(one.tree.optimal);
    EXPECT_GT(one.parts, 1);
    for (const SmtResult& other : results) {
      ASSERT_EQ(other.status, SmtStatus::kSolved);
      EXPECT_EQ(other.tree.length, one.tree.length);
      EXPECT_EQ(other.tree.lowerBound, one.tree.lowerBound);
      EXPECT_EQ(other.tree.edges, one.tree.edges);
      ASSERT_EQ(other.tree.steinerPoints.size(), one.tree.steinerPoints.size());
      for (std::size_t i = 0; i < one.tree.steinerPoints.size(); ++i) {
        EXPECT_EQ(other.tree.steinerPoints[i].x, one.tree.steinerPoints[i].x);
        EXPECT_EQ(other.tree.steinerPoints[i].y, one.tree.steinerPoints[i].y);
      }
      EXPECT_EQ(other.rounds, one.rounds);
      EXPECT_EQ(other.cuts, one.cuts);
      EXPECT_EQ(other.nodes, one.nodes);
    }
  }
}

// A cancel from another thread while the parts are solved on several ends every one of them:
// the first solution stands with a sound bound.
TEST(SteinerExact, CancelStopsEveryPart) {
  const std::vector<FPOINT> points = UniformField(1500, 1, 1, 515u);
  for (int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::atomic<bool> cancel{false};
    SmtProgress progress;
    SmtOptions options;
    options.threads = threads;
    options.cancel = &cancel;
    options.progress = &progress;
    std::jthread canceller([&] {
      // Once the concatenation has begun (a bound is published), and a little later.
      while (progress.bound.load() == -std::numeric_limits<double>::infinity())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      cancel.store(true);
    });
    const auto start = std::chrono::steady_clock::now();
    const SmtResult result = SolveSteinerMinimalTree(points, options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    canceller.join();
    ASSERT_EQ(result.status, SmtStatus::kSolved);
    for (const std::string& fault : CheckSteinerTree(points, result.tree)) ADD_FAILURE() << fault;
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.tree.optimal);
    EXPECT_GE(result.tree.lowerBound, 0.824 * result.mstLength);
    EXPECT_LE(result.tree.lowerBound, result.tree.length);
    EXPECT_LT(seconds, 120.0);  // bounded, so a hang fails here
  }
}

TEST(SteinerExact, TooManyPointsAreRefused) {
  const std::vector<FPOINT> points(kMaxNodes + 1, FPOINT{0.25f, 0.5f});
  EXPECT_EQ(SolveSteinerMinimalTree(points, {}).status, SmtStatus::kTooManyPoints);
}

TEST(SteinerExact, CancelStopsTheSearch) {
  CDraws draws(5);
  std::vector<FPOINT> points;
  for (int i = 0; i < 2000; ++i) points.push_back({draws.Unit(), draws.Unit()});
  std::atomic<bool> cancel{true};
  SmtOptions options;
  options.cancel = &cancel;
  const SmtResult result = SolveSteinerMinimalTree(points, options);
  EXPECT_EQ(result.status, SmtStatus::kCancelled);
  EXPECT_TRUE(result.tree.edges.empty());
}

// Checks that `tree` joins the `n` terminals of `fsts` without a cycle and spans them.
void ExpectSpanningTree(const std::vector<FullSteinerTree>& fsts, int n,
                        const std::vector<int>& tree) {
  std::vector<int> parent(n);
  for (int t = 0; t < n; ++t) parent[t] = t;
  auto find = [&](int v) {
    while (parent[v] != v) v = parent[v];
    return v;
  };
  int pairs = 0;
  for (int f : tree)
    for (std::size_t i = 1; i < fsts[f].terminals.size(); ++i) {
      const int a = find(fsts[f].terminals[0]), b = find(fsts[f].terminals[i]);
      EXPECT_NE(a, b);
      parent[b] = a;
      ++pairs;
    }
  EXPECT_EQ(pairs, n - 1);
}

// The rounding of a relaxation: a spanning tree of full trees whatever x holds, and the tree
// itself when x is one.
TEST(SteinerExact, RoundingGivesASpanningTree) {
  CDraws draws(8);
  std::vector<FPOINT> points;
  for (int i = 0; i < 60; ++i) points.push_back({draws.Unit(), draws.Unit()});
  std::sort(points.begin(), points.end(),
            [](FPOINT a, FPOINT b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  std::vector<DPOINT> distinct;
  for (FPOINT p : points) distinct.push_back({p.x, p.y});
  const FstSet set = GenerateFsts(distinct, {});
  const int n = static_cast<int>(distinct.size());
  const int m = static_cast<int>(set.fsts.size());
  ASSERT_GT(m, n - 1);
  auto expectSpanning = [&](const std::vector<int>& tree) {
    ExpectSpanningTree(set.fsts, n, tree);
  };
  for (int round = 0; round < 5; ++round) {
    std::vector<double> x(m);
    for (double& v : x) v = draws.Int(3) == 0 ? draws.Unit() : 0.0;
    expectSpanning(RoundToTree(n, set.fsts, x));
  }
  // With no relaxation the trees go by length per pair joined; a whole tree in x is kept as it
  // is, the spanning tree's edges (the first n - 1 full trees) as well as that one.
  const std::vector<int> greedy = RoundToTree(n, set.fsts, std::vector<double>(m, 0.0));
  expectSpanning(greedy);
  std::vector<int> spanning(n - 1);
  for (int j = 0; j < n - 1; ++j) spanning[j] = j;
  for (const std::vector<int>& tree : {greedy, spanning}) {
    std::vector<double> one(m, 0.0);
    for (int f : tree) one[f] = 1.0;
    EXPECT_EQ(RoundToTree(n, set.fsts, one), tree);
  }
}

// The first solution of the search: a spanning tree of full trees (n - 1 pairs joined, no
// cycle) built from the FST network. Mostly every full component of the network is a generated
// full tree and the two lengths agree; a component that cannot be in an optimum is made up by
// spanning edges. A tree with no full components gives the spanning tree.
TEST(SteinerExact, FirstSolutionFromTheNetwork) {
  CDraws draws(31);
  int asNetwork = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<FPOINT> points;
    for (int i = 0; i < 40; ++i) points.push_back({draws.Unit(), draws.Unit()});
    std::vector<int> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      return points[a].x != points[b].x ? points[a].x < points[b].x : points[a].y < points[b].y;
    });
    std::vector<int> terminalOf(points.size());
    std::vector<DPOINT> distinct;
    for (int i : order) {
      terminalOf[i] = static_cast<int>(distinct.size());
      distinct.push_back({points[i].x, points[i].y});
    }
    const FstSet set = GenerateFsts(distinct, {});
    SteinerTree network;
    ASSERT_EQ(BuildFstNetwork(points.data(), static_cast<int>(points.size()), network),
              EFstStatus::kDone);
    const int d = static_cast<int>(distinct.size());
    const std::vector<int> start = StartFromTree(network, terminalOf, d, set.fsts);
    ExpectSpanningTree(set.fsts, d, start);
    double length = 0.0;
    for (int f : start) length += set.fsts[f].length;
    if (std::abs(length - network.length) < 1e-9) ++asNetwork;
    EXPECT_LT(length, set.mstLength);
    std::vector<int> spanning(d - 1);
    for (int j = 0; j < d - 1; ++j) spanning[j] = j;
    EXPECT_EQ(StartFromTree(SteinerTree{}, terminalOf, d, set.fsts), spanning);
  }
  EXPECT_GE(asNetwork, 4);
}

}  // namespace
