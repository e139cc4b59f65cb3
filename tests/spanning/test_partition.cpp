// One partition step of the ordering against the scans written out as they read: the same pivot,
// the same i and j, and every entry (length bits and key) in the same place, on ranges with
// many ties, lengths that are not numbers, and sizes on both sides of the block scans' start.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "spanning/PrunedSort.h"

namespace {

struct Table {
  std::vector<float> length;
  std::vector<std::uint32_t> key;
};

// The step as the table method states it: the median of three, the Hoare scans, the pivot's swap.
float OracleStep(Table& t, int lo, int hi, int& i, int& j) {
  auto swap = [&t](int a, int b) {
    std::swap(t.length[a], t.length[b]);
    std::swap(t.key[a], t.key[b]);
  };
  const int mid = (lo + hi) / 2;
  if (t.length[lo] > t.length[mid]) swap(lo, mid);
  if (t.length[lo] > t.length[hi]) swap(lo, hi);
  if (t.length[mid] > t.length[hi]) swap(mid, hi);
  swap(mid, hi - 1);
  const float pivot = t.length[hi - 1];
  i = lo;
  j = hi - 1;
  for (;;) {
    while (t.length[++i] < pivot) {
    }
    while (t.length[--j] > pivot) {
    }
    if (j < i) break;
    swap(i, j);
  }
  swap(i, hi - 1);
  return pivot;
}

std::vector<std::uint32_t> Bits(const std::vector<float>& v) {
  std::vector<std::uint32_t> out;
  for (float x : v) out.push_back(std::bit_cast<std::uint32_t>(x));
  return out;
}

// `distinct` lengths drawn at random (few of them: many ties), a NaN now and then when asked.
Table Drawn(int size, int distinct, bool withNaN, std::mt19937& draw) {
  Table t;
  std::uniform_int_distribution<int> value(0, distinct - 1);
  std::uniform_int_distribution<int> rare(0, 40);
  for (int k = 0; k < size; ++k) {
    const bool nan = withNaN && rare(draw) == 0;
    t.length.push_back(nan ? std::numeric_limits<float>::quiet_NaN()
                           : static_cast<float>(value(draw)) * 0.25f);
    t.key.push_back(static_cast<std::uint32_t>(k));
  }
  return t;
}

TEST(PartitionEdgeRange, SameStepAsTheScansWrittenOut) {
  std::mt19937 draw(17);
  const int sizes[] = {6, 7, 64, 200, 255, 256, 257, 300, 511, 640, 1000, 4097, 20000};
  const int distincts[] = {1, 2, 3, 10, 1000, 1 << 20};
  for (int size : sizes) {
    for (int distinct : distincts) {
      for (bool withNaN : {false, true}) {
        for (int round = 0; round < 4; ++round) {
          const Table start = Drawn(size + 9, distinct, withNaN, draw);
          // A range inside the table, so that nothing outside it may move.
          const int lo = round % 5, hi = lo + size - 1;
          Table expected = start, actual = start;
          int ei = 0, ej = 0, ai = 0, aj = 0;
          const float ep = OracleStep(expected, lo, hi, ei, ej);
          const float ap =
              PartitionEdgeRange(actual.length.data(), actual.key.data(), lo, hi, ai, aj);
          const std::string what = "size " + std::to_string(size) + ", lengths " +
                                   std::to_string(distinct) + (withNaN ? ", NaN" : "") +
                                   ", round " + std::to_string(round);
          EXPECT_EQ(std::bit_cast<std::uint32_t>(ap), std::bit_cast<std::uint32_t>(ep)) << what;
          EXPECT_EQ(ai, ei) << what;
          EXPECT_EQ(aj, ej) << what;
          EXPECT_EQ(actual.key, expected.key) << what;
          EXPECT_EQ(Bits(actual.length), Bits(expected.length)) << what;
        }
      }
    }
  }
}

// Sorted and reverse-sorted ranges put the crossing at the ends of the range.
TEST(PartitionEdgeRange, OrderedAndReversedRanges) {
  for (int size : {300, 1025, 5000}) {
    for (bool reversed : {false, true}) {
      for (int ties : {1, 7}) {
        Table start;
        for (int k = 0; k < size; ++k) {
          const int v = (reversed ? size - k : k) / ties;
          start.length.push_back(static_cast<float>(v));
          start.key.push_back(static_cast<std::uint32_t>(k));
        }
        Table expected = start, actual = start;
        int ei = 0, ej = 0, ai = 0, aj = 0;
        OracleStep(expected, 0, size - 1, ei, ej);
        PartitionEdgeRange(actual.length.data(), actual.key.data(), 0, size - 1, ai, aj);
        EXPECT_EQ(ai, ei) << size << reversed << ties;
        EXPECT_EQ(aj, ej) << size << reversed << ties;
        EXPECT_EQ(actual.key, expected.key) << size << reversed << ties;
      }
    }
  }
}

}  // namespace
