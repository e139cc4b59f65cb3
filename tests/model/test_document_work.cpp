// A command computed on a copy of the document: the copy, the take-over of its data, the
// command target that runs the computing commands through the work runner, and the progress
// and cancel checkpoints the solvers call.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "cli/Json.h"
#include "framework/Progress.h"
#include "framework/WorkRunner.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/DocumentWork.h"
#include "model/ProgramIds.h"
#include "model/QuelvoDoc.h"
#include "model/SolverWatch.h"
#include "spanning/EdgeTable.h"
#include "spanning/PrunedSort.h"
#include "steiner/exact/SteinerExact.h"
#include "tests/support/document/DocumentChecks.h"

namespace {

// Every command a document state is built from, with the dialog answers it takes.
struct Step {
  // answers maps a control's identifier to the text typed into it. An empty map means that no
  // dialog answer is queued for the step.
  UINT id;
  std::map<int, std::string> answers;
};

const Step kGenerate{ID_GENERATE_POINTS,
                     {{IDC_POINT_COUNT, "60"}, {IDC_FIELD_WIDTH, "3"}, {IDC_FIELD_HEIGHT, "2"}}};
const Step kMst{ID_SOLVE_MST, {}};
const Step kRandom{ID_SOLVE_RANDOM_STEINER, {{IDC_ITERATIONS, "5"}, {IDC_CANDIDATES, "20"}}};
const Step kA1{ID_SOLVE_STEINER_A1, {{IDC_ITERATIONS, "10"}, {IDC_APPROX_FACTOR, "0.8"}}};
const Step kContour{ID_SOLVE_CONTOUR, {}};
const Step kClear{ID_CLEAR_POINTS, {}};

// The chain holds the document alone, so each step runs in place on it, without the work target or
// a runner. This is the reference that the routed runs are compared with.
void Apply(CQuelvoDoc& doc, CFakeServices& fakes, const std::vector<Step>& steps) {
  CCommandRouter router;
  router.SetChain({&doc});
  for (const Step& s : steps) {
    // Queued before the command runs, because the command asks for its dialog while it executes.
    if (!s.answers.empty()) fakes.dialogs.Push({IDOK, s.answers});
    router.Execute(s.id);
  }
}

struct DocumentState {
  const char* name;
  std::vector<Step> steps;
};

// The order of steps is part of each state. "fresh" and "cleared" both end without points, but the
// second has held points and results and given them up, and "a1AfterRandom" puts one Steiner
// solution over another.
const std::vector<DocumentState> kStates = {
    {"fresh", {}},
    {"points", {kGenerate}},
    {"mst", {kGenerate, kMst}},
    {"mstAndA1", {kGenerate, kMst, kA1}},
    {"random", {kGenerate, kRandom}},
    {"everything", {kGenerate, kMst, kRandom, kContour}},
    {"a1AfterRandom", {kGenerate, kMst, kRandom, kA1, kContour}},
    {"randomOverNoPoints", {kClear, kRandom}},
    {"cleared", {kGenerate, kMst, kA1, kContour, kClear}},
};

TEST(DocumentCopy, CopyHoldsEveryBlockAndFieldOfItsSource) {
  for (const DocumentState& state : kStates) {
    SCOPED_TRACE(state.name);
    CFakeServices fakes;
    // Fixes the random numbers so that a failing state can be built again exactly.
    fw::SetFixedSeed(11);
    CQuelvoDoc doc;
    Apply(doc, fakes, state.steps);
    CQuelvoDoc copy;
    copy.CopyDataFrom(doc);
    EXPECT_EQ(DocumentJson(copy), DocumentJson(doc));
    EXPECT_EQ(copy.PointSetSerial(), doc.PointSetSerial());
    EXPECT_EQ(copy.IsModified(), doc.IsModified());
    // CheckDocument returns the list of broken rules, so an empty list means that the copy is
    // consistent in itself as well as equal to its source.
    EXPECT_EQ(CheckDocument(copy), std::vector<std::string>{});
    // Deep: no block is shared.
    if (doc.m_pPoints) {
      EXPECT_NE(copy.m_pPoints.get(), doc.m_pPoints.get());
    }
    if (doc.m_pSteinerAdj) {
      EXPECT_NE(copy.m_pSteinerAdj.get(), doc.m_pSteinerAdj.get());
    }
    // The ! turns each pointer into a bool, so this compares presence alone: a block missing in
    // the source must be missing in the copy.
    EXPECT_EQ(!copy.m_pSteinerPoints, !doc.m_pSteinerPoints);
    EXPECT_EQ(!copy.m_pDegree, !doc.m_pDegree);
  }
}

TEST(DocumentCopy, ACopyOverwritesEverythingItHeld) {
  CFakeServices fakes;
  fw::SetFixedSeed(3);
  CQuelvoDoc full;
  Apply(full, fakes, {kGenerate, kMst, kRandom, kContour});
  CQuelvoDoc fresh;
  // Copies from empty to full. Copying just the blocks that the source has would pass the test
  // above and fail here, with old points and results left behind.
  full.CopyDataFrom(fresh);
  EXPECT_EQ(DocumentJson(full), DocumentJson(fresh));
}

// A command run on a copy whose data are then taken leaves what the command leaves when it runs
// on the document itself, the point set's serial included.
TEST(DocumentCopy, TakingACopyAfterACommandEqualsRunningItInPlace) {
  // Six commands over nine states, 54 pairs, including commands with no points to work on and
  // commands that replace an existing result.
  const std::vector<Step> commands = {kMst, kRandom, kA1, kContour, kClear, kGenerate};
  for (const DocumentState& state : kStates) {
    for (const Step& command : commands) {
      SCOPED_TRACE(std::string(state.name) + " + " + std::to_string(command.id));
      CFakeServices fakes;
      // Set once for both documents. The comparison rests on each run of a command drawing the
      // same numbers again; with one running sequence the two would start from different points.
      fw::SetFixedSeed(5);
      CQuelvoDoc inPlace;
      CQuelvoDoc viaCopy;
      Apply(inPlace, fakes, state.steps);
      Apply(viaCopy, fakes, state.steps);

      Apply(inPlace, fakes, {command});
      CQuelvoDoc copy;
      // Copy, run, take back is the route a command takes when it works away from the document,
      // done here by hand without a runner.
      copy.CopyDataFrom(viaCopy);
      Apply(copy, fakes, {command});
      viaCopy.TakeDataFrom(copy);

      EXPECT_EQ(DocumentJson(viaCopy), DocumentJson(inPlace));
      // Generating and clearing change the point set, so the serial reached on the copy has to
      // come back with the data.
      EXPECT_EQ(viaCopy.PointSetSerial(), inPlace.PointSetSerial());
      EXPECT_EQ(viaCopy.IsModified(), inPlace.IsModified());
      EXPECT_EQ(CheckDocument(viaCopy), std::vector<std::string>{});
      // Taking moves the blocks over: the copy is left without them and cannot serve as a source
      // again.
      EXPECT_FALSE(copy.m_pPoints);
      EXPECT_FALSE(copy.m_pMstAdj);
      EXPECT_FALSE(copy.m_pSteinerAdj);
    }
  }
}

// ---------------------------------------------------------------- the command target

// Counts the runs and can say "cancelled" without running the work.
class CountingRunner : public IWorkRunner {
 public:
  // The title is recorded before the refusal, so a refused run is still counted. Returning false
  // without calling work is what a cancelled run looks like to the caller.
  bool Run(const std::string& title, const std::function<void()>& work) override {
    titles.push_back(title);
    if (refuse) return false;
    work();
    return true;
  }
  std::vector<std::string> titles;
  bool refuse = false;
};

// Installs a runner for the length of a test. The destructor sets null and does not put an earlier
// runner back, so scopes must not be nested. Declare it after the runner, so that the pointer is
// withdrawn before the runner is destroyed.
struct RunnerScope {
  explicit RunnerScope(IWorkRunner* runner) { fw::SetWorkRunner(runner); }
  ~RunnerScope() { fw::SetWorkRunner(nullptr); }
};

// The chain the window gives the document's commands: the work target before the document.
struct WorkChain {
  // work comes before router among the members and both exist when the body runs, so the addresses
  // in the chain are valid. The chain points into this object and to the document: it must not be
  // copied, and the document must outlive it.
  explicit WorkChain(CQuelvoDoc& doc) : work(doc) { router.SetChain({&work, &doc}); }
  CDocumentWork work;
  CCommandRouter router;
};

// title is the text the runner is expected to receive for the command.
struct WorkCase {
  Step command;
  const char* title;
};

const WorkCase kWorkCases[] = {
    {kMst, "Resolviendo MST..."},
    {kRandom, "Resolviendo Steiner aleatorio..."},
    {kA1, "Resolviendo Steiner A1..."},
    {kContour, "Resolviendo contorno..."},
};

TEST(DocumentWork, ComputingCommandsRunThroughTheRunnerWithTheResultOfADirectRun) {
  for (const WorkCase& c : kWorkCases) {
    SCOPED_TRACE(c.title);
    CFakeServices fakes;
    fw::SetFixedSeed(9);
    CQuelvoDoc direct;
    CQuelvoDoc routed;
    Apply(direct, fakes, {kGenerate, kMst});
    Apply(routed, fakes, {kGenerate, kMst});
    // The direct run uses up the dialog answers it queued, which is why the routed run below
    // queues its own.
    Apply(direct, fakes, {c.command});
    // Taken as the expected number of notifications: the work on the copy must not add any to
    // those a direct run makes.
    const long directUpdates = direct.UpdateCount();

    CountingRunner runner;
    const RunnerScope scope(&runner);
    WorkChain chain(routed);
    if (!c.command.answers.empty()) fakes.dialogs.Push({IDOK, c.command.answers});
    EXPECT_TRUE(chain.router.Execute(c.command.id));
    // Exactly one run, under the title of this command.
    EXPECT_EQ(runner.titles, std::vector<std::string>{c.title});
    EXPECT_EQ(DocumentJson(routed), DocumentJson(direct));
    EXPECT_EQ(routed.UpdateCount(), directUpdates);
  }
}

TEST(DocumentWork, ACancelledCommandLeavesTheDocumentAsItWas) {
  for (const WorkCase& c : kWorkCases) {
    SCOPED_TRACE(c.title);
    CFakeServices fakes;
    fw::SetFixedSeed(9);
    CQuelvoDoc doc;
    // The A1 step leaves a Steiner result in place, so a cancelled solver that had dropped or
    // overwritten it would show in the comparison.
    Apply(doc, fakes, {kGenerate, kMst, kA1});
    const std::string before = DocumentJson(doc);
    const long updates = doc.UpdateCount();

    CountingRunner runner;
    runner.refuse = true;
    const RunnerScope scope(&runner);
    WorkChain chain(doc);
    // True even though the run was refused: the command counts as handled and must not go on to
    // the document, which would run it after all.
    EXPECT_TRUE(chain.router.Execute(c.command.id));
    EXPECT_EQ(DocumentJson(doc), before);
    // Since nothing changed, the views are not told either.
    EXPECT_EQ(doc.UpdateCount(), updates);
  }
}

TEST(DocumentWork, OtherCommandsPassToTheDocument) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  CountingRunner runner;
  const RunnerScope scope(&runner);
  WorkChain chain(doc);
  fakes.dialogs.Push({IDOK, kGenerate.answers});
  // The work target lets this command through, and the next target, the document, runs it in
  // place.
  EXPECT_TRUE(chain.router.Execute(ID_GENERATE_POINTS));
  EXPECT_EQ(doc.m_nPoints, 60);
  EXPECT_TRUE(chain.router.Execute(ID_CLEAR_POINTS));
  EXPECT_TRUE(runner.titles.empty());
  // A null title marks a command that does not go through the runner. Importing has one although
  // it is not in kWorkCases; it needs a file and has its own test.
  EXPECT_EQ(CDocumentWork::TitleOf(ID_GENERATE_POINTS), nullptr);
  EXPECT_STREQ(CDocumentWork::TitleOf(ID_IMPORT_POINTS), "Importando puntos...");
}

