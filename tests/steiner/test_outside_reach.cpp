#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "steiner/exact/BottleneckDistance.h"
#include "steiner/exact/OutsideReach.h"
#include "steiner/exact/SteinerExact.h"
#include "steiner/exact/SteinerFst.h"
#include "tests/support/Draws.h"
#include "tests/support/ExhaustiveSteiner.h"
#include "tests/support/FstOptimum.h"
#include "tests/support/Points.h"
#include "tests/support/SteinerTreeChecks.h"

namespace {

struct Reach {
  explicit Reach(std::vector<DPOINT> at)
      : points(std::move(at)), bottleneck(points, [] { return false; }), reach(points, bottleneck) {
    grid.Build(points, reach.Groups());
  }
  bool MayHold(const std::vector<int>& set, DPOINT middle) const {
    return reach.MayHold(set, middle, 0.01, grid);
  }
  std::vector<DPOINT> points;
  BottleneckDistance bottleneck;
  OutsideReach reach;
  TerminalGrid grid;
};

// Only spanning trees whose longest edges stand far above the rest make groups.
TEST(OutsideReach, GroupsOnlyWhereTheGapsAreWide) {
  CDraws draws(5);
  std::vector<DPOINT> uniform;
  for (int i = 0; i < 300; ++i) uniform.push_back({draws.Unit(), draws.Unit()});
  std::vector<DPOINT> lattice;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) lattice.push_back({static_cast<double>(i), static_cast<double>(j)});
  EXPECT_FALSE(Reach(uniform).reach.Active());
  EXPECT_FALSE(Reach(lattice).reach.Active());
  EXPECT_TRUE(Reach(Doubles(TightClusters(4, 10, 3))).reach.Active());
  EXPECT_TRUE(Reach(Doubles(TightClusters(2, 3, 4))).reach.Active());
}

// Three groups of a 3 x 3 lattice of spacing 0.1 around (0, 0), (1000, 0) and (0, 1000), in that
// order. A step over terminals of every group has its Steiner point among some group's
// terminals, and, with the root below its lowest terminal, near the group that holds the root.
TEST(OutsideReach, StepOverEveryGroupLiesNearTheRootsGroup) {
  std::vector<DPOINT> points;
  for (DPOINT c : {DPOINT{0, 0}, DPOINT{1000, 0}, DPOINT{0, 1000}})
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) points.push_back({c.x + 0.1 * i, c.y + 0.1 * j});
  const Reach r(points);
  ASSERT_TRUE(r.reach.Active());
  const std::vector<int> everyGroup = {4, 13, 22};  // the groups' centres
  EXPECT_TRUE(r.MayHold(everyGroup, {0.05, 0.05}));
  EXPECT_FALSE(r.MayHold(everyGroup, {500, 0}));      // in a gap
  EXPECT_FALSE(r.MayHold(everyGroup, {400, 400}));    // in a gap
  EXPECT_FALSE(r.MayHold(everyGroup, {0, 3}));        // beside the root's group, too far out
  EXPECT_FALSE(r.MayHold(everyGroup, {1000.05, 0}));  // no terminal below 4 there
  // Without terminals below it the set has no root.
  EXPECT_FALSE(r.MayHold({0, 13, 22}, {0.05, 0.05}));
  // Terminals of one group: the rest of a full tree can reach another group from the gap,
  // unless its root lies in their own group.
  EXPECT_TRUE(r.MayHold({13, 14}, {500, 0}));
  EXPECT_TRUE(r.MayHold({13, 14}, {1000.05, 0.05}));
  EXPECT_FALSE(r.MayHold({4, 5}, {500, 0}));
}

