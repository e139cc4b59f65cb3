#include <glpk.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/Runner.h"
#include "framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"
#include "model/Statistics.h"
#include "steiner/exact/SteinerExact.h"
#include "steiner_fixtures.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/Draws.h"
#include "tests/support/Points.h"
#include "tests/support/document/DocumentPoints.h"

namespace {

struct CliRun {
  int status;
  std::string out, err;
};

CliRun RunSteps(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunCli(args, out, err);
  return {status, out.str(), err.str()};
}

// A 2 x 1 rectangle: one optimal tree, through two Steiner points on the middle line.
const std::vector<std::string> kRectangle{"add", "0", "0", "add", "2", "0",
                                          "add", "2", "1", "add", "0", "1"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A new point set starts afresh; the edits of one point re-solve it (see test_live_optimum).
TEST(SteinerExactDocument, ANewPointSetReleasesTheOptimum) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  const std::vector<FPOINT> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  using Edit = void (*)(CQuelvoDoc&);
  const std::vector<std::pair<const char*, Edit>> edits = {
      {"clear", [](CQuelvoDoc& d) { d.OnClearPoints(); }},
      {"generate", [](CQuelvoDoc& d) { d.GeneratePoints(5); }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    LoadPoints(doc, square);
    doc.SolveOptimalSteiner(0);
    ASSERT_TRUE(doc.m_pOptimalTree);
    if (std::string(name) == "generate") doc.ReleasePointSet();
    edit(doc);
    EXPECT_FALSE(doc.m_pOptimalTree);
    EXPECT_EQ(doc.m_dOptimalMstLength, 0.0);
  }
}

TEST(SteinerExactDocument, CliStepJsonAndStatistics) {
  const CliRun run =
      RunSteps(With(kRectangle, {"mst", "random", "5", "5", "smt", "0", "stats", "json"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("Longitud optima= 3.732051  Reduccion= 6.698730%"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Steiner sobre optimo= "), std::string::npos);
  // Shortest round-trip doubles; Steiner nodes numbered after the four points.
  EXPECT_NE(
      run.out.find("\"smt\":{\"length\":3.7320508075688767,\"lower_bound\":3.7320508075688767,"
                   "\"optimal\":true,\"points\":[[0.2886751345948128,0.4999999999999999],"
                   "[1.711324865405187,0.49999999999999994]],\"edges\":[[0,4],[4,5],[5,1],"
                   "[5,2],[4,3]],\"fsts\":"),
      std::string::npos)
      << run.out;
  EXPECT_NE(RunSteps(With(kRectangle, {"json"})).out.find("\"smt\":null"), std::string::npos);
}

// The optimum's part of the JSON, without its time.
std::string SmtJson(const std::string& out) {
  const std::size_t start = out.find("\"smt\":");
  return out.substr(start, out.find("\"time_ms\"", start) - start);
}

// After `smt`, each `move` and `add` solves the optimum again before the next step: the run
// ends with the tree a solve of the final points gives.
TEST(SteinerExactDocument, CliMoveAndAddSolveTheOptimumAgain) {
  const std::vector<std::string> edits{"move", "1",    "0.5", "0.25", "add", "1",
                                       "2",    "move", "4",   "-0.5", "0"};
  const CliRun followed = RunSteps(With(With(kRectangle, {"smt", "0"}), With(edits, {"json"})));
  const CliRun fresh = RunSteps(With(With(kRectangle, edits), {"smt", "0", "json"}));
  EXPECT_EQ(followed.status, 0) << followed.err;
  EXPECT_EQ(followed.err, "");
  EXPECT_NE(SmtJson(followed.out).find("\"optimal\":true"), std::string::npos);
  EXPECT_EQ(SmtJson(followed.out), SmtJson(fresh.out));
  // Without `smt` first the edits solve nothing.
  EXPECT_NE(RunSteps(With(kRectangle, With(edits, {"json"}))).out.find("\"smt\":null"),
            std::string::npos);
}

TEST(SteinerExactDocument, CliNotesAStoppedSearch) {
  const CliRun run =
      RunSteps({"--frozen-clock", "--seed", "3", "generate", "3000", "1", "1", "smt", "1", "json"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("quelvo-cli: smt: el límite de tiempo paró la búsqueda"),
            std::string::npos);
  EXPECT_NE(run.out.find("\"optimal\":false"), std::string::npos);
  // The second the search ran shows as 0 under the frozen clock, as every other time does.
  EXPECT_NE(run.out.find(",\"time_ms\":0}}"), std::string::npos)
      << run.out.substr(run.out.size() - 80);
  // The solve after a move keeps the limit and says so under the step's name.
  const CliRun moved = RunSteps(
      {"--seed", "3", "generate", "3000", "1", "1", "smt", "1", "move", "0", "0.001", "0", "json"});
  EXPECT_EQ(moved.status, 0);
  EXPECT_NE(moved.err.find("quelvo-cli: move: el límite de tiempo paró la búsqueda"),
            std::string::npos)
      << moved.err;
  EXPECT_NE(moved.out.find("\"optimal\":false"), std::string::npos);
  EXPECT_EQ(RunSteps({"smt"}).status, 2);
  EXPECT_EQ(RunSteps(With(kRectangle, {"smt", "-1"})).status, 1);
}

// A solve that runs out of memory shows the message and leaves no optimal tree; the points and
// the MST stay. Runs in a child process with a capped address space, exits 0 when all holds.
[[noreturn]] void SolveWithoutRoom() {
  CFakeServices services;
  CQuelvoDoc doc;
  std::vector<FPOINT> many;
  CDraws draws(7);
  for (int i = 0; i < 4000; ++i) many.push_back({draws.Unit(), draws.Unit()});
  LoadPoints(doc, {{0, 0}, {1, 0}, {0.5f, 0.9f}});
  doc.SolveOptimalSteiner(0);
  LoadPoints(doc, many);
  doc.OnSolveMst();
  const float mst = doc.m_fMstLength;
  // The bottleneck distances of 4000 points alone take 64 MB; leave 16 MB of room.
  if (!CapAddressSpace(16l << 20)) std::_Exit(3);
  doc.SolveOptimalSteiner(0);
  const auto& shown = services.messages.m_messages;
  const bool ok = !doc.m_pOptimalTree && doc.m_nPoints == 4000 && doc.m_pMstAdj &&
                  doc.m_fMstLength == mst && shown.size() == 1 &&
                  shown[0].text == kMsgSmtOutOfMemory && shown[0].caption == "error";
  std::_Exit(ok ? 0 : 1);
}

TEST(SteinerExactDocumentDeathTest, FailedAllocationLeavesNoOptimalTree) {
  ExpectCleanExitInChild(SolveWithoutRoom);
}

// GLPK reports a failure (here its memory limit, set for this thread's environment, which the
// solve then uses on one thread): the message, no optimal tree, the points and the MST
// untouched, and a later solve works again.
TEST(SteinerExactDocument, SolverFailureLeavesNoOptimalTree) {
  CFakeServices services;
  CQuelvoDoc doc;
  doc.m_nOptimalThreads = 1;
  std::vector<FPOINT> points;
  CDraws draws(12);
  for (int i = 0; i < 500; ++i) points.push_back({draws.Unit(), draws.Unit()});
  LoadPoints(doc, points);
  doc.OnSolveMst();
  const float mst = doc.m_fMstLength;
  glp_mem_limit(1);
  doc.SolveOptimalSteiner(0);
  const auto& shown = services.messages.m_messages;
  EXPECT_FALSE(doc.m_pOptimalTree);
  EXPECT_EQ(doc.m_dOptimalMstLength, 0.0);
  EXPECT_EQ(doc.m_nPoints, 500);
  EXPECT_TRUE(doc.m_pMstAdj);
  EXPECT_EQ(doc.m_fMstLength, mst);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kMsgSmtSolverFailed);
  EXPECT_EQ(shown[0].caption, "error");
  doc.SolveOptimalSteiner(0);  // the environment with the limit is gone with the failure
  EXPECT_TRUE(doc.m_pOptimalTree);
  EXPECT_EQ(shown.size(), 1u);
}

// A tree the time limit left unproven may be longer than the networks beside it: the line says
// that it is not proven, with its bound, and the comparisons say that they are measured
// against that bound, so they read as how far above the optimum each network lies at most.
TEST(SteinerExactDocument, StatisticsOfAnUnprovenTreeUseItsBound) {
  CQuelvoDoc doc;
  LoadPoints(doc, {{0.0f, 0.0f}, {1.0f, 0.0f}});
  auto tree = std::make_unique<OptimalSteinerTree>();
  tree->length = 10.0;
  tree->lowerBound = 8.0;
  tree->optimal = false;
  doc.m_pOptimalTree = std::move(tree);
  doc.m_pSteinerAdj = std::make_unique<std::int16_t[]>(8);
  doc.m_fSteinerLength = 9.0f;
  doc.m_pFstNetwork = std::make_unique<SteinerTree>();
  doc.m_pFstNetwork->length = 8.5;
  const std::vector<std::string> summary = StatisticsOf(doc).summary;
  const std::vector<std::string> expected{
      "Longitud total MST= 0.000000  Tiempo calculo= 0.000000",
      "Longitud mejor arbol= 10.000000 (cota inferior= 8.000000, sin probar)",
      "Steiner sobre cota <= 12.500000%",
      "FST sobre cota <= 6.250000%",
  };
  EXPECT_EQ(summary, expected);
}

}  // namespace

namespace {

// With no point there is no limit to ask for: the command says so and opens no dialog.
TEST(SteinerExactDocument, EmptyFieldSaysThereAreNoPoints) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  doc.OnSolveSteinerOptimal();
  EXPECT_TRUE(fakes.dialogs.m_offered.empty());
  ASSERT_EQ(fakes.messages.m_messages.size(), 1u);
  EXPECT_EQ(fakes.messages.m_messages[0].text, kMsgNoPointsForSmt);
  EXPECT_FALSE(doc.m_pOptimalTree);
}

}  // namespace