// An allocation that fails inside the copy's command reaches the router's report, and the
// document keeps what it had.
TEST(DocumentWork, AFailureInsideTheCommandLeavesTheDocumentAsItWas) {
  // Throws in place of the work, as a failed allocation inside it would.
  class ThrowingRunner : public IWorkRunner {
   public:
    bool Run(const std::string&, const std::function<void()>&) override { throw std::bad_alloc(); }
  };
  CFakeServices fakes;
  fw::SetFixedSeed(2);
  CQuelvoDoc doc;
  Apply(doc, fakes, {kGenerate});
  const std::string before = DocumentJson(doc);
  ThrowingRunner runner;
  const RunnerScope scope(&runner);
  WorkChain chain(doc);
  // The exception leaves Run, passes the work target and ends in the router, which shows a message
  // and still calls the command handled.
  EXPECT_TRUE(chain.router.Execute(ID_SOLVE_MST));
  EXPECT_EQ(DocumentJson(doc), before);
  // An ASSERT, since the next line reads the first message.
  ASSERT_EQ(fakes.messages.m_messages.size(), 1u);
  EXPECT_EQ(fakes.messages.m_messages[0].text, fw::kMsgOutOfMemory);
}

// An import cancelled while it reads leaves the old set, and one that goes on replaces it; the
// reading reports the kilobytes read so far.
TEST(DocumentWork, ImportCancelledWhileReadingLeavesTheOldSet) {
  CFakeServices fakes;
  fw::SetFixedSeed(4);
  CQuelvoDoc source;
  // Many points, because the first report comes at 64 KB and the run that goes on must make at
  // least two.
  Apply(source, fakes,
        {{ID_GENERATE_POINTS,
          {{IDC_POINT_COUNT, "6000"}, {IDC_FIELD_WIDTH, "9"}, {IDC_FIELD_HEIGHT, "9"}}}});
  const std::string path = ::testing::TempDir() + "quelvo_import_cancel.txt";
  ASSERT_TRUE(source.ExportPointsTo(path));

  // 1 cancels at the first report, -1 never cancels.
  for (const int cancelAfter : {1, -1}) {
    SCOPED_TRACE(cancelAfter);
    CQuelvoDoc doc;
    Apply(doc, fakes, {kGenerate, kMst});
    // Building the state may leave the flag set. Cleared here, it shows whether the import itself
    // marked the document.
    doc.SetModifiedFlag(false);  // as after saving
    const std::string before = DocumentJson(doc);
    CScriptedProgress progress;
    progress.m_nCancelAfter = cancelAfter;
    const fw::CProgressScope scope(&progress);
    // No runner is installed, so the default one does the work at once in this thread, where the
    // progress set above is seen.
    WorkChain chain(doc);
    // The path that the faked file dialog hands to the import.
    fakes.files.m_path = path;
    EXPECT_TRUE(chain.router.Execute(ID_IMPORT_POINTS));
    ASSERT_FALSE(progress.m_reports.empty());
    EXPECT_STREQ(progress.m_reports[0].what, "KB leídos");
    EXPECT_EQ(progress.m_reports[0].done, 64);
    if (cancelAfter > 0) {
      // One report and no second: the reading stopped at the cancel and did not run on to the end
      // of the file.
      EXPECT_EQ(progress.m_reports.size(), 1u);
      EXPECT_EQ(DocumentJson(doc), before);
      EXPECT_FALSE(doc.IsModified());
    } else {
      EXPECT_GE(progress.m_reports.size(), 2u);
      EXPECT_EQ(doc.m_nPoints, 6000);
      EXPECT_TRUE(doc.IsModified());
    }
  }
  std::remove(path.c_str());
}