// The test of a whole arc at once is false only where MayHold is false for every disc it stands
// for: centred within the spread of the middle (on its rim too), of the given reach.
TEST(OutsideReach, RootFarFromADiscMeansNoneOfItsPiecesHold) {
  const std::vector<DPOINT> points = Doubles(TightClusters(3, 20, 21));
  const Reach r(points);
  ASSERT_TRUE(r.reach.Active());
  const int n = static_cast<int>(points.size());
  CDraws draws(22);
  int refused = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<int> set;
    std::vector<char> taken(n, 0);
    for (int k = 2 + draws.Int(5); static_cast<int>(set.size()) < k;)
      if (const int t = draws.Int(n); !taken[t]) taken[t] = 1, set.push_back(t);
    std::sort(set.begin(), set.end());
    // Between two of the set's terminals, or anywhere in the field; spreads from a hair to far.
    const DPOINT a = points[set.front()], b = points[set.back()];
    const double w = draws.Unit();
    const DPOINT middle = trial % 2 ? DPOINT{a.x + w * (b.x - a.x), a.y + w * (b.y - a.y)}
                                    : DPOINT{1100.0 * draws.Unit(), 1100.0 * draws.Unit()};
    const double spread = trial % 3 == 0 ? 1e-7 * draws.Unit() : 300.0 * draws.Unit();
    const double reach = spread * 0.2 * draws.Unit();
    if (r.reach.RootMayBeNear(set, middle, spread, reach)) continue;
    ++refused;
    for (int probe = 0; probe < 16; ++probe) {
      const double angle = 2.0 * std::numbers::pi * draws.Unit();
      const double at = probe < 8 ? spread : spread * draws.Unit();
      const DPOINT centre{middle.x + at * std::cos(angle), middle.y + at * std::sin(angle)};
      EXPECT_FALSE(r.reach.MayHold(set, centre, reach, r.grid)) << "trial " << trial;
    }
  }
  // Some are refused, and not all: steps near their root's group pass.
  EXPECT_GT(refused, 300);
  EXPECT_LT(refused, 2900);
}

// The grid of groups visits every terminal in a search's square, as the grid over all does.
TEST(OutsideReach, GroupGridsFindEveryTerminalNearAPoint) {
  const std::vector<DPOINT> points = Doubles(TightClusters(5, 40, 12));
  const Reach r(points);
  ASSERT_TRUE(r.reach.Active());
  ASSERT_EQ(r.reach.Groups().size(), 5u);
  TerminalGrid whole;
  whole.Build(points, {});
  CDraws draws(13);
  for (int probe = 0; probe < 400; ++probe) {
    // Near a terminal, or anywhere in the field.
    const DPOINT at = points[draws.Int(static_cast<int>(points.size()))];
    const DPOINT centre = probe % 2 ? DPOINT{at.x + draws.Unit() - 0.5, at.y + draws.Unit() - 0.5}
                                    : DPOINT{1000.0 * draws.Unit(), 1000.0 * draws.Unit()};
    const double radius = probe % 4 < 2 ? 0.3 * draws.Unit() : 400.0 * draws.Unit();
    std::vector<char> seenGroups(points.size()), seenWhole(points.size());
    r.grid.Near(centre, radius, [&](int t) { ++seenGroups[t]; });
    whole.Near(centre, radius, [&](int t) { ++seenWhole[t]; });
    for (std::size_t t = 0; t < points.size(); ++t) {
      const bool inside =
          std::abs(points[t].x - centre.x) <= radius && std::abs(points[t].y - centre.y) <= radius;
      EXPECT_LE(seenGroups[t], 1);
      if (inside) {
        EXPECT_EQ(seenGroups[t], 1) << "probe " << probe << ", terminal " << t;
        EXPECT_EQ(seenWhole[t], 1);
      }
    }
  }
}

