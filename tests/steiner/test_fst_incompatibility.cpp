#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "steiner/exact/FstIncompatibility.h"

namespace {

FullSteinerTree Edge(int a, int b) {
  return {{std::min(a, b), std::max(a, b)}, {}, {{0, 1}}, 0.0};
}

// Three terminals joined at `s`.
FullSteinerTree Star(std::vector<int> terminals, DPOINT s) {
  return {std::move(terminals), {s}, {{0, 3}, {1, 3}, {2, 3}}, 0.0};
}

DPOINT Plus(DPOINT a, DPOINT b) {
  return {a.x + b.x, a.y + b.y};
}

DPOINT At(double degrees) {
  const double r = degrees * std::numbers::pi / 180.0;
  return {std::cos(r), std::sin(r)};
}

struct IncompatibilityCase {
  const char* name;
  std::vector<DPOINT> terminals;
  std::vector<FullSteinerTree> fsts;
  FstPairs expected;
};

// Each case: which pairs of full trees no Steiner minimal tree holds together, and the near
// misses the rounding allowance must leave alone.
TEST(FstIncompatibility, PlainFaultsOnlyAreListed) {
  const DPOINT o{0, 0};
  const std::vector<IncompatibilityCase> cases{
      {"edges at 90 degrees", {o, At(0), At(90)}, {Edge(0, 1), Edge(0, 2)}, {{0, 1}}},
      {"edges at 119.9 degrees", {o, At(0), At(119.9)}, {Edge(0, 1), Edge(0, 2)}, {{0, 1}}},
      {"edges at 120 degrees", {o, At(0), At(120)}, {Edge(0, 1), Edge(0, 2)}, {}},
      {"edges at 180 degrees", {o, At(0), At(180)}, {Edge(0, 1), Edge(0, 2)}, {}},
      {"crossing edges",
       {{0, 0}, {1, 0}, {0.5, -0.5}, {0.5, 0.5}},
       {Edge(0, 1), Edge(2, 3)},
       {{0, 1}}},
      {"an edge ending on another",
       {{0, 0}, {1, 0}, {0.5, 0}, {0.5, 0.5}},
       {Edge(0, 1), Edge(2, 3)},
       {}},
      {"parallel edges", {{0, 0}, {1, 0}, {0, 0.1}, {1, 0.1}}, {Edge(0, 1), Edge(2, 3)}, {}},
      {"a star crossing an edge",
       {{0, 0}, {2, 0}, {1, 1.5}, {0.8, -1}, {0.8, 2}},
       {Star({0, 1, 2}, {1, 0.577}), Edge(3, 4)},
       {{0, 1}}},
      {"two stars on two shared terminals",
       {{0, 0}, {2, 0}, {1, 1.7}, {1, -1.7}},
       {Star({0, 1, 2}, {1, 0.577}), Star({0, 1, 3}, {1, -0.577})},
       {{0, 1}}},
      // The star's edge at terminal 0 points along the x axis, towards its Steiner point (1, 0).
      {"a star and an edge at 120 degrees",
       {o, Plus({1, 0}, At(60)), Plus({1, 0}, At(-60)), At(120)},
       {Star({0, 1, 2}, {1, 0}), Edge(0, 3)},
       {}},
      {"a star and an edge at 100 degrees",
       {o, Plus({1, 0}, At(60)), Plus({1, 0}, At(-60)), At(100)},
       {Star({0, 1, 2}, {1, 0}), Edge(0, 3)},
       {{0, 1}}},
      // The degenerate tree's edge at terminal 0 is too short to give a direction.
      {"a star degenerate at a shared terminal",
       {o, At(0), At(120), At(60)},
       {Star({0, 1, 2}, {1e-12, 0}), Edge(0, 3)},
       {}},
  };
  for (const IncompatibilityCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IncompatibleFsts(c.terminals, c.fsts, 2.0), c.expected);
  }
}

}  // namespace