// Each computing command reports how far it has come and stops at the user's cancel, leaving the
// document as it was; run again without a cancel it gives what a direct run gives.
struct CancelCase {
  const char* name;
  Step command;
  int cancelAfter;     // reports before the cancel
  // 0 means that the end is not known beforehand, as for the contour, whose number of corners only
  // the walk finds out.
  std::int64_t total;  // what the reports say the end is
  const char* what;
};

TEST(DocumentWork, ComputingCommandsReportAndStopAtTheCancel) {
  // More iterations than kRandom and kA1 ask for, so the cancel comes well before the end. The
  // counts 50 and 40 are also the totals expected in the reports.
  const Step random{ID_SOLVE_RANDOM_STEINER, {{IDC_ITERATIONS, "50"}, {IDC_CANDIDATES, "200"}}};
  const Step a1{ID_SOLVE_STEINER_A1, {{IDC_ITERATIONS, "40"}, {IDC_APPROX_FACTOR, "0.9"}}};
  const CancelCase cases[] = {
      {"random", random, 3, 50, "iteraciones"},
      {"a1", a1, 2, 40, "iteraciones"},
      {"contour", kContour, 3, 0, "puntos del contorno"},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFakeServices fakes;
    fw::SetFixedSeed(17);
    CQuelvoDoc doc;
    Apply(doc, fakes, {kGenerate, kMst});
    const std::string before = DocumentJson(doc);
    CQuelvoDoc direct;
    // Same seed and same steps, so this is what the second, uncancelled run has to arrive at.
    Apply(direct, fakes, {kGenerate, kMst, c.command});

    WorkChain chain(doc);
    {
      // The block ends the progress scope, so that the second run below has no progress and cannot
      // be cancelled.
      CScriptedProgress progress;
      progress.m_nCancelAfter = c.cancelAfter;
      const fw::CProgressScope scope(&progress);
      if (!c.command.answers.empty()) fakes.dialogs.Push({IDOK, c.command.answers});
      EXPECT_TRUE(chain.router.Execute(c.command.id));
      // The cancel takes effect at the very report that reaches the limit: with 3, exactly three
      // reports arrive. An ASSERT, because the loop indexes them.
      ASSERT_EQ(progress.m_reports.size(), static_cast<size_t>(c.cancelAfter));
      for (int k = 0; k < c.cancelAfter; ++k) {
        // Reports start at 0 and count finished steps, so a cancel after 3 sees 0, 1 and 2.
        EXPECT_EQ(progress.m_reports[k].done, k);
        EXPECT_EQ(progress.m_reports[k].total, c.total);
        EXPECT_STREQ(progress.m_reports[k].what, c.what);
      }
    }
    EXPECT_EQ(DocumentJson(doc), before);

    // The cancelled run has used its answers, so they are queued anew.
    if (!c.command.answers.empty()) fakes.dialogs.Push({IDOK, c.command.answers});
    EXPECT_TRUE(chain.router.Execute(c.command.id));
    EXPECT_EQ(DocumentJson(doc), DocumentJson(direct));
  }
}

