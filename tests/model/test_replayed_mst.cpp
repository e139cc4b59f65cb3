// The replayed method in the cascade against the table method, bit for bit: the MST's slots,
// total and degree counts, and the random search's document, on sets full of ties, with budgets
// small enough that even a few hundred points are replayed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/Json.h"
#include "framework/Dialog.h"
#include "framework/Progress.h"
#include "framework/Services.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/QuelvoDoc.h"
#include "spanning/FastMst.h"
#include "spanning/ReplaySort.h"
#include "tests/support/Draws.h"
#include "tests/support/Points.h"
#include "tests/support/document/DocumentPoints.h"
#include "tests/support/document/MstRuns.h"

namespace {

using Points = std::vector<FPOINT>;

constexpr std::uint64_t kTinyBudget = 256;        // a few dozen entries: nearly every step replayed
constexpr std::uint64_t kSmallBudget = 64 << 10;  // a few replayed steps, then stored parts

enum class EWay { kTable, kReplayed, kCascade };

// The options of one way through the cascade, counting the replayed solves in `ways`.
CSpanningOptions Way(EWay way, std::uint64_t budget, CSpanningCounters* ways = nullptr) {
  CSpanningOptions options;
  options.forceFull = way == EWay::kTable;
  // Without candidates the fast path never certifies, so the replayed method runs.
  if (way == EWay::kReplayed) options.dropCandidate = [](int, int) { return true; };
  options.replay = {.budgetBytes = budget, .wholeTableBytes = budget};
  options.counters = ways;
  return options;
}

// "Resolver MST" the given way.
MstResult SolveMst(const Points& p, EWay way, std::uint64_t budget = kTinyBudget,
                   CSpanningCounters* ways = nullptr) {
  CFakeServices services;
  return SolveMstWith(p, Way(way, budget, ways));
}

struct Case {
  std::string name;
  Points points;
};

TEST(ReplayedMstTest, SmallTieFamiliesReplayedAlmostEntirely) {
  const std::vector<Case> cases = {
      {"generated 1 x 1", GeneratedField(300, 1.0f, 1.0f, 51)},
      {"generated 32767 x 32767", GeneratedField(300, 32767.0f, 32767.0f, 52)},
      {"integer lattice 15 x 15", IntegerLattice(250, 15, 53)},
      {"integer lattice 5 x 5", IntegerLattice(150, 5, 54)},
      {"every point doubled", EveryPointDoubled(GeneratedField(150, 1.0f, 1.0f, 55))},
      {"every lattice point doubled", EveryPointDoubled(IntegerLattice(120, 9, 56))},
      {"one location", Points(50, FPOINT{0.25f, 0.5f})},
      {"two points", {{0.0f, 0.0f}, {3.0f, 4.0f}}},
  };
  for (const Case& c : cases) {
    const MstResult table = SolveMst(c.points, EWay::kTable);
    CSpanningCounters ways;
    EXPECT_EQ(SolveMst(c.points, EWay::kReplayed, kTinyBudget, &ways), table) << c.name;
    EXPECT_EQ(ways.replayed, 1) << c.name;
    EXPECT_EQ(SolveMst(c.points, EWay::kReplayed, kSmallBudget), table) << c.name;
    EXPECT_EQ(SolveMst(c.points, EWay::kCascade, kTinyBudget), table) << c.name;
  }
}

// The generator's 15-bit lattice on the largest field: equal lengths at nearly every node.
TEST(ReplayedMstTest, SlowLatticeFieldsOfThousands) {
  for (int count : {2000, 3500, 5000}) {
    const Points p = GeneratedField(count, 32767.0f, 32767.0f, 60 + count);
    const MstResult table = SolveMst(p, EWay::kTable);
    EXPECT_EQ(SolveMst(p, EWay::kCascade, CReplayOptions{}.budgetBytes), table) << count;
    EXPECT_EQ(SolveMst(p, EWay::kCascade, 4 << 20), table) << count;
  }
  for (const Case& c :
       std::vector<Case>{{"integer lattice", IntegerLattice(3000, 60, 61)},
                         {"every point doubled",
                          EveryPointDoubled(GeneratedField(1500, 32767.0f, 32767.0f, 62))}}) {
    EXPECT_EQ(SolveMst(c.points, EWay::kCascade, 1 << 20), SolveMst(c.points, EWay::kTable))
        << c.name;
  }
}

// The replay's long loops (a step over a large part, the read-out of a part) look at the cancel,
// whether the table is replayed or stored whole, and report nothing.
TEST(ReplayedMstTest, StopsAtTheCancel) {
  const Points p = IntegerLattice(300, 12, 81);
  CScriptedProgress cancelled;
  cancelled.m_nCancelAfter = 0;
  const fw::CProgressScope scope(&cancelled);
  for (const CReplayOptions& options :
       {CReplayOptions{.budgetBytes = 4096, .wholeTableBytes = 0}, CReplayOptions{}}) {
    CSpanningNetwork net;
    EXPECT_THROW(ReplayedSpanningNetwork(p.data(), static_cast<int>(p.size()), options, net),
                 CComputationCancelled);
  }
  EXPECT_TRUE(cancelled.m_reports.empty());
}

std::string SearchJson(const Points& p, float side, int iterations, int candidates,
                       const CSpanningOptions& options) {
  CFakeServices services;
  fw::SetFixedSeed(91u);
  CQuelvoDoc doc;
  LoadPoints(doc, p);
  doc.m_fWidth = side;
  doc.m_fHeight = side;
  doc.m_spanningOptions = options;
  services.dialogs.Push({IDOK,
                         {{IDC_ITERATIONS, std::to_string(iterations)},
                          {IDC_CANDIDATES, std::to_string(candidates)}}});
  doc.OnSolveRandomSteiner();
  fw::SetFixedSeed(std::nullopt);
  return DocumentJson(doc);
}

// Every pass of the random search through the replayed method.
TEST(ReplayedMstTest, RandomSearchGivesTheSameDocument) {
  const std::vector<Case> cases = {
      {"generated 1 x 1", GeneratedField(150, 1.0f, 1.0f, 71)},
      {"integer lattice", IntegerLattice(120, 10, 72)},
      {"every point doubled", EveryPointDoubled(GeneratedField(60, 1.0f, 1.0f, 73))},
  };
  for (const Case& c : cases) {
    CSpanningCounters ways;
    const std::string table = SearchJson(c.points, 1.0f, 4, 60, Way(EWay::kTable, kTinyBudget));
    const std::string replayed =
        SearchJson(c.points, 1.0f, 4, 60, Way(EWay::kReplayed, kTinyBudget, &ways));
    EXPECT_EQ(replayed, table) << c.name;
    EXPECT_GT(ways.replayed, 0) << c.name;
    EXPECT_EQ(ways.fast + ways.full, 0) << c.name;
  }
}

}  // namespace
