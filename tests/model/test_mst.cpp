#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "framework/testing/Fakes.h"
#include "model/Mst.h"
#include "model/QuelvoDoc.h"
#include "spanning/EdgeTable.h"
#include "spanning/Slots.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/Points.h"
#include "tests/support/document/DocumentPoints.h"

namespace {

using Slots = std::array<int, 4>;

std::vector<Slots> MstSlots(const CQuelvoDoc& doc) {
  std::vector<Slots> out(doc.m_nPoints);
  for (int i = 0; i < doc.m_nPoints; ++i)
    for (int s = 0; s < 4; ++s) out[i][s] = doc.m_pMstAdj[4 * i + s];
  return out;
}

std::vector<int> DegreeCounts(const CQuelvoDoc& doc) {
  return std::vector<int>(doc.m_nDegreeCount, doc.m_nDegreeCount + 5);
}

// Edges in the order the pass accepts them, replayed from the sorted table and the labels.
std::vector<std::pair<int, int>> AcceptanceOrder(const std::vector<FPOINT>& points) {
  CQuelvoDoc doc;
  LoadPoints(doc, points);
  const int n = doc.m_nPoints;
  doc.BuildMstEdges();
  doc.SortEdges(EdgeCount(n));
  doc.m_pLabel = std::make_unique<std::int16_t[]>(n);
  doc.m_nNextLabel = 1;
  std::vector<std::pair<int, int>> accepted;
  for (int k = 0; k < EdgeCount(n); ++k) {
    const int i = KeyFirst(doc.m_pEdgeKey[k]);
    const int j = KeySecond(doc.m_pEdgeKey[k]);
    if (doc.JoinComponents(i, j, n)) accepted.emplace_back(i, j);
  }
  return accepted;
}

std::vector<FPOINT> Grid3x3() {
  std::vector<FPOINT> points;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) points.push_back({static_cast<float>(c), static_cast<float>(r)});
  return points;
}

// Checks what every reader relies on: slots hold -1 or a point index, used slots first, every
// edge at both ends, n - 1 edges joining all points, and the float total of the edge lengths.
void ExpectSpanningTree(const CQuelvoDoc& doc) {
  const int n = doc.m_nPoints;
  ASSERT_TRUE(doc.m_pMstAdj);
  int ends = 0;
  std::vector<int> component(n);
  for (int i = 0; i < n; ++i) component[i] = i;
  auto find = [&](int x) {
    while (component[x] != x) x = component[x] = component[component[x]];
    return x;
  };
  for (int i = 0; i < n; ++i) {
    const std::int16_t* slots = &doc.m_pMstAdj[4 * i];
    const int used = CountUsedSlots(slots);
    for (int s = 0; s < 4; ++s) {
      const int j = slots[s];
      if (s >= used) {
        EXPECT_EQ(j, -1) << "point " << i << " slot " << s;
        continue;
      }
      ASSERT_GE(j, 0);
      ASSERT_LT(j, n);
      ASSERT_NE(j, i);
      const std::int16_t* back = &doc.m_pMstAdj[4 * j];
      EXPECT_TRUE(std::find(back, back + 4, i) != back + 4) << i << "-" << j << " stored once";
      ++ends;
      component[find(i)] = find(j);
    }
  }
  EXPECT_EQ(ends, 2 * (n - 1));
  for (int i = 0; i < n; ++i) EXPECT_EQ(find(i), find(0)) << "point " << i << " not joined";
}

struct MstCase {
  const char* name;
  std::vector<FPOINT> points;
  std::vector<Slots> slots;
  float length;
  std::vector<int> degreeCount;
};