// The long inner loops of the table method (the table, its ordering, the pass over it) look at
// the cancel too: the MST by the table method stops at once.
TEST(DocumentWork, TheTableMethodStopsAtTheCancel) {
  CFakeServices fakes;
  fw::SetFixedSeed(6);
  CQuelvoDoc doc;
  Apply(doc, fakes, {kGenerate});
  // Makes the solver use the table method, whose inner loops are the subject here.
  doc.m_spanningOptions.forceFull = true;
  const std::string before = DocumentJson(doc);
  CScriptedProgress cancelled;
  // 0 means cancelled from the start, before a single report.
  cancelled.m_nCancelAfter = 0;

  {
    const fw::CProgressScope scope(&cancelled);
    WorkChain chain(doc);
    EXPECT_TRUE(chain.router.Execute(ID_SOLVE_MST));
  }
  EXPECT_EQ(DocumentJson(doc), before);

  // Ten entries, one for each pair of five points: 5 x 4 / 2.
  std::vector<float> length = {3, 1, 2, 5, 4, 9, 8, 7, 6, 0};
  std::vector<std::uint32_t> key(length.size(), 0);
  const fw::CProgressScope scope(&cancelled);
  EXPECT_THROW(FillEdgeTable(
                   5,
                   [](int i) {
                     return FPOINT{static_cast<float>(i), 0.0f};
                   },
                   length.data(), key.data()),
               CComputationCancelled);
  // Called on the document itself, not on a copy, so the interrupted call leaves its mark. The
  // pass over the table below needs the table this call allocates, so the two must stay in this
  // order.
  EXPECT_THROW(doc.BuildMstEdges(), CComputationCancelled);  // the table is there, unfilled
  // Four neighbour slots per point, all empty, and a degree of zero each: the state in which a
  // pass begins.
  std::vector<std::int16_t> adjacency(4 * static_cast<size_t>(doc.m_nPoints), kNoNode);
  std::vector<std::int8_t> degree(static_cast<size_t>(doc.m_nPoints), 0);
  EXPECT_THROW(doc.KruskalPass(doc.m_nPoints, adjacency.data(), degree.data()),
               CComputationCancelled);
  // An ordering looks at the cancel only for ranges of a million entries and more.
  std::vector<float> big(std::size_t{1} << 21);
  // 2,097,152 entries in falling order, above the size from which the ordering looks at the
  // cancel. All values are below 2^24, so each is exact as a float and no two are equal.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<float>(big.size() - i);
  std::vector<std::uint32_t> bigKeys(big.size(), 0);
  EXPECT_THROW(SortEdgePrefix(big.data(), bigKeys.data(), static_cast<int>(big.size()),
                              std::numeric_limits<float>::infinity()),
               CComputationCancelled);
  // Ten entries are far below that size, so the ordering finishes although the cancel is still
  // set.
  EXPECT_NO_THROW(SortEdgePrefix(length.data(), key.data(), static_cast<int>(length.size()),
                                 std::numeric_limits<float>::infinity()));
  // These loops only ask for the cancel; they do not report, so the list stays empty.
  EXPECT_TRUE(cancelled.m_reports.empty());
}

