/*
 * Checks the table that holds the length and packed node pair of each candidate edge, from
 * building it through sorting it to joining components by label. Lengths and keys sit in two
 * parallel arrays of the document, so the sort tests give every entry its starting position as key
 * and can then read both the order and the pairing from the result. Equal lengths get exact
 * expected orders, because the sort is not stable and its tie order is part of the checked result.
 * Each test fills or builds the table before calling the document's methods on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "framework/Services.h"
#include "model/QuelvoDoc.h"
#include "spanning/EdgeTable.h"
#include "tests/support/Points.h"
#include "tests/support/document/DocumentPoints.h"

namespace {

// A candidate table whose keys are the entries' starting positions, so the sorted keys read
// as the order the sort left the entries in.
void SetTable(CQuelvoDoc& doc, const std::vector<float>& lengths) {
  const size_t n = lengths.size();
  // Both arrays get exactly n entries and replace whatever table the document held.
  doc.m_pEdgeLength = std::make_unique<float[]>(n);
  doc.m_pEdgeKey = std::make_unique<std::uint32_t[]>(n);
  for (size_t k = 0; k < n; ++k) {
    doc.m_pEdgeLength[k] = lengths[k];
    doc.m_pEdgeKey[k] = static_cast<std::uint32_t>(k);
  }
}

// Copies the first count keys, so count must not exceed the table's size.
std::vector<std::uint32_t> Keys(const CQuelvoDoc& doc, int count) {
  return std::vector<std::uint32_t>(doc.m_pEdgeKey.get(), doc.m_pEdgeKey.get() + count);
}

struct SortCase {
  const char* name;
  std::vector<float> lengths;
  std::vector<std::uint32_t> order;  // starting positions, in sorted order
};

// Up to five equal entries keep their order, while six already come out as 0, 3, 4, 2, 1, 5. A
// change to the partitioning can therefore fail here even though the lengths are still ascending.
TEST(SortEdges, TieOrderOfTheQuicksortAndTheInsertionPass) {
  const std::vector<SortCase> cases = {
      {"one entry", {3}, {0}},
      {"five equal: insertion pass only", {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4}},
      {"six equal", {1, 1, 1, 1, 1, 1}, {0, 3, 4, 2, 1, 5}},
      {"eight equal", {1, 1, 1, 1, 1, 1, 1, 1}, {0, 5, 4, 6, 3, 1, 2, 7}},
      {"six falling", {5, 4, 3, 2, 1, 0}, {5, 4, 3, 2, 1, 0}},
      {"five falling", {4, 3, 2, 1, 0}, {4, 3, 2, 1, 0}},
      // Longer ties: several partitions, the recursion on the left and the loop on the right.
      {"twenty equal", std::vector<float>(20, 1.0f), {0, 12, 13, 11, 14, 16, 17, 15, 10, 18,
                                                      9, 7,  1,  2,  8,  3,  5,  6,  4,  19}},
      {"thirty of three values",
       {0, 2, 0, 1, 0, 1, 2, 0, 2, 0, 1, 0, 1, 2, 0, 2, 0, 1, 0, 1, 2, 0, 2, 0, 1, 0, 1, 2, 0, 2},
       {0,  28, 16, 11, 18, 23, 25, 21, 9, 14, 4,  7,  2,  3, 24,
        26, 10, 17, 19, 12, 5,  8,  27, 1, 13, 22, 15, 20, 6, 29}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    CQuelvoDoc doc;
    SetTable(doc, c.lengths);
    const int count = static_cast<int>(c.lengths.size());
    doc.SortEdges(count);
    EXPECT_EQ(Keys(doc, count), c.order);
    // order[k] is also the index of the length that must now be at k, so a key that moved without
    // its length fails here.
    for (int k = 0; k < count; ++k) EXPECT_EQ(doc.m_pEdgeLength[k], c.lengths[c.order[k]]);
  }
}

TEST(SortEdges, EmptyTableIsLeftAlone) {
  CQuelvoDoc doc;
  // The first call comes before the test has set any table, the second after one of zero entries.
  doc.SortEdges(0);
  SetTable(doc, {});
  doc.SortEdges(0);
  // A zero-length array still has a non-null pointer, so this shows that sorting did not release
  // the table.
  EXPECT_TRUE(doc.m_pEdgeLength);
}

TEST(SortEdges, QuicksortLeavesFiveOrFewerEntriesUnchanged) {
  CQuelvoDoc doc;
  SetTable(doc, {9, 7, 5, 3, 1, 0});
  // Both bounds are inclusive: 1 to 5 covers the five falling entries 7, 5, 3, 1, 0, which stay as
  // they are.
  doc.QuickSortEdges(1, 5);
  EXPECT_EQ(Keys(doc, 6), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
  // Sorts 7, 5, 3 at positions 1 to 3, which reverses keys 1, 2, 3. The larger 9 before them and
  // the smaller 1 and 0 after them must not move.
  doc.InsertionSortEdges(1, 3);
  EXPECT_EQ(Keys(doc, 6), (std::vector<std::uint32_t>{0, 3, 2, 1, 4, 5}));
}

// On a long table with many repeated lengths the result is ascending and every length still
// carries its own key.
TEST(SortEdges, LongTableIsAscendingWithPairsKept) {
  fw::SeedRandom(11);
  std::vector<float> lengths(20000);
  // Only 300 different values for 20000 entries, so long ties are certain; whole numbers this
  // small are exact in a float.
  for (float& l : lengths) l = static_cast<float>(fw::Random() % 300);
  CQuelvoDoc doc;
  SetTable(doc, lengths);
  doc.SortEdges(static_cast<int>(lengths.size()));
  std::vector<bool> seen(lengths.size(), false);
  for (size_t k = 0; k < lengths.size(); ++k) {
    if (k > 0) {
      ASSERT_LE(doc.m_pEdgeLength[k - 1], doc.m_pEdgeLength[k]);
    }
    const std::uint32_t key = doc.m_pEdgeKey[k];
    // No key may turn up twice, otherwise one entry was copied over another.
    ASSERT_FALSE(seen[key]);
    seen[key] = true;
    EXPECT_EQ(doc.m_pEdgeLength[k], lengths[key]);
  }
}

TEST(SwapEdges, ExchangesLengthAndKeyBitForBit) {
  CQuelvoDoc doc;
  const float quiet = std::bit_cast<float>(0x7FC01234u);
  SetTable(doc, {-0.0f, quiet});
  doc.SwapEdges(0, 1);
  // Compared as bits, because a NaN is unequal even to itself and -0.0f equals 0.0f, so a float
  // comparison could not check either value.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(doc.m_pEdgeLength[0]), 0x7FC01234u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(doc.m_pEdgeLength[1]), 0x80000000u);
  EXPECT_EQ(Keys(doc, 2), (std::vector<std::uint32_t>{1, 0}));
}

TEST(BuildMstEdges, FourCornersTableAndItsOrder) {
  CQuelvoDoc doc;
  LoadPoints(doc, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  doc.BuildMstEdges();
  // The smaller node is in the upper 16 bits: 0x10002 is the pair (1, 2), a diagonal with squared
  // length 2.
  const std::vector<std::uint32_t> tableKeys = {0x00001, 0x00002, 0x00003,
                                                0x10002, 0x10003, 0x20003};
  EXPECT_EQ(Keys(doc, 6), tableKeys);
  const std::vector<float> tableLengths = {1, 1, 2, 2, 1, 1};
  EXPECT_EQ(std::vector<float>(doc.m_pEdgeLength.get(), doc.m_pEdgeLength.get() + 6), tableLengths);
  doc.SortEdges(6);
  // The four sides of length 1 come first, but not in table order: 0x00002 ends up behind 0x20003.
  const std::vector<std::uint32_t> sorted = {0x00001, 0x10003, 0x20003, 0x00002, 0x10002, 0x00003};
  EXPECT_EQ(Keys(doc, 6), sorted);
}

TEST(BuildMstEdges, OneAndTwoPoints) {
  CQuelvoDoc one;
  LoadPoints(one, {{0.25f, 0.5f}});
  one.BuildMstEdges();
  EXPECT_EQ(EdgeCount(1), 0);
  one.SortEdges(0);

  CQuelvoDoc two;
  LoadPoints(two, {{0, 0}, {3, 4}});
  two.BuildMstEdges();
  EXPECT_EQ(two.m_pEdgeKey[0], 1u);
  EXPECT_EQ(KeyFirst(two.m_pEdgeKey[0]), 0);
  EXPECT_EQ(KeySecond(two.m_pEdgeKey[0]), 1);
  // Lengths stay squared: 3 * 3 + 4 * 4 = 25, with no root taken.
  EXPECT_EQ(two.m_pEdgeLength[0], 25.0f);
}

// The pair (i, j) sits at i*n - i(i+1)/2 + (j - i - 1), its length the double squared
// distance rounded once to float.
TEST(BuildMstEdges, LexicographicTableOfRoundedSquaredLengths) {
  std::vector<FPOINT> points;
  for (int i = 0; i < 7; ++i)
    points.push_back({0.1f * static_cast<float>(i * i), 0.3f * static_cast<float>(i % 3)});
  CQuelvoDoc doc;
  LoadPoints(doc, points);
  doc.BuildMstEdges();
  const int n = 7;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      // For i = 2, j = 4 this is 14 - 3 + 1 = 12: rows 0 and 1 hold 6 + 5 entries, and (2, 3)
      // takes position 11.
      const int k = i * n - i * (i + 1) / 2 + (j - i - 1);
      EXPECT_EQ(KeyFirst(doc.m_pEdgeKey[k]), i);
      EXPECT_EQ(KeySecond(doc.m_pEdgeKey[k]), j);
      // Widening one operand makes the whole subtraction run in double; a float subtraction could
      // round before the squaring.
      const double dx = static_cast<double>(points[i].x) - points[j].x;
      const double dy = static_cast<double>(points[i].y) - points[j].y;
      EXPECT_EQ(doc.m_pEdgeLength[k], static_cast<float>(dx * dx + dy * dy));
    }
  }
}

TEST(SquaredDistance, IsNotRoundedToFloat) {
  const double d = SquaredDistance({0.1f, 0.0f}, {0.0f, 0.3f});
  const double x = static_cast<double>(0.1f);
  const double y = static_cast<double>(0.3f);
  EXPECT_EQ(d, x * x + y * y);
  // Makes sure these inputs can tell the difference: their sum does not fit a float exactly.
  EXPECT_NE(d, static_cast<double>(static_cast<float>(d)));
}

TEST(EdgeKeys, PackAndUnpackTheWholeNodeSpace) {
  const std::uint32_t key = PackEdgeKey(32766, 32767);
  EXPECT_EQ(key, 0x7FFE7FFFu);
  EXPECT_EQ(KeyFirst(key), 32766);
  EXPECT_EQ(KeySecond(key), 32767);
  // 32768 * 32767 / 2, which still fits a signed 32-bit int.
  EXPECT_EQ(EdgeCount(kMaxNodes), 536854528);
}

// Label 0 means unlabelled. The result is 1 for a join and 0 for a refusal, and the next label
// advances only when both nodes were unlabelled.
struct JoinCase {
  const char* name;
  std::vector<std::int16_t> before;
  std::int16_t nextBefore;
  int i, j, count;
  int result;
  std::vector<std::int16_t> after;
  std::int16_t nextAfter;
};

TEST(JoinComponents, Cases) {
  const std::vector<JoinCase> cases = {
      {"two unlabelled nodes take the next label", {0, 0, 0}, 4, 0, 2, 3, 1, {4, 0, 4}, 5},
      {"unlabelled i joins j's component", {0, 6, 6}, 7, 0, 1, 3, 1, {6, 6, 6}, 7},
      {"unlabelled j joins i's component", {6, 0, 0}, 7, 0, 2, 3, 1, {6, 0, 6}, 7},
      {"same component is refused", {3, 3, 0}, 4, 0, 1, 3, 0, {3, 3, 0}, 4},
      {"merge relabels j's whole component, before j too",
       {5, 7, 5, 7, 0, 7},
       8,
       2,
       3,
       6,
       1,
       {5, 5, 5, 5, 0, 5},
       8},
      {"merge scans only the first count labels", {1, 2, 2}, 3, 0, 1, 2, 1, {1, 1, 2}, 3},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    CQuelvoDoc doc;
    doc.m_pLabel = std::make_unique<std::int16_t[]>(c.before.size());
    std::copy(c.before.begin(), c.before.end(), doc.m_pLabel.get());
    doc.m_nNextLabel = c.nextBefore;
    EXPECT_EQ(doc.JoinComponents(c.i, c.j, c.count), c.result);
    // Compares the whole array rather than the first count labels, so a write beyond count shows:
    // with count 2, {1, 2, 2} must become {1, 1, 2}.
    EXPECT_EQ(std::vector<std::int16_t>(doc.m_pLabel.get(), doc.m_pLabel.get() + c.before.size()),
              c.after);
    EXPECT_EQ(doc.m_nNextLabel, c.nextAfter);
  }
}

// Squared lengths that are not numbers come from points at an infinite coordinate (a field
// generated at the largest float size). The sort's scans stop at them, so it stays within the
// table and keeps every entry.
TEST(SortEdges, LengthsThatAreNotNumbersStayWithinTheTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::uint32_t state = 7;
  for (int round = 0; round < 200; ++round) {
    // Unsigned arithmetic wraps, so every run draws the same tables. The first step gives 4029102,
    // whose upper half is 61, hence 61 % 40 + 1 = 22 entries.
    state = state * 214013u + 2531011u;
    const int count = 1 + static_cast<int>((state >> 16) % 40);
    const float pool[5] = {nan, inf, 0.0f, 1.0f, 2.0f};
    CQuelvoDoc doc;
    doc.m_pEdgeLength = std::make_unique<float[]>(count);
    doc.m_pEdgeKey = std::make_unique<std::uint32_t[]>(count);
    std::vector<std::uint32_t> lengthOf(count);
    for (int k = 0; k < count; ++k) {
      state = state * 214013u + 2531011u;
      doc.m_pEdgeLength[k] = pool[(state >> 16) % 5];
      doc.m_pEdgeKey[k] = static_cast<std::uint32_t>(k);
      // Kept as bits so that a NaN can be matched with its key after the sort.
      lengthOf[k] = std::bit_cast<std::uint32_t>(doc.m_pEdgeLength[k]);
    }
    doc.SortEdges(count);
    std::vector<bool> seen(count, false);
    for (int k = 0; k < count; ++k) {
      const std::uint32_t key = doc.m_pEdgeKey[k];
      // Has to stop the test before key is used as an index. Ascending order is not checked, since
      // comparisons with a NaN are false.
      ASSERT_LT(key, static_cast<std::uint32_t>(count));
      EXPECT_FALSE(seen[key]);
      seen[key] = true;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(doc.m_pEdgeLength[k]), lengthOf[key])
          << "the length moves with its key";
    }
  }
}

}  // namespace
