// The replayed ordering against the stored one: the same entries in the same order, whatever
// part of the table it may hold at once.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/Services.h"
#include "model/QuelvoDoc.h"
#include "spanning/EdgeTable.h"
#include "spanning/PrunedSort.h"
#include "spanning/ReplaySort.h"
#include "tests/support/Draws.h"
#include "tests/support/Points.h"
#include "tests/support/document/DocumentPoints.h"

namespace {

using Points = std::vector<FPOINT>;

struct Ordered {
  std::vector<std::uint32_t> lengthBits;
  std::vector<std::uint32_t> key;
  int prefix = 0;
};

// The table as the table method fills it, through SortEdgePrefix.
Ordered StoredOrder(const Points& p, float bound) {
  const int n = static_cast<int>(p.size());
  std::vector<float> length;
  Ordered out;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      length.push_back(static_cast<float>(SquaredDistance(p[i], p[j])));
      out.key.push_back(PackEdgeKey(i, j));
    }
  }
  out.prefix = SortEdgePrefix(length.data(), out.key.data(), EdgeCount(n), bound);
  out.key.resize(out.prefix);
  for (int e = 0; e < out.prefix; ++e)
    out.lengthBits.push_back(std::bit_cast<std::uint32_t>(length[e]));
  return out;
}

Ordered ReplayedOrder(const Points& p, float bound, std::uint64_t budgetBytes, int stopAfter = -1) {
  Ordered out;
  CReplayOptions options;
  options.budgetBytes = budgetBytes;
  out.prefix =
      ReplaySortedPrefix(p.data(), static_cast<int>(p.size()), bound, options,
                         [&](const float* length, const std::uint32_t* key, int count) {
                           for (int e = 0; e < count; ++e) {
                             out.lengthBits.push_back(std::bit_cast<std::uint32_t>(length[e]));
                             out.key.push_back(key[e]);
                           }
                           return stopAfter < 0 || static_cast<int>(out.key.size()) < stopAfter;
                         });
  return out;
}

// Five more copies of every fifth point (of a count divisible by five), appended in a scrambled
// order.
Points EveryFifthSixTimes(Points p) {
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i) p.push_back(p[(i * 5 + 3) % n]);
  return p;
}

struct Case {
  std::string name;
  Points points;
};

std::vector<Case> Cases() {
  return {
      {"generated 1 x 1", GeneratedField(300, 1.0f, 1.0f, 1)},
      {"generated 32767 x 32767", GeneratedField(260, 32767.0f, 32767.0f, 2)},
      {"lattice 12 x 12", IntegerLattice(250, 12, 3)},
      {"lattice 4 x 4", IntegerLattice(120, 4, 4)},
      {"every point twice", EveryPointDoubled(GeneratedField(150, 1.0f, 1.0f, 5))},
      {"every fifth point six times", EveryFifthSixTimes(GeneratedField(150, 1.0f, 1.0f, 5))},
      {"one location", Points(60, FPOINT{0.5f, 0.5f})},
      {"a few points", GeneratedField(7, 1.0f, 1.0f, 6)},
  };
}

// Budgets from a few entries (almost every step replayed) to the whole table.
constexpr std::uint64_t kBudgets[] = {64, 8 * 40, 8 * 700, 8 * 5000, std::uint64_t{1} << 30};

TEST(ReplaySortTest, SameOrderAsTheStoredTable) {
  for (const Case& c : Cases()) {
    const Points& p = c.points;
    const Ordered whole = StoredOrder(p, INFINITY);
    std::vector<float> bounds = {INFINITY, 0.0f};
    if (!whole.lengthBits.empty()) {
      for (size_t at : {whole.lengthBits.size() / 50, whole.lengthBits.size() / 3}) {
        bounds.push_back(std::bit_cast<float>(whole.lengthBits[at]));
      }
    }
    for (float bound : bounds) {
      const Ordered stored = bound == INFINITY ? whole : StoredOrder(p, bound);
      for (std::uint64_t budget : kBudgets) {
        const std::string what =
            c.name + ", bound " + std::to_string(bound) + ", budget " + std::to_string(budget);
        const Ordered replayed = ReplayedOrder(p, bound, budget);
        EXPECT_EQ(replayed.prefix, stored.prefix) << what;
        EXPECT_EQ(replayed.key, stored.key) << what;
        EXPECT_EQ(replayed.lengthBits, stored.lengthBits) << what;
      }
    }
  }
}

TEST(ReplaySortTest, SinkCanStopTheOrdering) {
  const Points p = IntegerLattice(200, 10, 7);
  const Ordered stored = StoredOrder(p, INFINITY);
  const Ordered replayed = ReplayedOrder(p, INFINITY, 64, 1000);
  EXPECT_EQ(replayed.prefix, static_cast<int>(replayed.key.size()));
  ASSERT_GE(replayed.key.size(), 1000u);
  ASSERT_LT(replayed.key.size(), stored.key.size());
  EXPECT_TRUE(std::equal(replayed.key.begin(), replayed.key.end(), stored.key.begin()));
}

TEST(ReplaySortTest, EmptyTables) {
  for (int n : {0, 1}) {
    const Points p(n, FPOINT{0.0f, 0.0f});
    EXPECT_EQ(ReplayedOrder(p, INFINITY, 64).prefix, 0);
  }
}

}  // namespace