// ---------------------------------------------------------------- progress and cancel

TEST(Progress, WithoutAProgressNothingIsReportedOrCancelled) {
  // Also shows that the scopes of earlier tests have put the thread's progress back to null.
  ASSERT_EQ(fw::Progress(), nullptr);
  fw::ReportProgress(1, 2, "iteraciones");
  EXPECT_FALSE(fw::CancelRequested());
  EXPECT_NO_THROW(fw::Checkpoint(1, 2, "iteraciones"));
}

TEST(Progress, CheckpointReportsAndThrowsOnceCancelled) {
  CScriptedProgress progress;
  progress.m_nCancelAfter = 3;
  const fw::CProgressScope scope(&progress);
  EXPECT_NO_THROW(fw::Checkpoint(1, 10, "iteraciones"));
  EXPECT_NO_THROW(fw::Checkpoint(2, 10, "iteraciones"));
  EXPECT_THROW(fw::Checkpoint(3, 10, "iteraciones"), CComputationCancelled);
  // The third figure is recorded before the exception is thrown, so the last report tells where
  // the work stopped.
  ASSERT_EQ(progress.m_reports.size(), 3u);
  EXPECT_EQ(progress.m_reports[2].done, 3);
  EXPECT_EQ(progress.m_reports[2].total, 10);
  EXPECT_STREQ(progress.m_reports[2].what, "iteraciones");
}

