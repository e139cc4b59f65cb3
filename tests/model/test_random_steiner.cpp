#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Json.h"
#include "cli/Runner.h"
#include "framework/Dialog.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/QuelvoDoc.h"
#include "model/RandomSteiner.h"
#include "spanning/EdgeTable.h"
#include "spanning/Slots.h"
#include "steiner_fixtures.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/document/DocumentPoints.h"

using steiner_test::Bits;
using steiner_test::Bits2;
using steiner_test::NetworkIsConsistent;
using steiner_test::SteinerBits;
using steiner_test::SteinerEdgeCount;
using steiner_test::SteinerSlots;
using Slots = steiner_test::Slots;

namespace {

void RunSearch(CFakeServices& fakes, CQuelvoDoc& doc, const std::string& iterations,
               const std::string& candidates) {
  fakes.dialogs.Push({IDOK, {{IDC_ITERATIONS, iterations}, {IDC_CANDIDATES, candidates}}});
  doc.OnSolveRandomSteiner();
}

Slots MstSlots(const CQuelvoDoc& doc) {
  Slots out;
  for (int i = 0; i < doc.m_nPoints; ++i) {
    out.push_back({doc.m_pMstAdj[4 * i], doc.m_pMstAdj[4 * i + 1], doc.m_pMstAdj[4 * i + 2],
                   doc.m_pMstAdj[4 * i + 3]});
  }
  return out;
}

struct Replay {
  std::vector<FPOINT> steiner;
  Slots slots;
  float length = 0.0f;
  int iterations = 0;
};

// The search replayed through the MST solver: each iteration's network is the minimum spanning
// network of the points and all candidates, the candidates with three edges move to the front,
// the others are drawn again; the final network spans the points and the kept candidates.
Replay ReplaySearch(const std::vector<FPOINT>& points, int iterations, int candidates,
                    std::uint32_t seed, float width, float height) {
  const float scale = 32769.0f / 1073741824.0f;
  const int n = static_cast<int>(points.size());
  fw::SeedRandom(seed);
  Replay r;
  std::vector<FPOINT> cand(candidates);
  int kept = 0;
  for (int it = 0; it < iterations; ++it) {
    ++r.iterations;
    for (int m = kept; m < candidates; ++m) {
      cand[m].x = static_cast<float>(static_cast<double>(fw::Random()) * width * scale);
      cand[m].y = static_cast<float>(static_cast<double>(fw::Random()) * height * scale);
    }
    std::vector<FPOINT> all = points;
    all.insert(all.end(), cand.begin(), cand.end());
    CQuelvoDoc mst;
    LoadPoints(mst, all);
    mst.OnSolveMst();
    kept = 0;
    for (int m = 0; m < candidates; ++m) {
      if (CountUsedSlots(&mst.m_pMstAdj[4 * (n + m)]) == 3) cand[kept++] = cand[m];
    }
    if (kept == candidates) break;
  }
  cand.resize(kept);
  r.steiner = cand;
  std::vector<FPOINT> all = points;
  all.insert(all.end(), cand.begin(), cand.end());
  if (!all.empty()) {
    CQuelvoDoc mst;
    LoadPoints(mst, all);
    mst.OnSolveMst();
    r.slots = MstSlots(mst);
    r.length = mst.m_fMstLength;
  }
  return r;
}

std::vector<FPOINT> Lattice(int count, std::uint32_t seed) {
  const float scale = 32769.0f / 1073741824.0f;
  fw::SeedRandom(seed);
  std::vector<FPOINT> points(count);
  for (FPOINT& p : points) {
    p.x = static_cast<float>(static_cast<double>(fw::Random()) * scale);
    p.y = static_cast<float>(static_cast<double>(fw::Random()) * scale);
  }
  return points;
}

struct SearchCase {
  const char* name;
  std::vector<FPOINT> points;
  int iterations;
  int candidates;
  float width;
  float height;
  std::uint32_t seed;
};

const std::vector<FPOINT> kFive = {
    {0.1f, 0.2f}, {0.8f, 0.1f}, {0.5f, 0.9f}, {0.9f, 0.7f}, {0.2f, 0.6f}};

const std::vector<SearchCase> kSearchCases = {
    {"CandidatesOnly", {}, 1, 8, 1.0f, 1.0f, 11},
    {"OneIteration", kFive, 1, 10, 1.0f, 1.0f, 3},
    {"SeveralIterations", kFive, 4, 10, 1.0f, 1.0f, 5},
    {"WideField", kFive, 3, 12, 2.0f, 0.5f, 8},
    {"TwentyPoints", Lattice(20, 99), 6, 15, 1.0f, 1.0f, 1234},
    // One candidate over a triangle is kept as soon as it lands inside, well before 1000.
    {"StopsEarly", {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.5f, 0.8f}}, 1000, 1, 1.0f, 1.0f, 42},
    {"RunsOutOfIterations", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 2, 25, 1.0f, 1.0f, 7},
};

