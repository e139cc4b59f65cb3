// The cuts by the terminals' convex hull, of the construction steps' feasible arcs and of the
// pairings its faces rule out: against a sampling of the arcs and a table of pairs, and in the
// generation against one without each.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/PlaneHull.h"
#include "geometry/SteinerGeometry.h"
#include "steiner/exact/SteinerExact.h"
#include "steiner/exact/SteinerFst.h"
#include "steiner/exact/TerminalHull.h"
#include "tests/support/Draws.h"
#include "tests/support/ExhaustiveSteiner.h"
#include "tests/support/FstOptimum.h"
#include "tests/support/Points.h"
#include "tests/support/SteinerTreeChecks.h"

namespace {

using namespace steiner_geometry;

std::vector<FPOINT> Ladder(int columns, float jitter, std::uint32_t seed) {
  CDraws draws(seed);
  std::vector<FPOINT> points;
  for (int i = 0; i < columns; ++i)
    for (int row = 0; row < 2; ++row)
      points.push_back({static_cast<float>(i) + jitter * (draws.Unit() - 0.5f),
                        static_cast<float>(row) + jitter * (draws.Unit() - 0.5f)});
  return points;
}

std::vector<FPOINT> Band(int count, float width, bool edges, std::uint32_t seed) {
  CDraws draws(seed);
  std::vector<FPOINT> points;
  for (int i = 0; i < count; ++i) {
    const float across = edges ? static_cast<float>(draws.Int(2)) : draws.Unit();
    points.push_back({10.0f * draws.Unit(), width * across});
  }
  return points;
}

// Inside the hull of `points` or within `margin` of it: on the inner side of every line through
// two points that has all the points on one side (slow and plain).
bool InsideHull(const std::vector<DPOINT>& points, DPOINT x, double margin) {
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      const DPOINT a = points[i], b = points[j];
      const double len = Distance(a, b);
      if (i == j || len == 0.0) continue;
      auto side = [&](DPOINT z) {
        return ((b.x - a.x) * (z.y - a.y) - (b.y - a.y) * (z.x - a.x)) / len;
      };
      bool supporting = true;
      for (DPOINT z : points) supporting = supporting && side(z) >= -1e-12;
      if (supporting && side(x) < -margin) return false;
    }
  return true;
}

