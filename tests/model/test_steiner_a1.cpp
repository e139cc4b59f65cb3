#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/Json.h"
#include "framework/Dialog.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/QuelvoDoc.h"
#include "model/SteinerA1.h"
#include "steiner_fixtures.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/document/DocumentPoints.h"

using steiner_test::Bits;
using steiner_test::Bits2;
using steiner_test::NetworkIsConsistent;
using steiner_test::SteinerBits;
using steiner_test::SteinerSlots;
using Slots = steiner_test::Slots;

namespace {

void RunA1(CFakeServices& fakes, CQuelvoDoc& doc, const std::string& limit,
           const std::string& factor) {
  fakes.dialogs.Push({IDOK, {{IDC_ITERATIONS, limit}, {IDC_APPROX_FACTOR, factor}}});
  doc.OnSolveSteinerA1();
}

// An MST given slot by slot, as the Kruskal pass would leave it.
void SetMst(CQuelvoDoc& doc, const Slots& slots) {
  doc.m_pMstAdj = std::make_unique<std::int16_t[]>(4 * slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    for (int s = 0; s < 4; ++s) {
      doc.m_pMstAdj[4 * i + s] =
          static_cast<std::int16_t>(s < static_cast<int>(slots[i].size()) ? slots[i][s] : -1);
    }
  }
}

// Every Steiner point has exactly three neighbours in slots 0 to 2, and the degrees agree
// with the slots.
void ExpectSteinerInvariants(const CQuelvoDoc& doc) {
  EXPECT_TRUE(NetworkIsConsistent(doc));
  for (int i = 0; i < doc.m_nPoints + doc.m_nSteinerPoints; ++i) {
    int used = 0;
    while (used < 4 && doc.m_pSteinerAdj[4 * i + used] != -1) ++used;
    EXPECT_EQ(doc.m_pDegree[i], used) << "node " << i;
    if (i >= doc.m_nPoints) {
      EXPECT_EQ(used, 3) << "Steiner point " << i;
    }
  }
}

TEST(SteinerA1, RightTriangleGetsOneSteinerPoint) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  LoadPoints(doc, {{0, 0}, {1, 0}, {0, 1}});
  doc.OnSolveMst();
  EXPECT_EQ(doc.m_fMstLength, 2.0f);
  RunA1(fakes, doc, "5", "0.8");
  EXPECT_EQ(doc.m_nMaxIterations, 5);
  EXPECT_EQ(doc.m_fApproxFactor, 0.8f);
  EXPECT_EQ(doc.m_nIterations, 2);
  ASSERT_EQ(doc.m_nSteinerPoints, 1);
  EXPECT_NEAR(doc.m_pSteinerPoints[0].x, 0.211, 1e-3);
  EXPECT_NEAR(doc.m_pSteinerPoints[0].y, 0.211, 1e-3);
  const Slots expected = {{3, -1, -1, -1}, {3, -1, -1, -1}, {3, -1, -1, -1}, {0, 1, 2, -1}};
  EXPECT_EQ(SteinerSlots(doc), expected);
  EXPECT_NEAR(doc.m_fSteinerLength, 1.932, 1e-3);
  ExpectSteinerInvariants(doc);
  EXPECT_EQ(doc.m_fMstLength, 2.0f) << "the MST stays";
  EXPECT_EQ(doc.UpdateCount(), 2);
}

TEST(SteinerA1, NoGainLeavesTheMst) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  LoadPoints(doc, {{0.3f, 0.5f}, {0.9f, 0.5f}, {0, 0.56f}});
  doc.OnSolveMst();
  RunA1(fakes, doc, "10", "0.8");
  EXPECT_EQ(doc.m_nIterations, 2);
  EXPECT_EQ(doc.m_nSteinerPoints, 0);
  const Slots expected = {{2, 1, -1, -1}, {0, -1, -1, -1}, {0, -1, -1, -1}};
  EXPECT_EQ(SteinerSlots(doc), expected);
  EXPECT_EQ(doc.m_fSteinerLength, doc.m_fMstLength);
}