TEST(Progress, EachThreadHasItsOwn) {
  CScriptedProgress progress;
  progress.m_nCancelAfter = 0;
  const fw::CProgressScope scope(&progress);
  EXPECT_TRUE(fw::CancelRequested());
  // Starts as true, so the test fails unless the other thread really writes its answer.
  bool otherSawOne = true;
  std::thread other([&] { otherSawOne = fw::Progress() != nullptr || fw::CancelRequested(); });
  // The join must come before the read: it makes the thread's write visible and keeps the captured
  // variable alive long enough.
  other.join();
  EXPECT_FALSE(otherSawOne);
}

TEST(Progress, ScopePutsThePreviousBack) {
  CScriptedProgress outer;
  CScriptedProgress inner;
  {
    const fw::CProgressScope a(&outer);
    {
      const fw::CProgressScope b(&inner);
      // The inner progress replaces the outer one for its scope; the two are not combined.
      EXPECT_EQ(fw::Progress(), &inner);
    }
    EXPECT_EQ(fw::Progress(), &outer);
  }
  EXPECT_EQ(fw::Progress(), nullptr);
}

TEST(Progress, TextOfTheFigure) {
  EXPECT_EQ(fw::ProgressText({12, 1000, "iteraciones"}), "12 de 1000 iteraciones");
  // A total of 0 drops the "de" part, leaving the count and its word.
  EXPECT_EQ(fw::ProgressText({7, 0, "puntos"}), "7 puntos");
  EXPECT_EQ(fw::ProgressText({3, 4, nullptr}), "3 de 4");
  // Two decimals, rounded: 0.8449 becomes 0.84.
  EXPECT_EQ(fw::ProgressText({120, 0, "nodos", 0.8449, "diferencia"}),
            "120 nodos, diferencia 0.84%");
  // A percentage not known yet, or without its word, is left out.
  EXPECT_EQ(fw::ProgressText({5, 0, "nodos", std::nan(""), "diferencia"}), "5 nodos");
  EXPECT_EQ(fw::ProgressText({5, 0, "nodos", 3.0, nullptr}), "5 nodos");
}

