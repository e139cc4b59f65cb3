// Sets whose candidate table has one length (coincident points): the known order of equal
// lengths against the table's own ordering, and the MST against the table method, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/QuelvoDoc.h"
#include "spanning/EdgeTable.h"
#include "spanning/EqualLengthOrder.h"
#include "spanning/PairTable.h"
#include "spanning/PrunedSort.h"
#include "spanning/ReplaySort.h"
#include "spanning/SpanningOptions.h"
#include "tests/support/document/MstRuns.h"

namespace {

using Points = std::vector<FPOINT>;

// Table sizes around the untouched ranges of five, the first partition steps and the short
// ranges the walk reads out whole (4096), over a few levels of steps: the replayed ordering of
// coincident points is the table's own, entry for entry.
TEST(EqualLengths, OrderIsTheTableOrderingsOwn) {
  for (int n : {2, 3, 4, 5, 6, 7, 8, 12, 50, 91, 92, 93, 128, 300, 777, 1201}) {
    SCOPED_TRACE(n);
    const Points points(n, FPOINT{0.5f, 0.25f});
    CQuelvoDoc doc;
    LoadPoints(doc, points);
    doc.BuildMstEdges();
    doc.SortEdges(EdgeCount(n));
    std::vector<std::uint32_t> delivered;
    const int count =
        ReplaySortedPrefix(points.data(), n, std::numeric_limits<float>::infinity(), {},
                           [&](const float* length, const std::uint32_t* key, int run) {
                             for (int k = 0; k < run; ++k) EXPECT_EQ(length[k], 0.0f);
                             delivered.insert(delivered.end(), key, key + run);
                             return true;
                           });
    ASSERT_EQ(count, EdgeCount(n));
    const std::vector<std::uint32_t> table(doc.m_pEdgeKey.get(),
                                           doc.m_pEdgeKey.get() + EdgeCount(n));
    EXPECT_EQ(delivered, table);
  }
}

// A table held in memory, read as a stage of the replay reads it.
class CArrayReader : public replay::CReader {
 public:
  explicit CArrayReader(const std::vector<replay::CEntry>& entries) : m_entries(entries) {}
  void Read(const int* positions, int count, replay::CEntry* out) override {
    for (int k = 0; k < count; ++k) out[k] = m_entries[positions[k]];
  }