// A search of a box, thin, wide or a single point, tests every terminal inside it.
TEST(OutsideReach, BoxSearchesFindEveryTerminalInTheBox) {
  const std::vector<DPOINT> points = Doubles(TightClusters(4, 30, 14));
  const Reach r(points);
  ASSERT_TRUE(r.reach.Active());
  TerminalGrid whole;
  whole.Build(points, {});
  CDraws draws(15);
  for (int probe = 0; probe < 300; ++probe) {
    const DPOINT at = points[draws.Int(static_cast<int>(points.size()))];
    const double w = probe % 3 == 0   ? 0.0
                     : probe % 3 == 1 ? 0.2 * draws.Unit()
                                      : 600 * draws.Unit();
    const double h = probe % 5 == 0 ? 0.0 : 0.4 * draws.Unit();
    const DPOINT low{at.x - w * draws.Unit(), at.y - h * draws.Unit()};
    const DPOINT high{low.x + w, low.y + h};
    for (const TerminalGrid* grid : {&r.grid, static_cast<const TerminalGrid*>(&whole)}) {
      std::vector<char> seen(points.size());
      EXPECT_FALSE(grid->AnyInBox(low, high, [&](int t) { return ++seen[t] > 1; }));
      for (std::size_t t = 0; t < points.size(); ++t) {
        const bool inside = points[t].x >= low.x && points[t].x <= high.x && points[t].y >= low.y &&
                            points[t].y <= high.y;
        EXPECT_TRUE(!inside || seen[t] == 1) << "probe " << probe << ", terminal " << t;
      }
    }
  }
}

// Clusters of two to five points against the exhaustive search.
TEST(OutsideReach, SmallClusterFieldsEqualExhaustiveSearch) {
  struct Case {
    int clusters, each;
  };
  const std::vector<Case> cases = {{2, 2}, {2, 3}, {2, 4}, {3, 2}, {4, 2}, {2, 5}};
  for (const Case& c : cases)
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      const std::vector<FPOINT> points = TightClusters(c.clusters, c.each, 40 * seed + c.each);
      if (points.size() > 8) continue;
      SCOPED_TRACE(std::to_string(c.clusters) + "x" + std::to_string(c.each) + " seed " +
                   std::to_string(seed));
      const double oracle = ExhaustiveSteinerLength(points);
      SmtOptions options;
      options.threads = 2;
      const SmtResult result = SolveSteinerMinimalTree(points, options);
      ASSERT_EQ(result.status, SmtStatus::kSolved);
      for (const std::string& fault : CheckSteinerTree(points, result.tree)) ADD_FAILURE() << fault;
      EXPECT_TRUE(result.tree.optimal);
      EXPECT_NEAR(result.tree.length, oracle, 1e-9 * oracle);
    }
}

// Beyond the exhaustive search: the generation with the cut keeps only full trees the one without
// keeps, builds fewer equilateral points, and gives the same optimum; so does the cut with its
// arcs halved against the cut over coarse pieces alone; on any number of threads the same full
// trees.
TEST(OutsideReach, CutKeepsTheOptimumOfAGenerationWithout) {
  for (const std::vector<FPOINT>& points :
       {TightClusters(2, 30, 7), TightClusters(3, 20, 8), TightClusters(4, 8, 9),
        TightClusters(5, 6, 10), TightClusters(10, 4, 11)}) {
    const std::vector<DPOINT> distinct = DistinctPoints(points);
    SCOPED_TRACE(std::to_string(distinct.size()) + " points");
    FstLimits without;
    without.outsideReach = false;
    FstLimits coarse;
    coarse.outsideHalving = false;
    const FstSet all = GenerateFsts(distinct, without);
    const FstSet pieces = GenerateFsts(distinct, coarse);
    const FstSet cut = GenerateFsts(distinct, {});
    ASSERT_EQ(all.status, FstStatus::kComplete);
    ASSERT_EQ(pieces.status, FstStatus::kComplete);
    ASSERT_EQ(cut.status, FstStatus::kComplete);
    EXPECT_LT(cut.equilateralPoints, all.equilateralPoints);
    EXPECT_LE(cut.equilateralPoints, pieces.equilateralPoints);
    ExpectSubset(pieces, all);
    ExpectSubset(cut, pieces);
    const double optimum = ShortestUnion(distinct, all);
    EXPECT_NEAR(ShortestUnion(distinct, pieces), optimum, 1e-12 * optimum);
    EXPECT_NEAR(ShortestUnion(distinct, cut), optimum, 1e-12 * optimum);
    ExpectSameOnEveryThreadCount(distinct, cut);
  }
}

}  // namespace
