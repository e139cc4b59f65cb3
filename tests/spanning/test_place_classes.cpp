// Nodes at a few places: the ordering found from the classes of their lengths against the
// table's own ordering, entry for entry, and the MST against the table method, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "model/QuelvoDoc.h"
#include "spanning/ClassPartition.h"
#include "spanning/ClassSort.h"
#include "spanning/EdgeTable.h"
#include "spanning/PlaceClasses.h"
#include "spanning/PrunedSort.h"
#include "spanning/SpanningOptions.h"
#include "tests/support/document/MstRuns.h"

namespace {

using Points = std::vector<FPOINT>;

// Places with lengths that repeat between pairs (the corners of a square, a point at the
// centre), two places closer than a float can tell apart squared, and an irregular spread.
const Points kPlaces = {{0.0f, 0.0f}, {1.0f, 0.0f},   {0.0f, 1.0f},  {1.0f, 1.0f},
                        {0.5f, 0.5f}, {1e-30f, 0.0f}, {0.25f, 3.0f}, {-2.0f, 1.5f}};

// `n` nodes over the first `k` places: shuffled, in runs, or in runs with a few strays.
Points Layout(int n, int k, int shape, std::mt19937& draw) {
  Points points;
  for (int i = 0; i < n; ++i) points.push_back(kPlaces[i * k / n]);
  if (shape == 0) std::shuffle(points.begin(), points.end(), draw);
  if (shape == 2) {
    for (int s = 0; s < n / 20 + 1; ++s) std::swap(points[draw() % n], points[draw() % n]);
  }
  return points;
}

std::string Name(int n, int k, int shape) {
  static const char* shapes[] = {"shuffled", "in runs", "in runs with strays"};
  return std::to_string(n) + " nodes at " + std::to_string(k) + " places, " + shapes[shape];
}

TEST(PlaceClasses, PlacesAndClassesOfLengths) {
  const Points points = {{0, 0}, {1, 0}, {0, 0}, {-0.0f, 0}, {0, 1}, {1e-30f, 0}};
  const std::optional<CPlaceClasses> places = CPlaceClasses::Find(points.data(), 6);
  ASSERT_TRUE(places);
  EXPECT_EQ(places->Places(), 4);  // a zero of either sign is one place
  EXPECT_EQ(places->Members(0), (std::vector<int>{0, 2, 3}));
  // Lengths 0 (a place with itself, and the place 1e-30 away), 1 and 2, in rising order.
  ASSERT_EQ(places->Classes(), 3);
  EXPECT_EQ(places->Length(0), 0.0f);
  EXPECT_EQ(places->Length(2), 2.0f);
  EXPECT_EQ(places->Class(0, 3), 0);
  EXPECT_EQ(places->Class(1, 2), 2);
  std::vector<std::uint8_t> table(EdgeCount(6));
  places->FillTable(table.data());
  for (int a = 0, t = 0; a < 6; ++a) {
    for (int b = a + 1; b < 6; ++b, ++t) {
      EXPECT_EQ(places->Length(table[t]),
                static_cast<float>(SquaredDistance(points[a], points[b])));
    }
  }

  Points nine;
  for (int k = 0; k < 9; ++k) nine.push_back({static_cast<float>(k), 0.0f});
  EXPECT_FALSE(CPlaceClasses::Find(nine.data(), 9));
  nine.pop_back();
  EXPECT_TRUE(CPlaceClasses::Find(nine.data(), 8));
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(CPlaceClasses::Find(Points{{0, 0}, {inf, 0}}.data(), 2));
}

// Sizes from a table of a few entries to tables whose first steps are taken over the classes
// (more than the 4096 entries read out whole) and whose first step shares its swaps out (3000
// nodes), at two to eight places: the whole ordering, with a sink that refuses nothing, is the
// table's own.
TEST(PlaceClasses, OrderingIsTheTableOrderingsOwn) {
  std::mt19937 draw(23);
  for (int n : {4, 40, 95, 300, 1100, 3000}) {
    for (int k : {2, 3, 5, 8}) {
      for (int shape : {0, 1, 2}) {
        if (k > n || (n > 2000 && (shape != 0 || k % 3 != 2))) continue;
        const Points points = Layout(n, k, shape, draw);
        SCOPED_TRACE(Name(n, k, shape));
        CQuelvoDoc doc;
        LoadPoints(doc, points);
        doc.BuildMstEdges();
        doc.SortEdges(EdgeCount(n));
        const std::optional<CPlaceClasses> places = CPlaceClasses::Find(points.data(), n);
        ASSERT_TRUE(places);
        std::vector<float> length;
        std::vector<std::uint32_t> key;
        ReplayByPlaceClasses(
            points.data(), n, *places, [](float) { return false; },
            [&](const float* l, const std::uint32_t* k, int run) {
              length.insert(length.end(), l, l + run);
              key.insert(key.end(), k, k + run);
              return true;
            });
        ASSERT_EQ(key.size(), static_cast<size_t>(EdgeCount(n)));
        EXPECT_TRUE(std::equal(key.begin(), key.end(), doc.m_pEdgeKey.get()));
        EXPECT_TRUE(std::equal(length.begin(), length.end(), doc.m_pEdgeLength.get()));
      }
    }
  }
}

// A step over more entries than one thread's share: the classes it leaves, its marks and where
// the scans end are the same on one thread and on several, and the classes and the ends are
// those of the table's own step over the lengths.
TEST(PlaceClasses, StepSharedOutIsTheTableStep) {
  std::mt19937 draw(3);
  Points points;
  for (int k = 0; k < 4; ++k) points.push_back(kPlaces[k]);
  const std::optional<CPlaceClasses> places = CPlaceClasses::Find(points.data(), 4);
  ASSERT_TRUE(places);
  ASSERT_EQ(places->Classes(), 3);
  for (int trial = 0; trial < 3; ++trial) {
    const int size = (1 << 22) + 1000 * trial + 7;
    std::vector<std::uint8_t> classes(size);
    for (std::uint8_t& c : classes)
      c = static_cast<std::uint8_t>(draw() % std::min(trial + 2, places->Classes()));
    std::vector<float> length(size);
    std::vector<std::uint32_t> key(size);
    for (int p = 0; p < size; ++p) {
      length[p] = places->Length(classes[p]);
      key[p] = static_cast<std::uint32_t>(p);
    }
    int i = 0, j = 0;
    PartitionEdgeRange(length.data(), key.data(), 0, size - 1, i, j);
    std::vector<std::uint8_t> alone = classes;
    const replay::CStepMarks one = PartitionClasses(alone.data(), 0, size - 1, *places, 1);
    EXPECT_EQ(one.i, i);
    EXPECT_EQ(one.j, j);
    for (int p = 0; p < size; ++p) ASSERT_EQ(places->Length(alone[p]), length[p]) << p;
    for (int threads : {2, 5, 8}) {
      std::vector<std::uint8_t> shared = classes;
      const replay::CStepMarks many =
          PartitionClasses(shared.data(), 0, size - 1, *places, threads);
      EXPECT_EQ(shared, alone) << threads << " threads";
      EXPECT_EQ(many.bits, one.bits) << threads << " threads";
      EXPECT_EQ(many.i, one.i);
      EXPECT_EQ(many.j, one.j);
    }
  }
}

// The MST passes over what it would refuse: the tree and its statistics are still the table
// method's, at every layout, and the table method is not asked.
TEST(PlaceClasses, MstIsTheTableMethods) {
  std::mt19937 draw(5);
  for (int n : {2, 9, 150, 700, 2600}) {
    for (int k : {2, 3, 4, 6, 8}) {
      for (int shape : {0, 1, 2}) {
        if (k > n) continue;
        const Points points = Layout(n, k, shape, draw);
        SCOPED_TRACE(Name(n, k, shape));
        CSpanningCounters ways;
        CSpanningOptions options;
        options.counters = &ways;
        EXPECT_EQ(SolveMstWith(points, options), SolveMstWith(points, FullMethod()));
        EXPECT_EQ(ways.full, 0);
        if (n >= 150) {
          EXPECT_EQ(ways.replayed, 1);
        }
      }
    }
  }
}

}  // namespace
