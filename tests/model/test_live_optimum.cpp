// The optimum that follows the edits: each edit of the points solves it again in the
// background (here a scripted runner, so the test decides when each solve ends), the previous
// tree kept and marked stale meanwhile; only the latest edit's result comes in, and nothing
// comes in after the points are replaced, cleared or the layer is hidden.

#include <glpk.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/testing/Fakes.h"
#include "model/DocumentWork.h"
#include "model/ProgramIds.h"
#include "model/QuelvoDoc.h"
#include "model/Statistics.h"
#include "steiner/exact/SteinerExact.h"
#include "tests/support/Draws.h"
#include "tests/support/document/DocumentPoints.h"

namespace {

std::vector<FPOINT> Field(int count, std::uint32_t seed) {
  CDraws draws(seed);
  std::vector<FPOINT> points;
  for (int i = 0; i < count; ++i) points.push_back({draws.Unit(), draws.Unit()});
  return points;
}

std::vector<FPOINT> PointsOf(const CQuelvoDoc& doc) {
  return {doc.m_pPoints.get(), doc.m_pPoints.get() + doc.m_nPoints};
}

// The installed optimum is what a solve of the document's points from scratch gives.
void ExpectFreshOptimum(const CQuelvoDoc& doc) {
  ASSERT_TRUE(doc.m_pOptimalTree);
  EXPECT_FALSE(doc.m_bOptimalStale);
  SmtOptions options;
  options.seconds = doc.m_nOptimalSeconds;
  const SmtResult fresh = SolveSteinerMinimalTree(PointsOf(doc), options);
  ASSERT_EQ(fresh.status, SmtStatus::kSolved);
  EXPECT_NEAR(doc.m_pOptimalTree->length, fresh.tree.length, 1e-12);
  EXPECT_EQ(doc.m_pOptimalTree->optimal, fresh.tree.optimal);
  EXPECT_NEAR(doc.m_dOptimalMstLength, fresh.mstLength, 1e-12);
}

std::string OptimumLines(const CQuelvoDoc& doc) {
  std::string out;
  for (const std::string& line : StatisticsOf(doc).summary) {
    if (line.find("optim") != std::string::npos) out += line + "\n";
  }
  return out;
}

// A document with an MST, the FST network and a proven optimum over `count` points.
struct LiveFixture : ::testing::Test {
  void Solve(int count, std::uint32_t seed = 5) {
    LoadPoints(doc, Field(count, seed));
    doc.OnSolveMst();
    doc.OnSolveFstNetwork();
    doc.SolveOptimalSteiner(30);
    ASSERT_TRUE(doc.m_pOptimalTree);
    ASSERT_EQ(runner.Pending(), 0);
  }
  CFakeServices fakes;
  CScriptedBackgroundWork runner;
  CQuelvoDoc doc;
};

TEST_F(LiveFixture, EveryEditEndsWithTheFreshOptimum) {
  Solve(12);
  const std::filesystem::path table =
      std::filesystem::temp_directory_path() / ("quelvo_live_" + std::to_string(getpid()));
  {
    std::ofstream out(table);
    out << "NUMERO DE PUNTOS\n9\nPUNTOS\n";
    for (const FPOINT& p : Field(9, 17)) out << p.x << " " << p.y << "\n";
  }
  using Edit = void (*)(CQuelvoDoc&, CFakeServices&, const std::string&);
  const std::vector<std::pair<const char*, Edit>> edits = {
      {"click", [](CQuelvoDoc& d, CFakeServices&, const std::string&) { d.AddPoint(0.3f, 0.7f); }},
      {"drag step",
       [](CQuelvoDoc& d, CFakeServices&, const std::string&) { d.MovePoint(2, 0.01f, -0.02f); }},
      {"drag step",
       [](CQuelvoDoc& d, CFakeServices&, const std::string&) { d.MovePoint(2, 0.01f, -0.02f); }},
      {"click", [](CQuelvoDoc& d, CFakeServices&, const std::string&) { d.AddPoint(0.9f, 0.1f); }},
      {"import",
       [](CQuelvoDoc& d, CFakeServices& f, const std::string& path) {
         f.files.m_path = path;
         d.OnImportPoints();
       }},
      {"drag step after the import",
       [](CQuelvoDoc& d, CFakeServices&, const std::string&) { d.MovePoint(0, 0.05f, 0.0f); }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    const int posted = runner.m_nPosted;
    edit(doc, fakes, table.string());
    EXPECT_EQ(runner.m_nPosted, posted + 1);
    EXPECT_TRUE(doc.m_bOptimalStale);
    EXPECT_TRUE(doc.OptimumBeingSolved());
    runner.RunAll();
    ExpectFreshOptimum(doc);
  }
  std::filesystem::remove(table);
  EXPECT_TRUE(fakes.messages.m_messages.empty());
}

// With each solve started from the tree of the one before, a drag, a click that adds a point
// (no tree of as many points before it) and the drag after it end with the fresh optimum.
TEST_F(LiveFixture, ReusedSolvesEndWithTheFreshOptimum) {
  Solve(20);
  doc.SetOptimumReuse(true);
  for (int step = 0; step < 8; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    if (step == 4)
      doc.AddPoint(0.45f, 0.55f);
    else
      doc.MovePoint(step % 3, step % 2 ? 0.01f : -0.008f, 0.006f);
    runner.RunAll();
    ExpectFreshOptimum(doc);
  }
  EXPECT_TRUE(fakes.messages.m_messages.empty());
}

// Until the new tree comes in the old one stays, with the same figures, and each of the
// optimum's lines says it belongs to the previous position.
TEST_F(LiveFixture, StaleTreeStaysAndSaysSo) {
  Solve(10);
  const OptimalSteinerTree before = *doc.m_pOptimalTree;
  const std::string fresh = OptimumLines(doc);
  ASSERT_NE(fresh, "");
  EXPECT_EQ(fresh.find("posicion"), std::string::npos);
  doc.MovePoint(3, 0.02f, 0.0f);
  ASSERT_TRUE(doc.m_pOptimalTree);
  EXPECT_EQ(doc.m_pOptimalTree->length, before.length);
  EXPECT_EQ(doc.m_pOptimalTree->edges, before.edges);
  // The optimum's own line keeps its length; every line of it gains the note (the reduction and
  // the comparisons are of the networks re-solved for the new position against the old optimum).
  const std::string stale = OptimumLines(doc);
  const std::string length = fresh.substr(0, fresh.find("  Reduccion"));
  EXPECT_EQ(stale.substr(0, length.size()), length);
  for (std::size_t start = 0, end; (end = stale.find('\n', start)) != std::string::npos;
       start = end + 1) {
    EXPECT_TRUE(stale.substr(start, end - start).ends_with(" (posicion anterior, calculando)"));
  }
  doc.SetOptimumFollows(false);
  EXPECT_EQ(OptimumLines(doc).find("calculando"), std::string::npos);
  EXPECT_NE(OptimumLines(doc).find(" (posicion anterior)\n"), std::string::npos);
}

// A click gives the new point the index where the tree's Steiner points began: the stale tree
// names its Steiner points one further on, so it is drawn as it was.
TEST_F(LiveFixture, AClickRenumbersTheStaleTreesSteinerPoints) {
  Solve(8);
  const OptimalSteinerTree before = *doc.m_pOptimalTree;
  ASSERT_FALSE(before.steinerPoints.empty());
  doc.AddPoint(0.5f, 0.5f);
  ASSERT_EQ(doc.m_pOptimalTree->edges.size(), before.edges.size());
  for (std::size_t e = 0; e < before.edges.size(); ++e) {
    const auto [a, b] = before.edges[e];
    EXPECT_EQ(doc.m_pOptimalTree->edges[e].first, a < 8 ? a : a + 1);
    EXPECT_EQ(doc.m_pOptimalTree->edges[e].second, b < 8 ? b : b + 1);
  }
  runner.RunAll();
  ExpectFreshOptimum(doc);
}

// A step that leaves the point where it was (no movement, or one the float absorbs) keeps the
// optimum and the solve under way: the solver would get the same points.
TEST_F(LiveFixture, AStepThatMovesNothingKeepsTheOptimum) {
  Solve(10);
  doc.MovePoint(2, 0.0f, 0.0f);
  EXPECT_EQ(runner.m_nPosted, 0);
  EXPECT_FALSE(doc.m_bOptimalStale);
  doc.MovePoint(2, 0.01f, 0.0f);
  doc.MovePoint(2, 1e-12f, 0.0f);  // below half a unit in the last place of the coordinate
  EXPECT_EQ(runner.m_nPosted, 1);
  runner.RunAll();
  ExpectFreshOptimum(doc);
}

// A newer edit cancels the solve under way: the older solve's result never comes in, even when
// it ends after the newer one began, and the newest's does.
TEST_F(LiveFixture, ANewerEditCancelsTheSolveUnderWay) {
  Solve(10);
  const OptimalSteinerTree before = *doc.m_pOptimalTree;
  doc.MovePoint(1, 0.1f, 0.0f);
  doc.MovePoint(1, 0.1f, 0.0f);
  ASSERT_EQ(runner.Pending(), 2);
  runner.RunNext();
  EXPECT_TRUE(doc.m_bOptimalStale);
  EXPECT_TRUE(doc.OptimumBeingSolved());
  EXPECT_EQ(doc.m_pOptimalTree->length, before.length);
  runner.RunNext();
  ExpectFreshOptimum(doc);
}

TEST_F(LiveFixture, NoSolveWhileTheLayerIsHidden) {
  Solve(10);
  doc.SetOptimumFollows(false);
  doc.MovePoint(0, 0.05f, 0.0f);
  doc.AddPoint(0.2f, 0.2f);
  EXPECT_EQ(runner.m_nPosted, 0);
  EXPECT_TRUE(doc.m_bOptimalStale);
  EXPECT_FALSE(doc.OptimumBeingSolved());
  // Shown again, it is solved for the points as they are now.
  doc.SetOptimumFollows(true);
  EXPECT_EQ(runner.m_nPosted, 1);
  runner.RunAll();
  ExpectFreshOptimum(doc);
  // Hidden while a solve runs: the solve's result is dropped.
  doc.MovePoint(0, 0.05f, 0.0f);
  doc.SetOptimumFollows(false);
  runner.RunAll();
  EXPECT_TRUE(doc.m_bOptimalStale);
}

// A new field, an open or a clear ends the solve under way and drops its result; none starts
// for the new points.
TEST_F(LiveFixture, NewPointsDiscardTheSolveUnderWay) {
  const std::filesystem::path table =
      std::filesystem::temp_directory_path() / ("quelvo_live_open_" + std::to_string(getpid()));
  {
    std::ofstream out(table);
    out << "NUMERO DE PUNTOS\n3\nPUNTOS\n0 0\n1 0\n0 1\n";
  }
  using Edit = void (*)(CQuelvoDoc&, const std::string&);
  const std::vector<std::pair<const char*, Edit>> edits = {
      {"clear", [](CQuelvoDoc& d, const std::string&) { d.OnClearPoints(); }},
      {"open", [](CQuelvoDoc& d, const std::string& path) { d.ImportPointsFrom(path); }},
      {"new field",
       [](CQuelvoDoc& d, const std::string&) {
         d.ReleasePointSet();
         d.GeneratePoints(5);
       }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    Solve(10);
    doc.MovePoint(0, 0.05f, 0.0f);
    edit(doc, table.string());
    EXPECT_FALSE(doc.OptimumBeingSolved());
    const int posted = runner.m_nPosted;
    runner.RunAll();
    EXPECT_FALSE(doc.m_pOptimalTree);
    EXPECT_FALSE(doc.m_bOptimalStale);
    EXPECT_EQ(runner.m_nPosted, posted);
  }
  std::filesystem::remove(table);
}

// A failure during a background solve releases the stale tree and says so once: the drag steps
// after it start no solve.
TEST_F(LiveFixture, AFailureShowsOnceAndReleasesTheTree) {
  doc.m_nOptimalThreads = 1;  // every part on the thread whose environment has the limit
  Solve(500);                 // large enough a part for the library's smallest memory limit
  doc.MovePoint(0, 0.01f, 0.0f);
  glp_mem_limit(1);  // this thread's environment, which the scripted runner's solve uses
  runner.RunAll();
  EXPECT_FALSE(doc.m_pOptimalTree);
  EXPECT_FALSE(doc.m_bOptimalStale);
  for (int k = 0; k < 5; ++k) doc.MovePoint(0, 0.01f, 0.0f);
  EXPECT_EQ(runner.Pending(), 0);
  ASSERT_EQ(fakes.messages.m_messages.size(), 1u);
  EXPECT_EQ(fakes.messages.m_messages[0].text, kMsgSmtSolverFailed);
}

// A command computing on a copy of the document meanwhile: the solve goes on and its result
// comes in; one that came in while the command ran (and the command then brought the stale
// tree back) is solved again.
TEST_F(LiveFixture, ACommandOnACopyLeavesTheSolveGoing) {
  Solve(10);
  CDocumentWork work(doc);
  doc.MovePoint(4, 0.03f, 0.0f);
  ASSERT_TRUE(work.RunOnCopy("MST", [](CQuelvoDoc& copy) { copy.OnSolveMst(); }));
  EXPECT_EQ(runner.m_nPosted, 1);
  EXPECT_TRUE(doc.OptimumBeingSolved());
  runner.RunAll();
  ExpectFreshOptimum(doc);

  doc.MovePoint(4, 0.03f, 0.0f);
  ASSERT_TRUE(work.RunOnCopy("MST", [this](CQuelvoDoc& copy) {
    runner.RunAll();
    copy.OnSolveMst();
  }));
  EXPECT_TRUE(doc.m_bOptimalStale);
  EXPECT_EQ(runner.Pending(), 1);
  runner.RunAll();
  ExpectFreshOptimum(doc);

  // The window's import runs on a copy too: the document solves the imported points.
  const std::filesystem::path table =
      std::filesystem::temp_directory_path() / ("quelvo_live_copy_" + std::to_string(getpid()));
  {
    std::ofstream out(table);
    out << "NUMERO DE PUNTOS\n4\nPUNTOS\n0 0\n2 0\n2 1\n0 1\n";
  }
  doc.MovePoint(4, 0.03f, 0.0f);
  fakes.files.m_path = table.string();
  ASSERT_TRUE(work.RunOnCopy("import", [](CQuelvoDoc& copy) { copy.OnImportPoints(); }));
  std::filesystem::remove(table);
  ASSERT_EQ(doc.m_nPoints, 4);
  EXPECT_EQ(runner.Pending(), 2);  // the cancelled solve of the old points, and the new one
  runner.RunAll();
  ExpectFreshOptimum(doc);

  // The window's own exact solve replaces the optimum: the solve under way is dropped.
  doc.MovePoint(2, 0.03f, 0.0f);
  ASSERT_TRUE(work.RunOnCopy("SMT", [](CQuelvoDoc& copy) { copy.SolveOptimalSteiner(30); }));
  EXPECT_FALSE(doc.OptimumBeingSolved());
  ExpectFreshOptimum(doc);
}

// The document goes while its solve is under way: the result finds no one and is dropped.
TEST(LiveOptimum, ASolveOutlivingItsDocumentIsDropped) {
  CFakeServices fakes;
  CScriptedBackgroundWork runner;
  {
    CQuelvoDoc doc;
    LoadPoints(doc, Field(8, 2));
    doc.SolveOptimalSteiner(0);
    doc.MovePoint(0, 0.1f, 0.1f);
    ASSERT_EQ(runner.Pending(), 1);
  }
  runner.RunAll();
}

}  // namespace