TEST(RandomSteiner, MatchesTheSearchReplayedThroughTheMst) {
  for (const SearchCase& c : kSearchCases) {
    SCOPED_TRACE(c.name);
    CFakeServices fakes;
    fakes.clock.m_seconds = c.seed;
    CQuelvoDoc doc;
    LoadPoints(doc, c.points);
    doc.m_fWidth = c.width;
    doc.m_fHeight = c.height;
    RunSearch(fakes, doc, std::to_string(c.iterations), std::to_string(c.candidates));
    const int nextDraw = fw::Random();

    const Replay r = ReplaySearch(c.points, c.iterations, c.candidates, c.seed, c.width, c.height);
    EXPECT_EQ(fw::Random(), nextDraw) << "a different number of draws";
    ASSERT_TRUE(doc.m_pSteinerAdj);
    ASSERT_EQ(doc.m_nSteinerPoints, static_cast<int>(r.steiner.size()));
    for (int m = 0; m < doc.m_nSteinerPoints; ++m) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(doc.m_pSteinerPoints[m]),
                std::bit_cast<std::uint64_t>(r.steiner[m]));
    }
    EXPECT_EQ(SteinerSlots(doc), r.slots);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(doc.m_fSteinerLength),
              std::bit_cast<std::uint32_t>(r.length));
    EXPECT_EQ(doc.m_nIterations, c.iterations);
    EXPECT_TRUE(NetworkIsConsistent(doc));
    EXPECT_FALSE(doc.m_pDegree || doc.m_pLabel || doc.m_pEdgeLength || doc.m_pEdgeKey);
    EXPECT_FALSE(doc.m_pMstAdj);
    EXPECT_EQ(doc.UpdateCount(), 1);
    if (std::string(c.name) == "StopsEarly") {
      EXPECT_LT(r.iterations, c.iterations);
      EXPECT_EQ(doc.m_nSteinerPoints, 1);
      EXPECT_EQ(doc.m_pSteinerAdj[4 * 3 + 2] != -1 && doc.m_pSteinerAdj[4 * 3 + 3] == -1, true);
    }
    if (std::string(c.name) == "RunsOutOfIterations") {
      EXPECT_EQ(r.iterations, c.iterations);
      EXPECT_LT(doc.m_nSteinerPoints, c.candidates);
    }
  }
}

// Without candidates one iteration builds the minimum spanning network of the points, stops,
// and the final pass builds it again: the 3 x 3 grid with its tie order.
TEST(RandomSteiner, NoCandidatesGivesTheMinimumSpanningNetwork) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  std::vector<FPOINT> grid;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) grid.push_back({static_cast<float>(x), static_cast<float>(y)});
  LoadPoints(doc, grid);
  fakes.clock.m_seconds = 77;
  RunSearch(fakes, doc, "3", "0");
  const int next = fw::Random();
  fw::SeedRandom(77);
  EXPECT_EQ(next, fw::Random()) << "seeded from the clock, and no draw is made";
  const Slots expected = {{1, -1, -1, -1}, {0, 4, 2, -1},   {1, -1, -1, -1},
                          {6, 4, -1, -1},  {5, 3, 7, 1},    {4, 8, -1, -1},
                          {3, -1, -1, -1}, {4, -1, -1, -1}, {5, -1, -1, -1}};
  EXPECT_EQ(SteinerSlots(doc), expected);
  EXPECT_EQ(doc.m_fSteinerLength, 8.0f);
  EXPECT_EQ(doc.m_nSteinerPoints, 0);
  EXPECT_EQ(doc.m_nIterations, 3);
}

