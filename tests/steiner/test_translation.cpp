// The FST network and the exact tree do not depend on where the field lies: a set moved by an
// offset that the floats hold exactly gets the moved network, with the same edges and the same
// length to the bit, and its Steiner points moved to the rounding of their coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "steiner/exact/SteinerExact.h"
#include "steiner/fst/FstNetwork.h"
#include "tests/support/SteinerTreeChecks.h"

namespace {

using Points = std::vector<FPOINT>;

// `points` moved by (dx, dy); the test only uses offsets every coordinate takes exactly.
Points Moved(const Points& points, float dx, float dy) {
  Points out;
  for (const FPOINT& p : points) {
    const FPOINT q{p.x + dx, p.y + dy};
    EXPECT_EQ(static_cast<double>(q.x), static_cast<double>(p.x) + dx);
    EXPECT_EQ(static_cast<double>(q.y), static_cast<double>(p.y) + dy);
    out.push_back(q);
  }
  return out;
}

void ExpectMoved(const SteinerTree& at, const SteinerTree& moved, float dx, float dy,
                 const std::string& what) {
  EXPECT_EQ(moved.edges, at.edges) << what;
  EXPECT_EQ(moved.length, at.length) << what;
  ASSERT_EQ(moved.steinerPoints.size(), at.steinerPoints.size()) << what;
  // A Steiner point is computed where the set lies and moved back by its lowest point: the
  // one rounding of that sum, a few units in the last place of the larger coordinates.
  const double slack = 4.0 * std::ldexp(1.0, -52) * (std::abs(dx) + std::abs(dy) + 1024.0);
  for (size_t s = 0; s < at.steinerPoints.size(); ++s) {
    EXPECT_NEAR(moved.steinerPoints[s].x, at.steinerPoints[s].x + dx, slack) << what;
    EXPECT_NEAR(moved.steinerPoints[s].y, at.steinerPoints[s].y + dy, slack) << what;
  }
}

SteinerTree FstNetworkOf(const Points& points) {
  SteinerTree tree;
  EXPECT_EQ(BuildFstNetwork(points.data(), static_cast<int>(points.size()), tree),
            EFstStatus::kDone);
  for (const std::string& fault : CheckSteinerTree(points, tree)) ADD_FAILURE() << fault;
  return tree;
}

OptimalSteinerTree OptimumOf(const Points& points) {
  const SmtResult result = SolveSteinerMinimalTree(points, {});
  EXPECT_EQ(result.status, SmtStatus::kSolved);
  EXPECT_TRUE(result.tree.optimal);
  for (const std::string& fault : CheckSteinerTree(points, result.tree)) ADD_FAILURE() << fault;
  return result.tree;
}

// Points on a grid of `step` in a box of `cells` steps, some of them doubled.
Points GridSet(std::mt19937& draw, int count, int cells, float step) {
  std::uniform_int_distribution<int> cell(0, cells);
  Points points;
  while (static_cast<int>(points.size()) < count) {
    const FPOINT p{static_cast<float>(cell(draw)) * step, static_cast<float>(cell(draw)) * step};
    points.push_back(p);
    if (draw() % 16 == 0) points.push_back(p);
  }
  return points;
}

// Offsets up to 2^23 that keep every coordinate of a set of `cells` steps of `step` exact:
// whole multiples of the step, and below the float's range of such multiples.
std::vector<float> Offsets(std::mt19937& draw, int cells, float step) {
  const double room = std::ldexp(1.0, 24) * step - cells * step;  // the float's 24 bits
  const double most = std::min(room, std::ldexp(1.0, 23));
  std::uniform_real_distribution<double> any(-most, most);
  std::vector<float> offsets = {static_cast<float>(std::floor(most / step) * step)};
  for (int k = 0; k < 3; ++k)
    offsets.push_back(static_cast<float>(std::floor(any(draw) / step) * step));
  return offsets;
}

TEST(Translation, FstNetworkMovesWithTheSet) {
  std::mt19937 draw(23);
  struct Grid {
    int count, cells;
    float step;
  };
  for (const Grid g : {Grid{40, 64, 1.0f}, Grid{200, 160, 0.0625f}, Grid{120, 32, 0.25f}}) {
    for (int set = 0; set < 3; ++set) {
      const Points points = GridSet(draw, g.count, g.cells, g.step);
      const SteinerTree at = FstNetworkOf(points);
      for (const float dx : Offsets(draw, g.cells, g.step)) {
        const float dy = set == 1 ? -dx : dx;
        const std::string what = std::to_string(g.count) + " points moved by " +
                                 std::to_string(dx) + ", " + std::to_string(dy);
        ExpectMoved(at, FstNetworkOf(Moved(points, dx, dy)), dx, dy, what);
      }
    }
  }
}

TEST(Translation, OptimumMovesWithTheSet) {
  std::mt19937 draw(5);
  for (int set = 0; set < 4; ++set) {
    const Points points = GridSet(draw, 9 + set, 16, 0.25f);
    const OptimalSteinerTree at = OptimumOf(points);
    for (const float dx : Offsets(draw, 16, 0.25f)) {
      const std::string what = "set " + std::to_string(set) + " moved by " + std::to_string(dx);
      const OptimalSteinerTree moved = OptimumOf(Moved(points, dx, -dx));
      ExpectMoved(at, moved, dx, -dx, what);
      EXPECT_EQ(moved.lowerBound, at.lowerBound) << what;
    }
  }
}

// The reproducers: a unit square and a 3 x 3 unit lattice far from the origin get their
// Steiner minimal trees (1 + sqrt 3 with two Steiner points, 4 + 2 sqrt 3 with four), from
// both solvers.
TEST(Translation, SquareAndLatticeFarFromTheOrigin) {
  struct Case {
    Points points;
    double length;
    size_t steinerPoints;
  };
  const float s = 4194304.0f;
  const float l = 8388608.0f;
  Points lattice;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) lattice.push_back({l + x, l + y});
  const std::vector<Case> cases = {
      {{{s, s}, {s + 1, s}, {s + 1, s + 1}, {s, s + 1}}, 1.0 + std::sqrt(3.0), 2},
      {lattice, 4.0 + 2.0 * std::sqrt(3.0), 4},
  };
  for (const Case& c : cases) {
    const SteinerTree fst = FstNetworkOf(c.points);
    EXPECT_NEAR(fst.length, c.length, 1e-12);
    EXPECT_EQ(fst.steinerPoints.size(), c.steinerPoints);
    const OptimalSteinerTree optimum = OptimumOf(c.points);
    EXPECT_NEAR(optimum.length, c.length, 1e-12);
    EXPECT_EQ(optimum.steinerPoints.size(), c.steinerPoints);
  }
}