// One sweep: points are inserted at the constructed position, none is moved (all lie above
// the snapshot).
TEST(SteinerA1, LimitOneInsertsWithoutMoving) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  LoadPoints(doc, {{0, 0}, {1, 0}, {0, 1}});
  doc.OnSolveMst();
  FPOINT f{};
  doc.FermatPoint(&f, 0, 1, 2);
  RunA1(fakes, doc, "1", "0.8");
  EXPECT_EQ(doc.m_nIterations, 1);
  ASSERT_EQ(doc.m_nSteinerPoints, 1);
  EXPECT_EQ(doc.m_pSteinerPoints[0].x, f.x);
  EXPECT_EQ(doc.m_pSteinerPoints[0].y, f.y);
}

TEST(SteinerA1, LimitZeroOrNegativeRunsNoIteration) {
  for (const char* limit : {"0", "-3"}) {
    SCOPED_TRACE(limit);
    CFakeServices fakes;
    CQuelvoDoc doc;
    LoadPoints(doc, {{0, 0}, {1, 0}, {0, 1}});
    doc.OnSolveMst();
    RunA1(fakes, doc, limit, "0.8");
    EXPECT_EQ(doc.m_nIterations, std::atoi(limit));
    EXPECT_EQ(doc.m_nSteinerPoints, 0);
    EXPECT_EQ(doc.m_fSteinerLength, 0.0f);
    const Slots mst = {{1, 2, -1, -1}, {0, -1, -1, -1}, {0, -1, -1, -1}};
    EXPECT_EQ(SteinerSlots(doc), mst);
    EXPECT_EQ(doc.UpdateCount(), 2);
  }
}

TEST(SteinerA1, NoMstIsRefusedAndChangesNothing) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  LoadPoints(doc, {{0, 0}, {1, 0}, {0, 1}});
  fakes.dialogs.Push({IDOK, {{IDC_ITERATIONS, "2"}, {IDC_CANDIDATES, "1"}}});
  doc.OnSolveRandomSteiner();
  const long updates = doc.UpdateCount();
  const std::string before = DocumentJson(doc);
  RunA1(fakes, doc, "7", "0.5");
  ASSERT_EQ(fakes.messages.m_messages.size(), 1u);
  EXPECT_EQ(fakes.messages.m_messages[0].text, "Primero genera la MST hombre");
  EXPECT_EQ(fakes.messages.m_messages[0].caption, "Necio");
  EXPECT_EQ(doc.UpdateCount(), updates);
  // Only the two dialog settings are stored.
  doc.m_nMaxIterations = 1;
  doc.m_fApproxFactor = 0.8f;
  EXPECT_EQ(DocumentJson(doc), before);
}

TEST(SteinerA1, MoreThan10923PointsAreRefused) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  LoadPoints(doc, std::vector<FPOINT>(10924, FPOINT{0, 0}));
  SetMst(doc, Slots(10924));
  doc.m_nIterations = 4;
  doc.RunSteinerA1();
  ASSERT_EQ(fakes.messages.m_messages.size(), 1u);
  EXPECT_EQ(fakes.messages.m_messages[0].text, kMsgTooManyPointsForA1);
  EXPECT_EQ(fakes.messages.m_messages[0].caption, "error");
  EXPECT_FALSE(doc.m_pSteinerAdj);
  EXPECT_EQ(doc.m_nIterations, 4);
  EXPECT_EQ(doc.UpdateCount(), 0);

  // 10923 points fit: every index up to 3n - 2 stays within 16 bits.
  CQuelvoDoc largest;
  LoadPoints(largest, std::vector<FPOINT>(10923, FPOINT{0, 0}));
  SetMst(largest, Slots(10923));
  largest.RunSteinerA1();
  EXPECT_TRUE(largest.m_pSteinerAdj);
  EXPECT_EQ(fakes.messages.m_messages.size(), 1u);
}