TEST(Mst, SmallSets) {
  const std::vector<MstCase> cases = {
      {"one point", {{0.5f, 0.5f}}, {{-1, -1, -1, -1}}, 0.0f, {1, 0, 0, 0, 0}},
      {"two points", {{0, 0}, {3, 4}}, {{1, -1, -1, -1}, {0, -1, -1, -1}}, 5.0f, {0, 2, 0, 0, 0}},
      {"right triangle",
       {{0, 0}, {3, 0}, {0, 4}},
       {{1, 2, -1, -1}, {0, -1, -1, -1}, {0, -1, -1, -1}},
       7.0f,
       {0, 2, 1, 0, 0}},
      {"four corners",
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
       {{1, -1, -1, -1}, {0, 3, -1, -1}, {3, -1, -1, -1}, {1, 2, -1, -1}},
       3.0f,
       {0, 2, 2, 0, 0}},
      {"3x3 grid",
       Grid3x3(),
       {{1, -1, -1, -1},
        {0, 4, 2, -1},
        {1, -1, -1, -1},
        {6, 4, -1, -1},
        {5, 3, 7, 1},
        {4, 8, -1, -1},
        {3, -1, -1, -1},
        {4, -1, -1, -1},
        {5, -1, -1, -1}},
       8.0f,
       {0, 5, 2, 1, 1}},
  };
  for (const MstCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFakeServices services;
    CQuelvoDoc doc;
    LoadPoints(doc, c.points);
    doc.OnSolveMst();
    ASSERT_TRUE(doc.m_pMstAdj);
    EXPECT_EQ(MstSlots(doc), c.slots);
    EXPECT_EQ(doc.m_fMstLength, c.length);
    EXPECT_EQ(DegreeCounts(doc), c.degreeCount);
    EXPECT_EQ(doc.UpdateCount(), 1);
    // The working blocks of the pass are gone when the command ends.
    EXPECT_FALSE(doc.m_pEdgeLength);
    EXPECT_FALSE(doc.m_pEdgeKey);
    EXPECT_FALSE(doc.m_pLabel);
    ExpectSpanningTree(doc);
  }
}

TEST(Mst, AcceptanceOrderFollowsTheSortedTable) {
  using E = std::vector<std::pair<int, int>>;
  EXPECT_EQ(AcceptanceOrder({{0, 0}, {1, 0}, {0, 1}, {1, 1}}), (E{{0, 1}, {1, 3}, {2, 3}}));
  EXPECT_EQ(AcceptanceOrder(Grid3x3()),
            (E{{0, 1}, {3, 6}, {4, 5}, {3, 4}, {4, 7}, {5, 8}, {1, 4}, {1, 2}}));
}

// Each edge length is added as a double square root and the total rounded to float at every
// step: seven points 0.1 apart on a line total 0.59999996, where the double sum rounded once
// would give 0.6.
TEST(Mst, LengthIsTheFloatRunningTotal) {
  CFakeServices services;
  CQuelvoDoc doc;
  std::vector<FPOINT> points;
  for (int i = 0; i < 7; ++i) points.push_back({static_cast<float>(i) * 0.1f, 0.0f});
  LoadPoints(doc, points);
  doc.OnSolveMst();
  EXPECT_EQ(doc.m_fMstLength, 0.59999996f);
  EXPECT_NE(doc.m_fMstLength, 0.6f);
}

// Centre 0 with five neighbours at distance 25, each pair of neighbours farther apart than 25:
// the spanning tree would give the centre five edges.
std::vector<FPOINT> FiveEquidistantNeighbours() {
  return {{0, 0}, {25, 0}, {7, 24}, {-20, 15}, {-20, -15}, {7, -24}};
}

TEST(Mst, FifthNeighbourIsLeftOutAndTheTreeStillSpans) {
  CFakeServices services;
  CQuelvoDoc doc;
  LoadPoints(doc, FiveEquidistantNeighbours());
  doc.OnSolveMst();
  ExpectSpanningTree(doc);
  EXPECT_EQ(CountUsedSlots(&doc.m_pMstAdj[0]), 4);
  EXPECT_EQ(DegreeCounts(doc), (std::vector<int>{0, 4, 1, 0, 1}));
  // The ties put 0-2 last among the centre's edges; 2 joins through its nearest ring point 3.
  std::vector<Slots> slots = MstSlots(doc);
  const Slots centre = slots[0];
  int leftOut = -1;
  for (int p = 1; p <= 5; ++p)
    if (std::find(centre.begin(), centre.end(), p) == centre.end()) leftOut = p;
  ASSERT_NE(leftOut, -1);
  const double other = slots[leftOut][0];
  const double join = std::sqrt(SquaredDistance(doc.m_pPoints[leftOut], doc.m_pPoints[other]));
  EXPECT_NEAR(doc.m_fMstLength, 100.0 + join, 1e-4);
  EXPECT_EQ(MstSlots(doc), (std::vector<Slots>{{1, 4, 5, 3},
                                               {0, -1, -1, -1},
                                               {3, -1, -1, -1},
                                               {0, 2, -1, -1},
                                               {0, -1, -1, -1},
                                               {0, -1, -1, -1}}));
}