 private:
  const std::vector<replay::CEntry>& m_entries;
};

// Lengths in runs of a few values, long and short, against the table's own ordering of them:
// the whole range, and a range inside a longer table.
TEST(EqualLengths, RunsOfLengthsInTheTableOrderingsOrder) {
  std::mt19937 draw(11);
  const float values[] = {0.0f, 1.0f, 2.0f, 0.5f};
  for (int size : {6, 7, 40, 4096, 4097, 9000, 30000, 200000}) {
    for (int kinds : {1, 2, 3, 4}) {
      for (int trial = 0; trial < 3; ++trial) {
        std::vector<replay::CEntry> table;
        const int pad = trial == 2 ? 17 : 0;
        while (static_cast<int>(table.size()) < size + 2 * pad) {
          const float v = values[draw() % kinds];
          const int run = 1 + static_cast<int>(draw() % (trial == 0 ? 8 : 5000));
          for (int k = 0; k < run; ++k)
            table.push_back({v, static_cast<std::uint32_t>(table.size())});
        }
        table.resize(size + 2 * pad);
        std::vector<float> length;
        std::vector<std::uint32_t> key;
        for (int p = pad; p < pad + size; ++p) {
          length.push_back(table[p].length);
          key.push_back(table[p].key);
        }
        int prefixEnd = size;
        QuickSortEdgeRange(length.data(), key.data(), 0, size - 1,
                           std::numeric_limits<float>::infinity(), prefixEnd);
        InsertionSortEdgeRange(length.data(), key.data(), 0, size - 1);
        CArrayReader reader(table);
        std::vector<std::uint32_t> walked;
        const LengthRunsWalk way =
            WalkLengthRuns(reader, pad, pad + size - 1, std::numeric_limits<float>::infinity(),
                           1 << 20, [&](const float*, const std::uint32_t* k, int run) {
                             walked.insert(walked.end(), k, k + run);
                             return true;
                           });
        EXPECT_EQ(way, LengthRunsWalk::kDone);
        EXPECT_EQ(walked, key) << size << " entries, " << kinds << " lengths, trial " << trial;
      }
    }
  }
}

// The walk cut into segments, walked one after the other through readers of their own, is the
// whole walk: around the read-out length, with entries left between parts, over a few levels.
TEST(EqualLengths, SegmentsInTurnAreTheWholeWalk) {
  for (int size : {1, 4096, 4097, 9000, 70000}) {
    std::vector<replay::CEntry> table;
    for (int p = 0; p < size + 3; ++p) table.push_back({1.0f, static_cast<std::uint32_t>(p)});
    auto collect = [](std::vector<std::uint32_t>& into) {
      return [&into](const float*, const std::uint32_t* k, int run) {
        into.insert(into.end(), k, k + run);
        return true;
      };
    };
    std::vector<std::uint32_t> whole;
    CArrayReader reader(table);
    WalkEqualLengths(reader, 3, size + 2, collect(whole));
    for (int most : {0, 4096, 5000, 20000}) {
      const CEqualLengthSegments segments(3, size + 2, most);
      std::vector<std::uint32_t> cut;
      for (int s = 0; s < segments.Count(); ++s) {
        CArrayReader own(table);
        segments.Walk(s, own, collect(cut));
      }
      EXPECT_EQ(cut, whole) << size << " entries, segments up to " << most;
    }
  }
}

// The edge cases of the ordering: six equal lengths e0 to e5 come out e0, e3, e4, e2, e1, e5,
// eight as e0, e5, e4, e6, e3, e1, e2, e7.
TEST(EqualLengths, SourcesOfSixAndEight) {
  const std::vector<long long> six = {0, 3, 4, 2, 1, 5};
  const std::vector<long long> eight = {0, 5, 4, 6, 3, 1, 2, 7};
  for (int p = 0; p < 6; ++p) EXPECT_EQ(EqualLengthSource(p, 6), six[p]);
  for (int p = 0; p < 8; ++p) EXPECT_EQ(EqualLengthSource(p, 8), eight[p]);
}

TEST(EqualLengths, OnlyTablesOfOneLength) {
  EXPECT_TRUE(AllLengthsEqualZero(Points(3, FPOINT{7.0f, -2.0f}).data(), 3));
  // Closer than a float can tell apart squared.
  EXPECT_TRUE(AllLengthsEqualZero(Points{{0.0f, 0.0f}, {1e-30f, 0.0f}, {0.0f, -1e-30f}}.data(), 3));
  EXPECT_FALSE(AllLengthsEqualZero(Points{{0.0f, 0.0f}, {1e-20f, 0.0f}}.data(), 2));
  EXPECT_FALSE(AllLengthsEqualZero(Points{{0.0f, 0.0f}, {1.0f, 1.0f}}.data(), 2));
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(AllLengthsEqualZero(Points{{inf, 0.0f}, {inf, 0.0f}}.data(), 2));
}

// Coincident points, and points whose squared distances vanish as floats: the tree and its
// statistics are the table method's.
TEST(EqualLengths, MstOfCoincidentPointsIsTheTableMethods) {
  std::vector<Points> sets;
  for (int n : {1, 2, 3, 5, 6, 9, 40, 100, 1000, 2500})
    sets.push_back(Points(n, FPOINT{3.0f, 4.0f}));
  Points close;
  for (int k = 0; k < 300; ++k) close.push_back({1e-30f * static_cast<float>(k % 7), 2e-31f * k});
  sets.push_back(close);
  for (const Points& points : sets) {
    SCOPED_TRACE(points.size());
    CSpanningCounters ways;
    CSpanningOptions options;
    options.counters = &ways;
    const MstResult fast = SolveMstWith(points, options);
    EXPECT_EQ(fast, SolveMstWith(points, FullMethod()));
    EXPECT_EQ(ways.full, 0);
  }
}

// Points at two to four places, numbered in runs and shuffled: the replay, told to hold only
// a few entries at once, walks the parts of one length its steps leave, and the tree is the
// table method's.
TEST(EqualLengths, PartsOfOneLengthInTheReplay) {
  std::mt19937 draw(7);
  const std::vector<FPOINT> places = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.25f, 3.0f}, {-2.0f, 1.5f}};
  for (int k = 2; k <= 4; ++k) {
    for (int n : {40, 300, 1500}) {
      for (bool shuffled : {false, true}) {
        Points points;
        for (int i = 0; i < n; ++i) points.push_back(places[i * k / n]);
        if (shuffled) std::shuffle(points.begin(), points.end(), draw);
        SCOPED_TRACE(std::to_string(k) + " places, " + std::to_string(n) + " points" +
                     (shuffled ? ", shuffled" : ""));
        CSpanningOptions options;
        options.placeClasses = false;
        options.replay.budgetBytes = 4096;
        options.replay.wholeTableBytes = 0;
        CSpanningCounters ways;
        options.counters = &ways;
        EXPECT_EQ(SolveMstWith(points, options), SolveMstWith(points, FullMethod()));
        EXPECT_EQ(ways.full, 0);
      }
    }
  }
}

// The largest set of one location: a spanning tree whose every point has one to four
// neighbours, of length 0.
TEST(EqualLengths, LargestSetOfOneLocation) {
  const Points points(kMaxNodes, FPOINT{0.5f, 0.5f});
  const MstResult r = SolveMstWith(points, {});
  EXPECT_EQ(r.lengthBits, 0u);
  EXPECT_EQ(r.degreeCount[0], 0);
  long long slots = 0;
  for (std::int16_t s : r.slots) slots += s != kNoNode;
  EXPECT_EQ(slots, 2LL * (kMaxNodes - 1));
}

}  // namespace
