#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <vector>

#include "steiner/exact/ConcatenationParts.h"
#include "steiner/exact/SteinerFst.h"

// The shortest union of a generation's full trees that is a tree over all the points, by the
// concatenation alone (no time limit), with the rows of `incompatible` or without.
inline double ShortestUnion(const std::vector<DPOINT>& points, const FstSet& set,
                            const FstPairs& incompatible = {}, const SmtOptions& options = {}) {
  const int n = static_cast<int>(points.size());
  std::vector<int> start(n - 1);
  for (int j = 0; j < n - 1; ++j) start[j] = j;
  std::vector<char> chosen(set.fsts.size(), 0);
  double bound = 0.0;
  SmtResult result;
  EXPECT_TRUE(ConcatenateParts(n, set.fsts, start, options,
                               std::chrono::steady_clock::time_point::max(), chosen, bound, result,
                               incompatible));
  EXPECT_FALSE(result.stopped);
  double length = 0.0;
  for (std::size_t f = 0; f < set.fsts.size(); ++f)
    if (chosen[f]) length += set.fsts[f].length;
  return length;
}

// Every full tree of `cut` is one of `all`'s, over the same terminals and just as long.
inline void ExpectSubset(const FstSet& cut, const FstSet& all) {
  std::map<std::vector<int>, double> kept;
  for (const FullSteinerTree& tree : all.fsts) kept.emplace(tree.terminals, tree.length);
  for (const FullSteinerTree& tree : cut.fsts) {
    const auto it = kept.find(tree.terminals);
    ASSERT_NE(it, kept.end());
    EXPECT_EQ(it->second, tree.length);
  }
}

// Two generations that built the same equilateral points and kept the same full trees, bit for bit.
inline void ExpectSameFsts(const FstSet& a, const FstSet& b) {
  EXPECT_EQ(a.equilateralPoints, b.equilateralPoints);
  ASSERT_EQ(a.fsts.size(), b.fsts.size());
  for (std::size_t f = 0; f < a.fsts.size(); ++f) {
    EXPECT_EQ(a.fsts[f].terminals, b.fsts[f].terminals);
    EXPECT_EQ(a.fsts[f].edges, b.fsts[f].edges);
    EXPECT_EQ(a.fsts[f].length, b.fsts[f].length);
  }
}

// The default generation on 1, 2 and 5 threads is `made`, bit for bit.
inline void ExpectSameOnEveryThreadCount(const std::vector<DPOINT>& distinct, const FstSet& made) {
  for (int threads : {1, 2, 5}) {
    FstLimits limits;
    limits.threads = threads;
    ExpectSameFsts(GenerateFsts(distinct, limits), made);
  }
}

// A cut that `without` switches off: the generation with it keeps only full trees the one
// without keeps, each as long, builds fewer equilateral points (no more, unless `fewer`), and
// gives the same optimum; on 1, 2 and 5 threads it keeps the same full trees.
inline void ExpectCutKeepsTheOptimum(const std::vector<DPOINT>& distinct, const FstLimits& without,
                                     bool fewer) {
  const FstSet all = GenerateFsts(distinct, without);
  const FstSet cut = GenerateFsts(distinct, {});
  ASSERT_EQ(all.status, FstStatus::kComplete);
  ASSERT_EQ(cut.status, FstStatus::kComplete);
  if (fewer)
    EXPECT_LT(cut.equilateralPoints, all.equilateralPoints);
  else
    EXPECT_LE(cut.equilateralPoints, all.equilateralPoints);
  ExpectSubset(cut, all);
  const double optimum = ShortestUnion(distinct, all);
  EXPECT_NEAR(ShortestUnion(distinct, cut), optimum, 1e-12 * optimum);
  ExpectSameOnEveryThreadCount(distinct, cut);
}