TEST(SteinerA1, DialogTakesAnyNumberAndRefusesText) {
  struct Entry {
    const char* limit;
    const char* factor;
    bool accepted;
    std::string message;
  };
  const std::vector<Entry> entries = {
      {"-5", "1e3", true, ""},
      {"2147483647", "-0.5", true, ""},
      {"x", "0.8", false, kMsgNotInteger},
      {"3", "k", false, kMsgNotNumber},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(std::string(e.limit) + " " + e.factor);
    CFakeServices fakes;
    CQuelvoDoc doc;
    LoadPoints(doc, {{0, 0}, {1, 0}, {0, 1}});
    doc.OnSolveMst();
    RunA1(fakes, doc, e.limit, e.factor);
    EXPECT_EQ(fakes.dialogs.m_offered[0].at(IDC_ITERATIONS), "1");
    EXPECT_EQ(fakes.dialogs.m_offered[0].at(IDC_APPROX_FACTOR), "0.8");
    if (e.accepted) {
      EXPECT_EQ(doc.m_nMaxIterations, std::atoi(e.limit));
      EXPECT_EQ(doc.m_fApproxFactor, std::strtof(e.factor, nullptr));
      EXPECT_TRUE(fakes.messages.m_messages.empty());
    } else {
      EXPECT_EQ(doc.m_nMaxIterations, 1);
      EXPECT_EQ(doc.m_fApproxFactor, 0.8f);
      EXPECT_FALSE(doc.m_pSteinerAdj);
      ASSERT_EQ(fakes.dialogs.m_refusals.size(), 1u);
      EXPECT_EQ(fakes.dialogs.m_refusals[0], e.message);
    }
  }

  CFakeServices fakes;
  CQuelvoDoc doc;
  LoadPoints(doc, {{0, 0}, {1, 0}, {0, 1}});
  doc.OnSolveMst();
  fakes.dialogs.Push({IDCANCEL, {}});
  doc.OnSolveSteinerA1();
  EXPECT_FALSE(doc.m_pSteinerAdj);
  EXPECT_EQ(doc.UpdateCount(), 1);
}

struct TieCase {
  const char* name;
  std::vector<FPOINT> points;  // centre 0, then its neighbours in slot order
  bool inserts;
  Slots slots;  // after one sweep
};

// Centre (0, 0) with (1, 0) and two neighbours mirrored across the x axis: the pairs (0,1) and
// (0,2) give exactly equal values, smaller than that of (1,2). With three neighbours the rule
// falls through to (1,2); with a fourth neighbour the shared smallest value inserts nothing.
const std::vector<TieCase> kTieCases = {
    {"ThreeNeighboursTieTakesOneTwo",
     {{0, 0}, {1, 0}, {0.6f, 0.5f}, {0.6f, -0.5f}},
     true,
     {{1, 4, -1, -1}, {0, -1, -1, -1}, {4, -1, -1, -1}, {4, -1, -1, -1}, {0, 2, 3, -1}}},
    {"ThreeNeighboursSmallestTaken",
     {{0, 0}, {1, 0}, {0.6f, 0.5f}, {0.6f, -0.55f}},
     true,
     {{3, 4, -1, -1}, {4, -1, -1, -1}, {4, -1, -1, -1}, {0, -1, -1, -1}, {0, 1, 2, -1}}},
    {"FourNeighboursTieInsertsNothing",
     {{0, 0}, {1, 0}, {0.6f, 0.5f}, {0.6f, -0.5f}, {-1.5f, 0.2f}},
     false,
     {{1, 2, 3, 4}, {0, -1, -1, -1}, {0, -1, -1, -1}, {0, -1, -1, -1}, {0, -1, -1, -1}}},
    {"FourNeighboursSmallestTaken",
     {{0, 0}, {1, 0}, {0.6f, 0.5f}, {0.6f, -0.55f}, {-1.5f, 0.2f}},
     true,
     {{3, 4, 5, -1},
      {5, -1, -1, -1},
      {5, -1, -1, -1},
      {0, -1, -1, -1},
      {0, -1, -1, -1},
      {0, 1, 2, -1}}},
};

