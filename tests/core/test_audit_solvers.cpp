// Whole runs of the solvers against results worked out independently (a separate
// implementation written from the description of each step, with its own float rounding),
// recorded here as data: every slot and the bits of every float.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/QuelvoDoc.h"
#include "steiner_fixtures.h"

using steiner_test::LoadPoints;
using steiner_test::NetworkIsConsistent;
using steiner_test::SteinerSlots;
using Slots = steiner_test::Slots;

namespace {

std::uint32_t Bits(float v) {
  return std::bit_cast<std::uint32_t>(v);
}

struct Bits2 {
  std::uint32_t x, y;
  bool operator==(const Bits2&) const = default;
};

std::vector<Bits2> SteinerBits(const CQuelvoDoc& doc) {
  std::vector<Bits2> out;
  for (int m = 0; m < doc.m_nSteinerPoints; ++m) {
    out.push_back({Bits(doc.m_pSteinerPoints[m].x), Bits(doc.m_pSteinerPoints[m].y)});
  }
  return out;
}

void PrintTo(const Bits2& b, std::ostream* os) {
  *os << std::hex << "{0x" << b.x << ", 0x" << b.y << "}";
}

// Seven points with one decimal. The MST has a point of four neighbours (3: 5, 1, 6, 4); the run
// inserts there by the choice among six pairs, at a point of three by the choice among three and
// at a point of two by the pair trial, joins Steiner points to Steiner points, moves them, takes
// one move back, and converges in iteration 7.
const std::vector<FPOINT> kSeven = {{0.7f, 0.1f}, {2.5f, 2.2f}, {2.1f, 4.0f}, {1.9f, 1.6f},
                                    {0.7f, 0.7f}, {1.5f, 2.3f}, {2.7f, 1.1f}};

struct A1Row {
  int limit;
  int iterations;
  std::uint32_t length;
  Slots slots;
  std::vector<Bits2> steiner;
};

const Slots kSevenFinalSlots = {{4, -1, -1, -1}, {7, -1, -1, -1}, {8, -1, -1, -1}, {4, 9, -1, -1},
                                {0, 3, -1, -1},  {8, -1, -1, -1}, {9, -1, -1, -1}, {9, 8, 1, -1},
                                {5, 7, 2, -1},   {3, 6, 7, -1}};

const std::vector<A1Row> kSevenRows = {
    {1,
     1,
     0x40CBA30C,
     {{4, -1, -1, -1},
      {7, -1, -1, -1},
      {8, -1, -1, -1},
      {6, 4, 7, -1},
      {0, 3, -1, -1},
      {8, -1, -1, -1},
      {3, -1, -1, -1},
      {3, 8, 1, -1},
      {5, 7, 2, -1}},
     {{0x3FF8F194, 0x3FFB76A6}, {0x3FCD377C, 0x4014C8DB}}},
    {3,
     3,
     0x40CB24AD,
     kSevenFinalSlots,
     {{0x40007CC1, 0x40021AAF}, {0x3FD72D2D, 0x4016779A}, {0x3FFBB370, 0x3FD09D2B}}},
    {50,
     7,
     0x40CAE57B,
     kSevenFinalSlots,
     {{0x4005AAD2, 0x4003978C}, {0x3FDEB454, 0x40180A61}, {0x400186A2, 0x3FD2E28E}}},
};

TEST(AuditA1, SevenPointRunSlotBySlotAndBitForBit) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  LoadPoints(doc, kSeven);
  doc.OnSolveMst();
  const std::vector<int> mst = {4, -1, -1, -1, 3,  -1, -1, -1, 5,  -1, -1, -1, 5,  1,
                                6, 4,  0,  3,  -1, -1, 3,  2,  -1, -1, 3,  -1, -1, -1};
  EXPECT_EQ(std::vector<int>(doc.m_pMstAdj.get(), doc.m_pMstAdj.get() + 28), mst);
  EXPECT_EQ(Bits(doc.m_fMstLength), 0x40D0079Au);