TEST(Progress, FigureOfTheOptimum) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    // best is the length of the best tree found so far and bound the proven lower limit, infinite
    // while unknown. The percentage is (best - bound) / best: 10 and 9.5 give 5.00, 10 and 9.75
    // give 2.50. While nodes is 0 the text counts full trees instead, and without a finite best it
    // has no percentage.
    int fsts, nodes;
    double best, bound;
    const char* text;
  } cases[] = {
      {40, 0, inf, -inf, "40 árboles completos"},
      {40, 0, 10.0, 9.5, "40 árboles completos, diferencia 5.00%"},  // the root's cutting loop
      {40, 7, 10.0, 9.75, "7 nodos, diferencia 2.50%"},
      {40, 7, 10.0, 10.0 + 1e-12, "7 nodos, diferencia 0.00%"},  // never negative
      {40, 7, inf, 9.0, "7 nodos"},
  };
  for (const Case& c : cases) {
    SmtProgress progress;
    progress.fsts = c.fsts;
    progress.nodes = c.nodes;
    progress.best = c.best;
    progress.bound = c.bound;
    EXPECT_EQ(fw::ProgressText(OptimumFigure(progress)), c.text);
  }
}

TEST(WorkRunner, TheDefaultRunsAtOnceAndReportsACancel) {
  int runs = 0;
  EXPECT_TRUE(fw::WorkRunner().Run("t", [&] { ++runs; }));
  EXPECT_EQ(runs, 1);
  // A cancel is an ordinary outcome, so its exception is turned into false. Other exceptions, like
  // the one below, pass through to the caller, which is how a failed allocation gets as far as the
  // router.
  EXPECT_FALSE(fw::WorkRunner().Run("t", [] { throw CComputationCancelled(); }));
  EXPECT_THROW(fw::WorkRunner().Run("t", [] { throw std::bad_alloc(); }), std::bad_alloc);
}

}  // namespace