TEST(SteinerA1, PairChoiceTieRules) {
  for (const TieCase& c : kTieCases) {
    SCOPED_TRACE(c.name);
    CFakeServices fakes;
    CQuelvoDoc doc;
    LoadPoints(doc, c.points);
    const int count = static_cast<int>(c.points.size()) - 1;
    Slots mst(c.points.size(), std::vector<int>{0});
    mst[0].clear();
    for (int s = 1; s <= count; ++s) mst[0].push_back(s);
    SetMst(doc, mst);

    // The values the choice sees, for the record of the case.
    auto value = [&doc](int a, int b) {
      FPOINT f{};
      doc.FermatPoint(&f, 0, a, b);
      return doc.SteinerGain(0, a, b, f.x, f.y);
    };
    const bool mirrored = c.points[2].y == -c.points[3].y;
    EXPECT_EQ(value(1, 2) == value(1, 3), mirrored);
    EXPECT_GT(value(1, 2), 0.0);
    EXPECT_LT(value(1, 2), value(2, 3));

    doc.m_nMaxIterations = 1;
    doc.RunSteinerA1();
    EXPECT_EQ(doc.m_nSteinerPoints, c.inserts ? 1 : 0);
    EXPECT_EQ(SteinerSlots(doc), c.slots);
    ExpectSteinerInvariants(doc);
  }
}

// Eight points where, in iteration 2, the move of Steiner point 10 raises its star's sum of
// squares and is taken back while the total length still falls. The step shrinks by k all the
// same, so in iteration 3 a Steiner point moves only half the way to its Fermat point.
TEST(SteinerA1, UndoneMoveShrinksTheStep) {
  const std::vector<FPOINT> points = {{0.00207525864f, 0.187719345f}, {0.55467391f, 0.683553576f},
                                      {0.103213601f, 0.438520461f},   {0.1101413f, 0.181279942f},
                                      {0.853968918f, 0.245582446f},   {0.138004705f, 0.869685948f},
                                      {0.11548204f, 0.553178489f},    {0.722037435f, 0.247932374f}};
  CFakeServices fakes;
  auto solve = [&points](int limit, float factor) {
    auto doc = std::make_unique<CQuelvoDoc>();
    LoadPoints(*doc, points);
    doc->OnSolveMst();
    doc->m_nMaxIterations = limit;
    doc->m_fApproxFactor = factor;
    doc->RunSteinerA1();
    return doc;
  };
  const auto one = solve(1, 0.5f);
  const auto two = solve(2, 0.5f);
  ASSERT_EQ(two->m_nSteinerPoints, 4);
  EXPECT_LT(two->m_fSteinerLength, one->m_fSteinerLength) << "the length fell";
  const auto twoWithoutShrink = solve(2, 1.0f);
  EXPECT_EQ(SteinerSlots(*two), SteinerSlots(*twoWithoutShrink));
  for (int m = 0; m < 4; ++m) {
    EXPECT_EQ(two->m_pSteinerPoints[m].x, twoWithoutShrink->m_pSteinerPoints[m].x);
    EXPECT_EQ(two->m_pSteinerPoints[m].y, twoWithoutShrink->m_pSteinerPoints[m].y);
  }
  // Where a point would go in iteration 3 with the step d.
  auto stepToward = [&two](int node, double d) {
    const std::int16_t* s = &two->m_pSteinerAdj[4 * node];
    FPOINT f{};
    two->FermatPoint(&f, s[0], s[1], s[2]);
    const FPOINT from = two->m_pSteinerPoints[node - 8];
    return FPOINT{static_cast<float>(from.x + d * (static_cast<double>(f.x) - from.x)),
                  static_cast<float>(from.y + d * (static_cast<double>(f.y) - from.y))};
  };
  // Point 10 was not where its step of 1 leads: that move was taken back.
  const FPOINT target10 = stepToward(10, 1.0);
  EXPECT_TRUE(target10.x != two->m_pSteinerPoints[2].x || target10.y != two->m_pSteinerPoints[2].y);

  // Point 11 goes half way (its neighbours 1, 9 and 10 are where they were after iteration 2
  // when it is visited: 9 already sits at its target and the move of 10 is taken back again).
  const auto three = solve(3, 0.5f);
  ASSERT_EQ(three->m_nSteinerPoints, 4);
  const FPOINT half = stepToward(11, 0.5);
  const FPOINT full = stepToward(11, 1.0);
  EXPECT_EQ(three->m_pSteinerPoints[3].x, half.x);
  EXPECT_EQ(three->m_pSteinerPoints[3].y, half.y);
  EXPECT_TRUE(half.x != full.x || half.y != full.y);
  ExpectSteinerInvariants(*three);
}

