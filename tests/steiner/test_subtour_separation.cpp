#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "steiner/exact/SubtourSeparation.h"
#include "tests/support/Draws.h"

namespace {

// Random hypergraphs of a few terminals: every pair, then trees of 3 and 4 terminals.
std::vector<FullSteinerTree> RandomTrees(CDraws& draws, int n) {
  std::vector<FullSteinerTree> fsts;
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      if (draws.Int(3) == 0) fsts.push_back({{a, b}, {}, {}, 1.0});
  for (int i = 0; i < n; ++i) {
    std::vector<int> terminals;
    const int k = 3 + draws.Int(2);
    while (static_cast<int>(terminals.size()) < k) {
      const int t = draws.Int(n);
      if (std::find(terminals.begin(), terminals.end(), t) == terminals.end())
        terminals.push_back(t);
    }
    std::sort(terminals.begin(), terminals.end());
    fsts.push_back({terminals, {}, {}, 1.0});
  }
  return fsts;
}

// The largest excess of any subtour row, over all sets of two or more terminals.
double MostViolated(SubtourSeparation& separation, int n, const std::vector<double>& x) {
  double most = -1e9;
  for (int mask = 0; mask < (1 << n); ++mask) {
    std::vector<int> set;
    for (int t = 0; t < n; ++t)
      if (mask >> t & 1) set.push_back(t);
    if (set.size() >= 2) most = std::max(most, separation.Excess(set, x));
  }
  return most;
}

// Against every subset: the exact separation finds a violated set exactly when one exists,
// every set it returns is violated, and the sparse form of a row is the row less the equation.
TEST(SubtourSeparation, ExactSeparationAgainstEverySubset) {
  CDraws draws(2026);
  int violatedCases = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int n = 4 + round % 6;
    const std::vector<FullSteinerTree> fsts = RandomTrees(draws, n);
    std::vector<double> x(fsts.size());
    // Some whole trees, some zeros, the rest fractional.
    for (double& v : x) {
      const int kind = draws.Int(4);
      v = kind == 0 ? 1.0 : kind == 1 ? 0.0 : draws.Int(8) / 8.0;
    }
    // Half the rounds scaled to join n - 1 pairs in all, as a relaxation's solution does: there
    // the outside of a loosely attached part is violated as often as the part.
    if (round % 2 == 1) {
      double pairs = 0.0;
      for (std::size_t f = 0; f < fsts.size(); ++f)
        pairs += (fsts[f].terminals.size() - 1.0) * x[f];
      if (pairs > 0.0)
        for (double& v : x) v = std::min(1.0, v * (n - 1.0) / pairs);
    }
    SubtourSeparation separation(n, fsts);
    const double most = MostViolated(separation, n, x);
    const std::vector<std::vector<int>> found = separation.Violated(x, true);
    if (most > 1e-6) ++violatedCases;
    EXPECT_EQ(!found.empty(), most > 1e-6) << most;
    for (const std::vector<int>& set : found) EXPECT_GT(separation.Excess(set, x), 1e-6);
    double pairs = 0.0;  // the equation's left side less n - 1
    for (std::size_t f = 0; f < fsts.size(); ++f) pairs += (fsts[f].terminals.size() - 1.0) * x[f];
    pairs -= n - 1.0;
    for (int mask = 0; mask < (1 << n); mask += 1 + draws.Int(5)) {
      std::vector<int> set;
      for (int t = 0; t < n; ++t)
        if (mask >> t & 1) set.push_back(t);
      if (set.size() < 2) continue;
      const SubtourSeparation::SparseRow row = separation.Sparsest(set);
      double lhs = 0.0;
      for (auto [f, c] : row.terms) lhs += c * x[f];
      const double excess = row.atLeast ? pairs - (lhs - row.bound) : lhs - row.bound;
      EXPECT_NEAR(excess, separation.Excess(set, x), 1e-9);
    }
  }
  EXPECT_GT(violatedCases, 50);  // the table reaches the separation's cuts, not only the parts
}

// A core with a cycle and two pairs, each hung on it by half a tree: besides the core, all but
// each pair is violated (the pair is attached by one and a half pairs, not two), and both are
// found in the same call, with no minimum cut.
TEST(SubtourSeparation, LooselyAttachedPartsGiveTheirOutsides) {
  const std::vector<FullSteinerTree> fsts{
      {{0, 1, 2}, {}, {}, 1.0}, {{2, 3}, {}, {}, 1.0}, {{0, 3}, {}, {}, 1.0}, {{4, 5}, {}, {}, 1.0},
      {{3, 4}, {}, {}, 1.0},    {{6, 7}, {}, {}, 1.0}, {{1, 6}, {}, {}, 1.0}};
  const std::vector<double> x{1.0, 1.0, 1.0, 1.0, 0.5, 1.0, 0.5};
  SubtourSeparation separation(8, fsts);
  std::vector<std::vector<int>> found = separation.Violated(x, true);
  std::sort(found.begin(), found.end());
  const std::vector<std::vector<int>> expected{
      {0, 1, 2, 3}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 6, 7}};
  EXPECT_EQ(found, expected);
  for (const std::vector<int>& set : found) EXPECT_GT(separation.Excess(set, x), 1e-6);
}

}  // namespace
