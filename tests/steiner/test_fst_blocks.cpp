#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "steiner/exact/FstBlocks.h"
#include "tests/support/Draws.h"

namespace {

std::vector<FullSteinerTree> Trees(const std::vector<std::vector<int>>& terminalSets) {
  std::vector<FullSteinerTree> fsts;
  for (const std::vector<int>& terminals : terminalSets) fsts.push_back({terminals, {}, {}, 1.0});
  return fsts;
}

struct BlockCase {
  const char* name;
  int terminals;
  std::vector<std::vector<int>> fsts;
  std::vector<FstBlock> blocks;
};

TEST(FstBlocks, SmallHypergraphs) {
  const std::vector<BlockCase> cases = {
      {"Path", 3, {{0, 1}, {1, 2}}, {{{0, 1}, {0}}, {{1, 2}, {1}}}},
      {"TriangleWithPendant",
       4,
       {{0, 1}, {1, 2}, {0, 2}, {2, 3}},
       {{{0, 1, 2}, {0, 1, 2}}, {{2, 3}, {3}}}},
      // The three-terminal tree alone joins the two triangles and the leaf 2: it is a cut node
      // itself, and a block of its own.
      {"TreeThatSeparates",
       7,
       {{0, 1, 2}, {0, 3}, {3, 4}, {0, 4}, {1, 5}, {5, 6}, {1, 6}},
       {{{0, 1, 2}, {0}}, {{0, 3, 4}, {1, 2, 3}}, {{1, 5, 6}, {4, 5, 6}}}},
      {"TwoTreesOverOnePair", 3, {{0, 1}, {0, 1}, {1, 2}}, {{{0, 1}, {0, 1}}, {{1, 2}, {2}}}},
      {"OneCycleThroughATriple", 4, {{0, 1, 2}, {2, 3}, {0, 3}}, {{{0, 1, 2, 3}, {0, 1, 2}}}},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<FstBlock> blocks = FstBlocks(c.terminals, Trees(c.fsts));
    ASSERT_EQ(blocks.size(), c.blocks.size());
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      EXPECT_EQ(blocks[b].terminals, c.blocks[b].terminals) << "block " << b;
      EXPECT_EQ(blocks[b].fsts, c.blocks[b].fsts) << "block " << b;
    }
  }
}

// Whether the trees in `mask` (of those listed in `within`) join the terminals of `terminals`
// into one tree: no cycle, every terminal reached.
bool Spans(const std::vector<FullSteinerTree>& fsts, const std::vector<int>& within, int mask,
           const std::vector<int>& terminals) {
  std::vector<int> parent(64);
  for (int t : terminals) parent[t] = t;
  auto find = [&](int v) {
    while (parent[v] != v) v = parent[v];
    return v;
  };
  std::size_t joined = 0;
  for (std::size_t i = 0; i < within.size(); ++i) {
    if (!(mask >> i & 1)) continue;
    const std::vector<int>& ends = fsts[within[i]].terminals;
    for (std::size_t k = 1; k < ends.size(); ++k) {
      const int a = find(ends[0]), b = find(ends[k]);
      if (a == b) return false;
      parent[b] = a;
      ++joined;
    }
  }
  return joined + 1 == terminals.size();
}

// The decomposition's claim, over every subset of the trees of small random hypergraphs: a set
// spans the whole exactly when its trees in each block span that block; every tree is in one
// block, and the blocks' terminal counts less one add up to n - 1.
TEST(FstBlocks, SpanningTreesSplitOverTheBlocks) {
  CDraws draws(2025);
  int splits = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int n = 3 + draws.Int(6);
    std::vector<std::vector<int>> sets;
    // A random spanning tree of pairs keeps the hypergraph connected, then a few extra trees.
    for (int t = 1; t < n; ++t) sets.push_back({draws.Int(t), t});
    const int extra = draws.Int(6);
    for (int i = 0; i < extra; ++i) {
      std::vector<int> terminals;
      const int k = std::min(n, 2 + draws.Int(3));
      while (static_cast<int>(terminals.size()) < k) {
        const int t = draws.Int(n);
        if (std::find(terminals.begin(), terminals.end(), t) == terminals.end())
          terminals.push_back(t);
      }
      sets.push_back(terminals);
    }
    for (std::vector<int>& s : sets) std::sort(s.begin(), s.end());
    const std::vector<FullSteinerTree> fsts = Trees(sets);
    const std::vector<FstBlock> blocks = FstBlocks(n, fsts);
    const int m = static_cast<int>(fsts.size());
    std::vector<int> blockOf(m, -1), all(m), terminals(n);
    int pairs = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      pairs += static_cast<int>(blocks[b].terminals.size()) - 1;
      for (int f : blocks[b].fsts) {
        EXPECT_EQ(blockOf[f], -1);
        blockOf[f] = static_cast<int>(b);
      }
    }
    EXPECT_EQ(pairs, n - 1);
    for (int f = 0; f < m; ++f) {
      EXPECT_GE(blockOf[f], 0);
      all[f] = f;
    }
    for (int t = 0; t < n; ++t) terminals[t] = t;
    splits += blocks.size() > 1;
    for (int mask = 0; mask < (1 << m); ++mask) {
      bool everyBlock = true;
      for (const FstBlock& block : blocks) {
        int local = 0;
        for (std::size_t i = 0; i < block.fsts.size(); ++i)
          if (mask >> block.fsts[i] & 1) local |= 1 << i;
        everyBlock = everyBlock && Spans(fsts, block.fsts, local, block.terminals);
      }
      ASSERT_EQ(Spans(fsts, all, mask, terminals), everyBlock) << "mask " << mask;
    }
  }
  EXPECT_GT(splits, 50);
}

}  // namespace