// Coincident points give constructions that are not numbers: they never create a Steiner
// point, and the run still ends.
TEST(SteinerA1, CoincidentPointsNeverGain) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  LoadPoints(doc, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}});
  doc.OnSolveMst();
  RunA1(fakes, doc, "50", "0.8");
  EXPECT_EQ(doc.m_nSteinerPoints, 0);
  EXPECT_EQ(doc.m_nIterations, 2);
  EXPECT_EQ(doc.m_fSteinerLength, 0.0f);
}

// Properties on generated fields: every Steiner point has three neighbours, the network spans
// n + m nodes with n + m - 1 edges, the length never exceeds the MST's, and a second run gives
// the same document.
TEST(SteinerA1, GeneratedFieldsKeepTheInvariants) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    CFakeServices fakes;
    fakes.clock.m_seconds = seed;
    CQuelvoDoc doc;
    doc.GeneratePoints(60 + 20 * static_cast<int>(seed));
    doc.OnSolveMst();
    RunA1(fakes, doc, "100", "0.8");
    ExpectSteinerInvariants(doc);
    EXPECT_EQ(steiner_test::SteinerEdgeCount(doc), doc.m_nPoints + doc.m_nSteinerPoints - 1);
    EXPECT_LE(doc.m_fSteinerLength, doc.m_fMstLength);
    EXPECT_LE(doc.m_nSteinerPoints, doc.m_nPoints - 2);
    EXPECT_GT(doc.m_nSteinerPoints, 0);
    const std::string first = DocumentJson(doc);
    doc.RunSteinerA1();
    EXPECT_EQ(DocumentJson(doc), first);
  }
}

// A run whose arrays do not fit ends with the out-of-memory message: the previous Steiner
// network is released, no array of the new one is left half made, and the MST stays. Runs in a
// child process with a capped address space and exits 0 when all holds.
[[noreturn]] void RunWithoutRoomForTheNetwork() {
  CFakeServices fakes;
  fakes.messages.m_messages.reserve(4);
  CQuelvoDoc doc;
  LoadPoints(doc, std::vector<FPOINT>(10923, FPOINT{0, 0}));
  SetMst(doc, Slots(10923));
  doc.m_pSteinerAdj = std::make_unique<std::int16_t[]>(8);
  doc.m_pDegree = std::make_unique<std::int8_t[]>(2);
  doc.m_pSteinerPoints = std::make_unique<FPOINT[]>(1);
  doc.m_nSteinerPoints = 1;
  doc.m_fSteinerLength = 2.0f;
  // The adjacency of 3 x 10923 nodes needs 262 kB; leave 64 kB of room.
  if (!CapAddressSpace(64l << 10)) std::_Exit(3);
  doc.RunSteinerA1();
  const auto& shown = fakes.messages.m_messages;
  const bool ok = !doc.m_pSteinerAdj && !doc.m_pDegree && !doc.m_pSteinerPoints &&
                  doc.m_nSteinerPoints == 0 && doc.m_fSteinerLength == 0.0f && doc.m_pMstAdj &&
                  shown.size() == 1 && shown[0].text == fw::kMsgOutOfMemory &&
                  shown[0].caption == "error" && doc.UpdateCount() == 1;
  std::_Exit(ok ? 0 : 1);
}

TEST(SteinerA1DeathTest, FailedAllocationLeavesNoHalfMadeNetwork) {
  ExpectCleanExitInChild(RunWithoutRoomForTheNetwork);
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

TEST(SteinerA1, SevenPointRunSlotBySlotAndBitForBit) {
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
TEST(SteinerA1, NetworkDenserThanATreeStopsAtTwoNMinusOneSteinerPoints) {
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

}  // namespace
