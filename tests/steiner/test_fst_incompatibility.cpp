#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "steiner/exact/ConcatenationParts.h"
#include "steiner/exact/FstIncompatibility.h"
#include "tests/support/Draws.h"
#include "tests/support/Points.h"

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

// On full trees from the generation, the rows of the pairs keep the optimum (to the rounding of
// the sums) and it holds no pair: a 5 x 5 lattice, where angles of exactly 120 degrees abound and
// the search adds such rows, and a uniform field.
TEST(FstIncompatibility, RowsKeepTheOptimum) {
  CDraws draws(2027);
  std::vector<FPOINT> uniform(300);
  for (FPOINT& p : uniform) p = {draws.Unit(), draws.Unit()};
  std::vector<FPOINT> lattice;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) lattice.push_back({static_cast<float>(i), static_cast<float>(j)});
  for (const std::vector<FPOINT>* points : {&lattice, &uniform}) {
    SCOPED_TRACE(std::to_string(points->size()) + " points");
    const std::vector<DPOINT> terminals = DistinctPoints(*points);
    const FstSet set = GenerateFsts(terminals, {});
    ASSERT_EQ(set.status, FstStatus::kComplete);
    double extent = 0.0;
    for (const DPOINT& p : terminals) extent = std::max({extent, std::abs(p.x), std::abs(p.y)});
    const FstPairs pairs = IncompatibleFsts(terminals, set.fsts, extent);
    EXPECT_FALSE(pairs.empty());
    const int n = static_cast<int>(terminals.size());
    std::vector<int> start(n - 1);
    for (int f = 0; f < n - 1; ++f) start[f] = f;
    double lengths[2];
    for (bool withPairs : {false, true}) {
      std::vector<char> chosen(set.fsts.size(), 0);
      double bound = 0.0;
      SmtResult result;
      ASSERT_TRUE(ConcatenateParts(n, set.fsts, start, {},
                                   std::chrono::steady_clock::time_point::max(), chosen, bound,
                                   result, withPairs ? pairs : FstPairs{}));
      EXPECT_FALSE(result.stopped);
      // The lattice's search meets such rows.
      if (withPairs && points == &lattice) {
        EXPECT_GT(result.pairRows, 0);
      }
      lengths[withPairs] = 0.0;
      for (std::size_t f = 0; f < chosen.size(); ++f)
        if (chosen[f]) lengths[withPairs] += set.fsts[f].length;
      for (auto [a, b] : pairs) EXPECT_FALSE(chosen[a] && chosen[b]) << a << " " << b;
    }
    EXPECT_NEAR(lengths[1], lengths[0], 1e-12 * lengths[0]);
  }
}

}  // namespace
