#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/SteinerGeometry.h"
#include "steiner/exact/ConnectionBound.h"
#include "steiner/exact/KnownTreeBound.h"
#include "tests/support/Draws.h"

namespace {

// The cost of joining x to a known tree, each of its edges tried.
double PlainJoinCost(const KnownTreeBound::Known& known, DPOINT x,
                     const std::vector<DPOINT>& points, const std::vector<int>& set) {
  const int k = static_cast<int>(set.size());
  const DPOINT o = known.shifted ? points[set.front()] : DPOINT{0.0, 0.0};
  auto at = [&](int v) {
    return v < k ? DPOINT{points[set[v]].x - o.x, points[set[v]].y - o.y}
                 : known.steinerPoints[v - k];
  };
  const DPOINT y{x.x - o.x, x.y - o.y};
  double best = std::numeric_limits<double>::infinity();
  for (const auto& [u, v] : known.edges) {
    const DPOINT a = at(u), b = at(v);
    best = std::min(best,
                    SteinerLength3(a, b, y) - std::sqrt(steiner_geometry::SquaredDistance(a, b)));
  }
  return std::max(best, 0.0);
}

// The edges passed over as too far from x change nothing: the cost is the least over all of
// them to the bit, near the tree, on it, at a terminal and far away, shifted or not.
TEST(KnownTreeBound, JoinCostIsTheLeastOverEveryEdge) {
  std::vector<DPOINT> points;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) points.push_back({static_cast<double>(i), static_cast<double>(j)});
  CDraws draws(77);
  for (int i = 0; i < 40; ++i) points.push_back({6.0f + 5.0f * draws.Unit(), 5.0f * draws.Unit()});
  const int n = static_cast<int>(points.size());
  KnownTreeBound bound(points, std::size_t{64} << 20);
  int checked = 0;
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<int> set;
    std::vector<char> taken(n, 0);
    const int from = trial % 2 ? 0 : 36;  // the lattice (shifted shapes) or the scatter
    for (int k = 3 + draws.Int(10); static_cast<int>(set.size()) < k;)
      if (const int t = from + draws.Int(36); t < n && !taken[t]) taken[t] = 1, set.push_back(t);
    std::sort(set.begin(), set.end());
    KnownTreeBound::Known scratch;
    std::size_t added = 0;
    const KnownTreeBound::Known& known = bound.Of(set, scratch, added);
    if (known.length == std::numeric_limits<double>::infinity()) continue;
    SCOPED_TRACE("trial " + std::to_string(trial));
    for (int probe = 0; probe < 20; ++probe) {
      const DPOINT t = points[set[draws.Int(static_cast<int>(set.size()))]];
      const double spread = probe < 5 ? 0.0 : probe < 15 ? 1.0 : 30.0;
      const DPOINT x{t.x + spread * (draws.Unit() - 0.5), t.y + spread * (draws.Unit() - 0.5)};
      EXPECT_EQ(known.JoinCost(x, points, set), PlainJoinCost(known, x, points, set));
      ++checked;
    }
  }
  EXPECT_GT(checked, 2000);
}

}  // namespace
