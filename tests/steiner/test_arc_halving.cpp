#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "steiner/exact/ArcHalving.h"
#include "steiner/exact/FstGenerator.h"

namespace {

using steiner_geometry::ArcStep;
using steiner_geometry::kArc;

// A step on a circle of radius `r` whose feasible arc is [t0, t1].
ArcStep Arc(double r, double t0, double t1) {
  ArcStep step;
  EXPECT_TRUE(step.Init({0.0, 0.0}, {r * std::sqrt(3.0), 0.0}));
  step.t0 = t0;
  step.t1 = t1;
  return step;
}

// The test passes a piece that meets one of the stretches where a Steiner point may lie; the
// arc must keep every such stretch and, halved to `finest`, end within a finest piece of them.
TEST(ArcHalving, KeepsWhereThePointMayLieAndLittleMore) {
  struct Case {
    std::string name;
    double r, t0, t1;
    std::vector<std::pair<double, double>> may;  // stretches of t, within [t0, t1]
  };
  const std::vector<Case> cases = {
      {"one stretch inside a piece", 300.0, 0.0, kArc, {{0.401, 0.4015}}},
      {"two stretches apart", 300.0, 0.1, 1.9, {{0.35, 0.3501}, {1.2, 1.21}}},
      {"at the arc's ends", 300.0, 0.2, 1.0, {{0.2, 0.2}, {1.0, 1.0}}},
      {"on a piece's edge", 500.0, 0.0, 0.8, {{0.1, 0.1}}},
      {"a short arc, no halving needed", 0.05, 0.3, 1.5, {{0.5, 0.6}}},
  };
  const double finest = 0.1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto passes = [&](double a, double b, double) {
      return std::any_of(c.may.begin(), c.may.end(),
                         [&](auto s) { return s.first <= b && a <= s.second; });
    };
    ArcStep step = Arc(c.r, c.t0, c.t1);
    ASSERT_TRUE(fst_generation::ShrinkByHalvingPieces(step, 8, finest, 12, passes));
    const double low = c.may.front().first, high = c.may.back().second;
    EXPECT_LE(step.t0, low);
    EXPECT_GE(step.t1, high);
    // A finest piece spans at most `finest` of chord, 2 r sin(dt / 4) <= finest.
    const double dt = std::max(4.0 * std::asin(std::min(1.0, finest / (2.0 * c.r))),
                               (c.t1 - c.t0) / 8.0 / 4096.0);
    const bool halved = 2.0 * c.r * std::sin(0.25 * (c.t1 - c.t0) / 8.0) > finest;
    EXPECT_GE(step.t0, halved ? low - dt : c.t0);
    EXPECT_LE(step.t1, halved ? high + dt : c.t1);
    ArcStep none = Arc(c.r, c.t0, c.t1);
    EXPECT_FALSE(fst_generation::ShrinkByHalvingPieces(
        none, 8, finest, 12, [](double, double, double) { return false; }));
  }
}

// Without halvings it is the coarse shrinking, bit for bit, and the reach it gives a piece covers
// the piece's points.
TEST(ArcHalving, WithoutHalvingsIsTheCoarseShrinking) {
  for (double r : {0.01, 1.0, 300.0})
    for (double t0 : {0.0, 0.3})
      for (int from = 0; from < 8; ++from)
        for (int to = from; to < 8; ++to) {
          const ArcStep start = Arc(r, t0, kArc - 0.1);
          const double h = (start.t1 - start.t0) / 8;
          auto passes = [&](double a, double b, double reach) {
            const DPOINT m = start.Point(0.5 * (a + b));
            EXPECT_GE(reach * (1.0 + 1e-12), steiner_geometry::Distance(m, start.Point(a)));
            EXPECT_GE(reach * (1.0 + 1e-12), steiner_geometry::Distance(m, start.Point(b)));
            const int piece = static_cast<int>(std::floor((0.5 * (a + b) - start.t0) / h));
            return piece == from || piece == to;
          };
          ArcStep coarse = start, halving = start;
          ASSERT_TRUE(fst_generation::ShrinkToPassingPieces(coarse, 8, passes));
          ASSERT_TRUE(fst_generation::ShrinkByHalvingPieces(halving, 8, 0.0, 0, passes));
          EXPECT_EQ(halving.t0, coarse.t0);
          EXPECT_EQ(halving.t1, coarse.t1);
        }
}

}  // namespace