  for (const A1Row& row : kSevenRows) {
    SCOPED_TRACE(row.limit);
    fakes.dialogs.Push(
        {IDOK, {{IDC_ITERATIONS, std::to_string(row.limit)}, {IDC_APPROX_FACTOR, "0.5"}}});
    doc.OnSolveSteinerA1();
    EXPECT_EQ(doc.m_nIterations, row.iterations);
    EXPECT_EQ(SteinerSlots(doc), row.slots);
    EXPECT_EQ(SteinerBits(doc), row.steiner);
    EXPECT_EQ(Bits(doc.m_fSteinerLength), row.length);
  }
}

// Six points on a circle, each joined to the two nearest on either side: a network with cycles,
// which the MST never is, where every point could give away three edges. The run stops making
// Steiner points at 2n - 1, inside the room for 2n and below node index 3n, and runs to its limit.
TEST(AuditA1, NetworkDenserThanATreeStopsAtTwoNMinusOneSteinerPoints) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  const int n = 6;
  std::vector<FPOINT> ring;
  for (int i = 0; i < n; ++i) {
    ring.push_back({static_cast<float>(std::cos(2 * M_PI * i / n)),
                    static_cast<float>(std::sin(2 * M_PI * i / n))});
  }
  LoadPoints(doc, ring);
  doc.m_pMstAdj = std::make_unique<std::int16_t[]>(4 * n);
  for (int i = 0; i < n; ++i) {
    const int near[4] = {(i + 1) % n, (i + n - 1) % n, (i + 2) % n, (i + n - 2) % n};
    for (int s = 0; s < 4; ++s) doc.m_pMstAdj[4 * i + s] = static_cast<std::int16_t>(near[s]);
  }
  doc.m_nMaxIterations = 50;
  doc.RunSteinerA1();
  EXPECT_EQ(doc.m_nSteinerPoints, 2 * n - 1);
  EXPECT_EQ(doc.m_nIterations, 50);
  EXPECT_TRUE(NetworkIsConsistent(doc));
}

// The search over six points with five candidates, seed 1: after three iterations two candidates
// are kept, and in the final pass the second of them has only two edges; it stays a Steiner
// point all the same.
TEST(AuditRandomSteiner, SixPointsFiveCandidatesBitForBit) {
  CFakeServices fakes;
  fakes.clock.m_seconds = 1;
  CQuelvoDoc doc;
  LoadPoints(doc,
             {{0.1f, 0.2f}, {0.9f, 0.1f}, {0.5f, 0.9f}, {0.2f, 0.8f}, {0.8f, 0.7f}, {0.5f, 0.4f}});
  fakes.dialogs.Push({IDOK, {{IDC_ITERATIONS, "3"}, {IDC_CANDIDATES, "5"}}});
  doc.OnSolveRandomSteiner();
  const Slots slots = {{7, -1, -1, -1}, {6, -1, -1, -1}, {3, 4, -1, -1}, {2, -1, -1, -1},
                       {6, 2, -1, -1},  {6, 7, -1, -1},  {4, 5, 1, -1},  {0, 5, -1, -1}};
  EXPECT_EQ(SteinerSlots(doc), slots);
  const std::vector<Bits2> kept = {{0x3F35E36C, 0x3F037707}, {0x3E16D92E, 0x3E29E154}};
  EXPECT_EQ(SteinerBits(doc), kept);
  EXPECT_EQ(Bits(doc.m_fSteinerLength), 0x4003CB8Fu);
  EXPECT_EQ(doc.m_nIterations, 3);
}

// Squared lengths that are not numbers come from points at an infinite coordinate (a field
// generated at the largest float size). The sort's scans stop at them, so it stays within the
// table and keeps every entry.
TEST(AuditSort, LengthsThatAreNotNumbersStayWithinTheTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::uint32_t state = 7;
  for (int round = 0; round < 200; ++round) {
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
      lengthOf[k] = Bits(doc.m_pEdgeLength[k]);
    }
    doc.SortEdges(count);
    std::vector<bool> seen(count, false);
    for (int k = 0; k < count; ++k) {
      const std::uint32_t key = doc.m_pEdgeKey[k];
      ASSERT_LT(key, static_cast<std::uint32_t>(count));
      EXPECT_FALSE(seen[key]);
      seen[key] = true;
      EXPECT_EQ(Bits(doc.m_pEdgeLength[k]), lengthOf[key]) << "the length moves with its key";
    }
  }
}

}  // namespace
