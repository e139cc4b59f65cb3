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
    EXPECT_EQ(IncompatibleFsts(c.terminals, c.fsts, 2.0, 0.0), c.expected);
  }
}

// On full trees from the generation, the rows of the pairs keep the optimum (to the rounding of
// the sums) and it holds no pair: a 5 x 5 lattice, where angles of exactly 120 degrees abound and
// the search adds such rows, a uniform field, and a ladder jittered by a thousandth, whose best
// union (within the generation's ties) met at a terminal at a hair under 120 degrees: a cosine
// margin alone made its program infeasible.
TEST(FstIncompatibility, RowsKeepTheOptimum) {
  std::vector<FPOINT> jittered = {{-0.000192040869f, -0.000193665866f},
                                  {3.89424567e-05f, 0.999907494f},
                                  {-6.75660995e-05f, 3.00038767f},
                                  {-0.000439197873f, 4.00007534f},
                                  {-0.000399313896f, 5.00032663f},
                                  {-0.000354859541f, 5.99995756f},
                                  {-0.000430884276f, 7.00037193f},
                                  {0.000356370641f, 7.99967527f},
                                  {-0.000480070506f, 9.00042057f},
                                  {0.000243414353f, 10.0004435f},
                                  {-0.000386705709f, 11.0001612f},
                                  {-0.000392603048f, 12.0002222f},
                                  {-0.000284614449f, 12.9995394f},
                                  {0.99970907f, 0.000301837455f},
                                  {0.999915421f, 1.00044358f},
                                  {0.999667227f, 1.99980927f},
                                  {0.999837041f, 2.9999907f},
                                  {1.0001061f, 3.99992609f},
                                  {1.0001303f, 5.0002203f},
                                  {1.00021911f, 6.00032902f},
                                  {0.999610066f, 7.00007534f},
                                  {1.00005674f, 8.00041771f},
                                  {0.999772727f, 8.99972248f},
                                  {0.999977887f, 10.0000544f},
                                  {0.999850333f, 11.0002775f},
                                  {0.999833763f, 11.9995356f},
                                  {0.999973357f, 12.999567f}};
  CDraws draws(2027);
  std::vector<FPOINT> uniform(300);
  for (FPOINT& p : uniform) p = {draws.Unit(), draws.Unit()};
  std::vector<FPOINT> lattice;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) lattice.push_back({static_cast<float>(i), static_cast<float>(j)});
  for (const std::vector<FPOINT>* points : {&lattice, &uniform, &jittered}) {
    SCOPED_TRACE(std::to_string(points->size()) + " points");
    const std::vector<DPOINT> terminals = DistinctPoints(*points);
    // The ladder's generation as it met the fault, without the cuts that only prune more.
    FstLimits limits;
    if (points == &jittered) limits.outsideReach = limits.knownTreeJoin = false;
    const FstSet set = GenerateFsts(terminals, limits);
    ASSERT_EQ(set.status, FstStatus::kComplete);
    double extent = 0.0;
    for (const DPOINT& p : terminals) extent = std::max({extent, std::abs(p.x), std::abs(p.y)});
    const FstPairs pairs = IncompatibleFsts(terminals, set.fsts, extent, set.mstLength);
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