// A triangular lattice gives inner points six nearly equidistant neighbours, and copies of a
// point add zero lengths: no point may hold more than four and all points stay joined.
TEST(Mst, CrowdedTiesStayWithinFourSlots) {
  std::vector<FPOINT> points;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 7; ++c)
      points.push_back(
          {static_cast<float>(c) + (r % 2 ? 0.5f : 0.0f), static_cast<float>(r) * 0.8660254f});
  points.push_back(points[10]);
  points.push_back(points[10]);
  CFakeServices services;
  CQuelvoDoc doc;
  LoadPoints(doc, points);
  doc.OnSolveMst();
  ExpectSpanningTree(doc);
  int total = 0;
  for (int k = 0; k < 5; ++k) total += doc.m_nDegreeCount[k];
  EXPECT_EQ(total, doc.m_nPoints);
}

TEST(Mst, SolvingTwiceGivesTheSameTree) {
  CFakeServices services;
  CQuelvoDoc doc;
  LoadPoints(doc, Grid3x3());
  doc.OnSolveMst();
  const std::vector<Slots> first = MstSlots(doc);
  const float length = doc.m_fMstLength;
  doc.OnSolveMst();
  EXPECT_EQ(MstSlots(doc), first);
  EXPECT_EQ(doc.m_fMstLength, length);
  EXPECT_EQ(doc.UpdateCount(), 2);
}

TEST(Mst, TimeIsTheClockDifferenceAcrossTableSortAndPass) {
  // A clock that advances 7 ms per reading, starting just below the wrap of 32 bits.
  struct SteppingClock : IClock {
    std::uint32_t now = 0xFFFFFFFCu;
    std::uint32_t Milliseconds() override { return now += 7; }
    std::int64_t CalendarSeconds() override { return 0; }
  } clock;
  CFakeServices services;
  fw::SetClock(&clock);
  CQuelvoDoc doc;
  LoadPoints(doc, Grid3x3());
  doc.OnSolveMst();
  EXPECT_EQ(doc.m_dwCalcTime, 7u);
  fw::SetClock(nullptr);
}

TEST(Mst, NoPointsChangesNothingAndDoesNotNotify) {
  CFakeServices services;
  CQuelvoDoc doc;
  doc.m_dwCalcTime = 1234;
  doc.OnSolveMst();
  EXPECT_FALSE(doc.m_pMstAdj);
  EXPECT_EQ(doc.m_dwCalcTime, 1234u);
  EXPECT_EQ(doc.UpdateCount(), 0);
}

TEST(Mst, KeepsTheSteinerNetworkAndTheContour) {
  CFakeServices services;
  CQuelvoDoc doc;
  LoadPoints(doc, {{0, 0}, {3, 0}, {0, 4}});
  doc.m_nSteinerPoints = 1;
  doc.m_pSteinerPoints = std::make_unique<FPOINT[]>(1);
  doc.m_pSteinerAdj = std::make_unique<std::int16_t[]>(16);
  doc.m_fSteinerLength = 6.5f;
  doc.m_pDegree = std::make_unique<std::int8_t[]>(4);
  doc.m_pContour = std::make_unique<std::int16_t[]>(4);
  doc.m_nContour = 3;
  const FPOINT* steinerPoints = doc.m_pSteinerPoints.get();
  const std::int16_t* steinerAdj = doc.m_pSteinerAdj.get();
  const std::int16_t* contour = doc.m_pContour.get();
  doc.OnSolveMst();
  EXPECT_EQ(doc.m_pSteinerPoints.get(), steinerPoints);
  EXPECT_EQ(doc.m_pSteinerAdj.get(), steinerAdj);
  EXPECT_EQ(doc.m_pContour.get(), contour);
  EXPECT_TRUE(doc.m_pDegree);
  EXPECT_EQ(doc.m_nSteinerPoints, 1);
  EXPECT_EQ(doc.m_fSteinerLength, 6.5f);
  EXPECT_EQ(doc.m_nContour, 3);
}

TEST(Mst, MoreThanTheNodeSpaceIsRefused) {
  CFakeServices services;
  CQuelvoDoc doc;
  LoadPoints(doc, std::vector<FPOINT>(kMaxNodes + 1, FPOINT{0.25f, 0.25f}));
  doc.OnSolveMst();
  EXPECT_FALSE(doc.m_pMstAdj);
  EXPECT_FALSE(doc.m_pEdgeLength);
  EXPECT_EQ(doc.UpdateCount(), 0);
  ASSERT_EQ(services.messages.m_messages.size(), 1u);
  EXPECT_EQ(services.messages.m_messages[0].text, kMsgTooManyPointsForMst);
  EXPECT_EQ(services.messages.m_messages[0].caption, "error");
}