// Random steps over a ladder's rectangle, a cluster's hull and thin bands: the cut never takes
// off a point of the arc inside the hull, and leaves no end of the arc outside it.
TEST(TerminalHull, CutsTheArcsEndsBackToTheHull) {
  const std::vector<std::vector<DPOINT>> sets = {
      Doubles(Ladder(6, 0.0f, 1)), Doubles(Band(12, 1e-3f, false, 2)),
      Doubles(Band(12, 0.1f, true, 3)), DistinctPoints(TightClusters(1, 9, 4))};
  constexpr int kSamples = 2000;
  int cut = 0, dropped = 0;
  for (std::size_t s = 0; s < sets.size(); ++s) {
    SCOPED_TRACE("set " + std::to_string(s));
    const std::vector<DPOINT>& points = sets[s];
    const TerminalHull hull(points);
    DPOINT low = points[0], high = points[0];
    for (DPOINT p : points) {
      low = {std::min(low.x, p.x), std::min(low.y, p.y)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    const double w = high.x - low.x, h = std::max(high.y - low.y, 0.3 * w);
    CDraws draws(static_cast<std::uint32_t>(17 + s));
    for (int trial = 0; trial < 300; ++trial) {
      auto any = [&] {
        return DPOINT{low.x - 0.2 * w + 1.4 * w * draws.Unit(),
                      low.y - 0.5 * h + 2.0 * h * draws.Unit()};
      };
      ArcStep step;
      if (!step.Init(any(), any())) continue;
      ArcStep clipped = step;
      const bool kept = hull.Clip(clipped);
      const double margin = 1e-6 * (w + step.r);
      // The first and last samples inside the hull by more than the margin.
      int firstIn = -1, lastIn = -1;
      for (int i = 0; i <= kSamples; ++i)
        if (InsideHull(points, step.Point(kArc * i / kSamples), -margin)) {
          if (firstIn < 0) firstIn = i;
          lastIn = i;
        }
      SCOPED_TRACE("trial " + std::to_string(trial));
      if (firstIn >= 0) {
        ASSERT_TRUE(kept);
        EXPECT_LE(clipped.t0, kArc * firstIn / kSamples);
        EXPECT_GE(clipped.t1, kArc * lastIn / kSamples);
      }
      if (!kept) {
        ++dropped;
        continue;
      }
      // Both ends lie in the hull: an end outside would have been cut back to it.
      EXPECT_TRUE(InsideHull(points, clipped.Point(clipped.t0), margin));
      EXPECT_TRUE(InsideHull(points, clipped.Point(clipped.t1), margin));
      if (clipped.t0 > step.t0 || clipped.t1 < step.t1) ++cut;
    }
  }
  // The draws do reach every case.
  EXPECT_GT(cut, 0);
  EXPECT_GT(dropped, 0);
}

// A set on one line has no Steiner point; its hull has no inside to cut to, and nothing is cut.
TEST(TerminalHull, CollinearSetCutsNothing) {
  const TerminalHull hull({{0.0, 0.0}, {1.0, 0.0}, {3.0, 0.0}});
  ArcStep step;
  ASSERT_TRUE(step.Init({0.0, 0.0}, {1.0, 0.0}));
  EXPECT_TRUE(hull.Clip(step));
  EXPECT_EQ(step.t0, 0.0);
  EXPECT_EQ(step.t1, kArc);
}

// A square with points on its edges and one inside: the places run counterclockwise round the
// boundary, the inside point has none; and which pairs of parts the faces let meet.
TEST(TerminalHull, PlacesRunRoundTheBoundary) {
  const std::vector<DPOINT> points = {{0, 0},   {2, 0},   {2, 2}, {0, 2},    {1, 0},
                                      {2, 1.5}, {0.5, 2}, {1, 1}, {0, 1e-30}};
  const std::vector<DPOINT> corners = PlaneHullCorners(points);
  ASSERT_EQ(corners.size(), 4u);
  const std::vector<int> places = PlaneHullPlaces(points, corners);
  // From the first corner CGAL gives, counterclockwise.
  std::vector<DPOINT> round;
  for (int place = 0; place < 8; ++place)
    for (std::size_t t = 0; t < points.size(); ++t)
      if (places[t] == place) round.push_back(points[t]);
  ASSERT_EQ(round.size(), 8u);
  EXPECT_EQ(places[7], -1);
  const std::vector<DPOINT> expected = {{0, 0}, {1, 0},   {2, 0}, {2, 1.5},
                                        {2, 2}, {0.5, 2}, {0, 2}, {0, 1e-30}};
  const std::size_t start = static_cast<std::size_t>(places[0]);
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(round[(start + k) % 8].x, expected[k].x) << k;
    EXPECT_EQ(round[(start + k) % 8].y, expected[k].y) << k;
  }

  // A part over places 0 to 3, met in that order, leaves 4 to 7 to the rest of its component.
  const TerminalHull hull(Doubles(Ladder(4, 0.0f, 1)));
  struct Case {
    int firstA, lastA, firstB, lastB;
    bool meet;
  };
  const int place[8] = {hull.Place(0), hull.Place(2), hull.Place(4), hull.Place(6),
                        hull.Place(7), hull.Place(5), hull.Place(3), hull.Place(1)};
  for (int k = 0; k < 8; ++k) ASSERT_EQ(place[k], (place[0] + k) % 8);
  auto at = [&](int k) { return place[k % 8]; };
  const std::vector<Case> cases = {{0, 3, 4, 7, true},  {0, 3, 5, 5, true},  {0, 3, 3, 4, false},
                                   {0, 3, 7, 0, false}, {0, 3, 1, 1, false}, {0, 0, 1, 7, true},
                                   {0, 0, 7, 1, false}, {2, 5, 6, 1, true},  {2, 5, 5, 1, false},
                                   {6, 1, 2, 5, true},  {4, 7, 0, 3, true},  {3, 0, 1, 2, true},
                                   {3, 0, 4, 4, false}};
  for (const Case& c : cases)
    EXPECT_EQ(hull.FacesMeet(at(c.firstA), at(c.lastA), at(c.firstB), at(c.lastB)), c.meet)
        << c.firstA << "-" << c.lastA << " with " << c.firstB << "-" << c.lastB;
  EXPECT_TRUE(hull.FacesMeet(TerminalHull::kNoPlace, TerminalHull::kNoPlace, at(1), at(1)));
  EXPECT_TRUE(hull.FacesMeet(TerminalHull::kMixedPlaces, TerminalHull::kMixedPlaces, at(1), at(2)));
}

// Ladders (exact and jittered), thin bands and rows 1e-3 apart, small enough for the exhaustive
// search.
TEST(TerminalHull, SmallLaddersAndBandsEqualExhaustiveSearch) {
  const std::vector<std::vector<FPOINT>> fields = {
      Ladder(3, 0.0f, 1),       Ladder(4, 0.0f, 1),      Ladder(3, 1e-3f, 2),
      Ladder(4, 1e-3f, 3),      Band(7, 0.1f, false, 4), Band(7, 1e-3f, true, 5),
      Band(8, 1e-2f, false, 6), Band(6, 1e-3f, false, 7)};
  for (std::size_t f = 0; f < fields.size(); ++f) {
    SCOPED_TRACE("field " + std::to_string(f));
    const double oracle = ExhaustiveSteinerLength(fields[f]);
    SmtOptions options;
    options.threads = 2;
    const SmtResult result = SolveSteinerMinimalTree(fields[f], options);
    ASSERT_EQ(result.status, SmtStatus::kSolved);
    for (const std::string& fault : CheckSteinerTree(fields[f], result.tree))
      ADD_FAILURE() << fault;
    EXPECT_TRUE(result.tree.optimal);
    EXPECT_NEAR(result.tree.length, oracle, 1e-12 * oracle);
  }
}

// Beyond the exhaustive search: with each cut the generation keeps only full trees the one
// without keeps, builds no more equilateral points, and gives the same optimum; on any number of
// threads the same full trees.
TEST(TerminalHull, CutKeepsTheOptimumOfAGenerationWithout) {
  const std::vector<std::vector<FPOINT>> fields = {Ladder(12, 0.0f, 1), Ladder(10, 1e-3f, 2),
                                                   Band(60, 0.1f, false, 3),
                                                   Band(30, 1e-3f, true, 4)};
  for (const std::vector<FPOINT>& points : fields) {
    const std::vector<DPOINT> distinct = DistinctPoints(points);
    SCOPED_TRACE(std::to_string(distinct.size()) + " points");
    for (bool FstLimits::*cut : {&FstLimits::hullClip, &FstLimits::hullFaces}) {
      FstLimits without;
      without.*cut = false;
      ExpectCutKeepsTheOptimum(distinct, without, false);
    }
  }
}

}  // namespace