// A Steiner point on a terminal it is joined to goes into the terminal; one merely near
// another terminal stays.
TEST(Translation, SteinerPointsOnTerminalsAreMerged) {
  const std::vector<DPOINT> terminals = {{0, 0}, {2, 0}, {1, 2}, {5, 5}};
  SteinerTree tree;
  tree.steinerPoints = {{1e-12, 0.0}, {4.0, 4.0}};
  tree.edges = {{4, 0}, {4, 1}, {4, 5}, {5, 2}, {5, 3}};
  MergeSteinerPointsOnTerminals(terminals, 1e-9, tree);
  ASSERT_EQ(tree.steinerPoints.size(), 1u);
  EXPECT_EQ(tree.steinerPoints[0].x, 4.0);
  EXPECT_EQ(tree.edges, (std::vector<std::pair<int, int>>{{0, 1}, {0, 4}, {4, 2}, {4, 3}}));
}

}  // namespace

// Points of size 1 beside one at the edge of the float range: their offsets from the far point
// round to one double, so the solvers must not measure from it (the fuzzer's set: the exact
// tree read past its full trees, which had merged five terminals into one).
TEST(Translation, PointsTooFarApartToShiftStayDistinct) {
  const Points points = {{0x1.a91f12p+1f, -0x1.59138p+0f},   {-0x1.7eba7ep+0f, -0x1.0ebc16p-2f},
                         {-0x1.d1afc4p+1f, -0x1.d02fb4p-1f}, {-0x1.ff933cp+127f, 0x1.ff933cp+127f},
                         {-0x1.77ac7p-1f, -0x1.c37b22p-1f},  {-0x1.244648p+1f, -0x1.29a0c6p+0f}};
  const SteinerTree network = FstNetworkOf(points);
  const OptimalSteinerTree optimum = OptimumOf(points);
  EXPECT_LE(optimum.length, network.length);
}