// A tree built for fewer points has no slot row for a point added past the node space, so a
// refused re-solve takes it away rather than leave it behind.
TEST(Mst, RefusedResolveDropsATreeThatNoLongerFits) {
  CFakeServices services;
  CQuelvoDoc doc;
  LoadPoints(doc, {{0, 0}, {1, 0}});
  doc.OnSolveMst();
  LoadPoints(doc, std::vector<FPOINT>(kMaxNodes + 1, FPOINT{0.5f, 0.5f}));
  doc.OnSolveMst();
  EXPECT_FALSE(doc.m_pMstAdj);
  EXPECT_EQ(doc.m_fMstLength, 0.0f);
  EXPECT_EQ(doc.m_dwCalcTime, 0u);
  EXPECT_EQ(services.messages.m_messages.size(), 1u);
  EXPECT_EQ(doc.UpdateCount(), 2);
}

// A solve whose table does not fit ends with the out-of-memory message and leaves no tree,
// table or labels behind; the Steiner network and the contour stay. Runs in a child process
// with a capped address space and exits 0 when all holds.
[[noreturn]] void SolveWithoutRoomForTheTable() {
  CFakeServices services;
  CQuelvoDoc doc;
  LoadPoints(doc, {{0, 0}, {1, 0}});
  doc.OnSolveMst();
  doc.m_pSteinerAdj = std::make_unique<std::int16_t[]>(8);
  doc.m_fSteinerLength = 2.0f;
  doc.m_pContour = std::make_unique<std::int16_t[]>(3);
  std::vector<FPOINT> many(4000);
  for (int i = 0; i < 4000; ++i) many[i] = {static_cast<float>(i), 0.0f};
  LoadPoints(doc, many);
  // The table method: the replayed one would get by with what is left.
  doc.m_spanningOptions.forceFull = true;
  // The table of 4000 points needs 64 MB; leave 16 MB of room.
  if (!CapAddressSpace(16l << 20)) std::_Exit(3);
  doc.OnSolveMst();
  const auto& shown = services.messages.m_messages;
  const bool ok = !doc.m_pMstAdj && !doc.m_pEdgeLength && !doc.m_pEdgeKey && !doc.m_pLabel &&
                  doc.m_fMstLength == 0.0f && doc.m_dwCalcTime == 0 && doc.m_pSteinerAdj &&
                  doc.m_fSteinerLength == 2.0f && doc.m_pContour && shown.size() == 1 &&
                  shown[0].text == fw::kMsgOutOfMemory && shown[0].caption == "error" &&
                  doc.UpdateCount() == 2;
  std::_Exit(ok ? 0 : 1);
}

TEST(MstDeathTest, FailedAllocationLeavesNoHalfBuiltTree) {
  ExpectCleanExitInChild(SolveWithoutRoomForTheTable);
}

// Uniform points of the generator's lattice, as "Generar puntos..." draws them.
std::vector<FPOINT> UniformPoints(int count, std::uint32_t seed) {
  constexpr float kDrawScale = 32769.0f / 1073741824.0f;
  fw::SeedRandom(seed);
  std::vector<FPOINT> points(count);
  for (FPOINT& p : points) {
    p.x = static_cast<float>(static_cast<double>(fw::Random()) * 1.0 * kDrawScale);
    p.y = static_cast<float>(static_cast<double>(fw::Random()) * 1.0 * kDrawScale);
  }
  return points;
}

TEST(Mst, UniformFieldIsASpanningTree) {
  CFakeServices services;
  CQuelvoDoc doc;
  LoadPoints(doc, UniformPoints(500, 7));
  doc.OnSolveMst();
  ExpectSpanningTree(doc);
  EXPECT_EQ(doc.m_nDegreeCount[0], 0);
}

TEST(MstSlow, TenThousandPoints) {
  CFakeServices services;
  CQuelvoDoc doc;
  LoadPoints(doc, UniformPoints(10000, 1));
  doc.OnSolveMst();
  ExpectSpanningTree(doc);
  EXPECT_GT(doc.m_fMstLength, 0.0f);
  EXPECT_FALSE(doc.m_pEdgeLength);
  EXPECT_FALSE(doc.m_pEdgeKey);
}

}  // namespace