TEST(RandomSteiner, NoPointsAndNoCandidatesGiveAnEmptyNetwork) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  RunSearch(fakes, doc, "1", "0");
  EXPECT_TRUE(doc.m_pSteinerAdj);
  EXPECT_EQ(doc.m_fSteinerLength, 0.0f);
  EXPECT_EQ(doc.m_nSteinerPoints, 0);
  EXPECT_EQ(doc.UpdateCount(), 1);
}

// A centre nearer to five points than they are to each other: the fifth edge is skipped and the
// last point joins through its nearest neighbour on the ring; nothing is written outside a
// node's four slots.
TEST(RandomSteiner, FifthEdgeAtANodeIsSkipped) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  std::vector<FPOINT> points = {{0, 0}};
  const double radius[5] = {1.0, 1.02, 1.04, 1.06, 1.08};
  for (int k = 0; k < 5; ++k) {
    const double a = (90.0 + 72.0 * k) * 3.14159265358979 / 180.0;
    points.push_back(
        {static_cast<float>(radius[k] * std::cos(a)), static_cast<float>(radius[k] * std::sin(a))});
  }
  LoadPoints(doc, points);
  RunSearch(fakes, doc, "1", "0");
  const Slots slots = SteinerSlots(doc);
  EXPECT_EQ(slots[0], (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(slots[5][1], -1);
  const double to1 = std::sqrt(static_cast<float>(SquaredDistance(points[5], points[1])));
  const double to4 = std::sqrt(static_cast<float>(SquaredDistance(points[5], points[4])));
  EXPECT_EQ(slots[5][0], to1 < to4 ? 1 : 4);
  EXPECT_EQ(SteinerEdgeCount(doc), 5);
  EXPECT_TRUE(NetworkIsConsistent(doc));
}

// After a pass only the candidates with exactly three edges stay, moved to the front in their
// order: none, one, two and four edges all go.
TEST(RandomSteiner, KeepsOnlyCandidatesWithExactlyThreeEdges) {
  struct Case {
    const char* name;
    std::vector<int> degrees;  // of the candidates, in order
    std::vector<int> kept;     // the candidates that stay, by their number before
  };
  const std::vector<Case> cases = {
      {"three edges each", {3, 3, 3}, {0, 1, 2}},
      {"four edges", {4}, {}},
      {"four edges between threes", {3, 4, 3}, {0, 2}},
      {"every other count", {0, 1, 2, 4, 3}, {4}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQuelvoDoc doc;
    LoadPoints(doc, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    const int m = static_cast<int>(c.degrees.size());
    doc.m_nSteinerPoints = m;
    doc.m_pSteinerPoints = std::make_unique<FPOINT[]>(m);
    doc.m_pDegree = std::make_unique<std::int8_t[]>(2 + m);
    for (int k = 0; k < m; ++k) {
      doc.m_pSteinerPoints[k] = {0.1f * static_cast<float>(k + 1), 0.5f};
      doc.m_pDegree[2 + k] = static_cast<std::int8_t>(c.degrees[k]);
    }
    doc.KeepDegree3Candidates();
    ASSERT_EQ(doc.m_nKept, static_cast<int>(c.kept.size()));
    for (int k = 0; k < doc.m_nKept; ++k) {
      EXPECT_EQ(doc.m_pSteinerPoints[k].x, 0.1f * static_cast<float>(c.kept[k] + 1)) << k;
    }
  }
}

TEST(RandomSteiner, RefusedOrCancelledDialogChangesNothing) {
  struct Refusal {
    const char* iterations;
    const char* candidates;
    std::string message;
  };
  const std::vector<Refusal> refusals = {
      {"0", "5", MsgIntegerRange(1, 1000)},
      {"1001", "5", MsgIntegerRange(1, 1000)},
      {"3", "-1", MsgIntegerRange(0, 10000)},
      {"3", "10001", MsgIntegerRange(0, 10000)},
      {"x", "5", kMsgNotInteger},
      {"3", "2.5", kMsgNotInteger},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(std::string(r.iterations) + " " + r.candidates);
    CFakeServices fakes;
    CQuelvoDoc doc;
    LoadPoints(doc, kFive);
    RunSearch(fakes, doc, "2", "4");
    const std::string before = DocumentJson(doc);
    RunSearch(fakes, doc, r.iterations, r.candidates);
    EXPECT_EQ(DocumentJson(doc), before);
    EXPECT_EQ(doc.UpdateCount(), 1);
    ASSERT_EQ(fakes.messages.m_messages.size(), 1u);
    EXPECT_EQ(fakes.messages.m_messages[0].text, r.message);
  }

  CFakeServices fakes;
  CQuelvoDoc doc;
  LoadPoints(doc, kFive);
  RunSearch(fakes, doc, "2", "4");
  const std::string before = DocumentJson(doc);
  fakes.dialogs.Push({IDCANCEL, {}});
  doc.OnSolveRandomSteiner();
  EXPECT_EQ(DocumentJson(doc), before);
  EXPECT_EQ(doc.UpdateCount(), 1);
  // The dialog opened with the last iteration count and the number of candidates kept.
  ASSERT_EQ(fakes.dialogs.m_offered.size(), 2u);
  EXPECT_EQ(fakes.dialogs.m_offered[1].at(IDC_ITERATIONS), "2");
  EXPECT_EQ(fakes.dialogs.m_offered[1].at(IDC_CANDIDATES), std::to_string(doc.m_nSteinerPoints));
}

// A clock that moves on by a fixed step at every reading.
class TickingClock : public IClock {
 public:
  explicit TickingClock(std::uint32_t start) : m_ms(start) {}
  std::uint32_t Milliseconds() override { return m_ms += 40; }
  std::int64_t CalendarSeconds() override { return 5; }
  std::uint32_t m_ms;
};

// The time taken is the difference of the start and end readings, also across a wrap of the
// 32-bit counter.
TEST(RandomSteiner, TimeTakenIsTheClockDifference) {
  for (std::uint32_t start : {1000u, 0xFFFFFFF0u}) {
    CFakeServices fakes;
    TickingClock clock(start);
    fw::SetClock(&clock);
    CQuelvoDoc doc;
    LoadPoints(doc, kFive);
    RunSearch(fakes, doc, "2", "3");
    EXPECT_EQ(doc.m_dwCalcTime, 40u);
  }
}

TEST(RandomSteiner, MoreNodesThanTheIndexSpaceHoldsAreRefused) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  LoadPoints(doc, std::vector<FPOINT>(32000, FPOINT{0.5f, 0.5f}));
  doc.m_nIterations = 9;
  doc.m_nSteinerPoints = 3;
  RunSearch(fakes, doc, "2", "769");
  ASSERT_EQ(fakes.messages.m_messages.size(), 1u);
  EXPECT_EQ(fakes.messages.m_messages[0].text, kMsgTooManyNodesForRandomSteiner);
  EXPECT_EQ(fakes.messages.m_messages[0].caption, "error");
  EXPECT_EQ(doc.m_nIterations, 9);
  EXPECT_EQ(doc.m_nSteinerPoints, 3);
  EXPECT_FALSE(doc.m_pSteinerAdj);
  EXPECT_EQ(doc.UpdateCount(), 0);
}

// A search whose edge table does not fit ends with the out-of-memory message and leaves no
// Steiner network, no Steiner points and no working table; the MST and the contour stay. Runs in
// a child process with a capped address space and exits 0 when all holds.
[[noreturn]] void SearchWithoutRoomForTheTable() {
  CFakeServices fakes;
  CQuelvoDoc doc;
  std::vector<FPOINT> many(4000);
  for (int i = 0; i < 4000; ++i) many[i] = {static_cast<float>(i), 0.0f};
  LoadPoints(doc, many);
  doc.m_pMstAdj = std::make_unique<std::int16_t[]>(4 * 4000);
  doc.m_fMstLength = 3999.0f;
  doc.m_pContour = std::make_unique<std::int16_t[]>(3);
  doc.m_pSteinerAdj = std::make_unique<std::int16_t[]>(4 * 4000);
  doc.m_fSteinerLength = 5.0f;
  fakes.dialogs.Push({IDOK, {{IDC_ITERATIONS, "1"}, {IDC_CANDIDATES, "10"}}});
  // The table method: the replayed one would get by with what is left.
  doc.m_spanningOptions.forceFull = true;
  // The table of 4010 nodes needs 64 MB; leave 16 MB of room.
  if (!CapAddressSpace(16l << 20)) std::_Exit(3);
  doc.OnSolveRandomSteiner();
  const auto& shown = fakes.messages.m_messages;
  const bool ok = !doc.m_pSteinerAdj && doc.m_fSteinerLength == 0.0f && !doc.m_pSteinerPoints &&
                  doc.m_nSteinerPoints == 0 && !doc.m_pDegree && !doc.m_pLabel &&
                  !doc.m_pEdgeLength && !doc.m_pEdgeKey && doc.m_pMstAdj &&
                  doc.m_fMstLength == 3999.0f && doc.m_pContour && shown.size() == 1 &&
                  shown[0].text == fw::kMsgOutOfMemory && shown[0].caption == "error" &&
                  doc.UpdateCount() == 1;
  std::_Exit(ok ? 0 : 1);
}

TEST(RandomSteinerDeathTest, FailedAllocationLeavesNoUnfilledNetwork) {
  ExpectCleanExitInChild(SearchWithoutRoomForTheTable);
}

}  // namespace

namespace {

std::string RunSteps(const std::vector<std::string>& args, int& status, std::string& errors) {
  std::ostringstream out;
  std::ostringstream err;
  status = RunCli(args, out, err);
  errors = err.str();
  return out.str();
}

// The same steps with the same seed give the same document, bit for bit.
TEST(SteinerCli, SameSeedGivesTheSameJson) {
  const std::vector<std::string> steps = {
      "--seed", "2024", "--frozen-clock", "generate", "40", "1",   "1",       "mst", "random",
      "3",      "12",   "json",           "a1",       "20", "0.8", "contour", "json"};
  int status = -1;
  std::string errors;
  const std::string first = RunSteps(steps, status, errors);
  EXPECT_EQ(status, 0) << errors;
  const std::string second = RunSteps(steps, status, errors);
  EXPECT_EQ(status, 0) << errors;
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find("\"steiner\":{"), std::string::npos);
  EXPECT_EQ(first.rfind("\"contour\":null"), first.find("\"contour\":null"))
      << "one json line has a contour";

  std::vector<std::string> other = steps;
  other[1] = "2025";
  EXPECT_NE(RunSteps(other, status, errors), first);
}

TEST(SteinerCli, RefusedDialogValueIsReportedAndChangesNothing) {
  int status = -1;
  std::string errors;
  const std::string out =
      RunSteps({"--seed", "1", "--frozen-clock", "generate", "10", "1", "1", "json", "random", "0",
                "5", "random", "4", "x", "a1", "2", "k", "json"},
               status, errors);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(errors, "quelvo: " + MsgIntegerRange(1, 1000) + "\nquelvo: " + kMsgNotInteger +
                        "\nquelvo: " + kMsgNotNumber + "\n");
  const size_t split = out.find('\n');
  ASSERT_NE(split, std::string::npos);
  EXPECT_EQ(out.substr(0, split + 1), out.substr(split + 1));
}

// The search over six points with five candidates, seed 1: after three iterations two candidates
// are kept, and in the final pass the second of them has only two edges; it stays a Steiner
// point all the same.
TEST(RandomSteiner, SixPointsFiveCandidatesBitForBit) {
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

}  // namespace
