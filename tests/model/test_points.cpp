/*
 * Checks how a CQuelvoDoc's point set is generated, clicked in, dragged and cleared, and what each
 * edit does to the MST and Steiner results derived from it. Scripted dialog answers go in through
 * CFakeServices, the document's handlers run against them, and assertions then read the document's
 * public fields, its update counter and the recorded messages. Answers have to be queued before
 * the handler that opens the dialog runs. Whole-state comparisons go through DocumentJson, either
 * before and after an action or against a second document solved from the same points. The last
 * test drives the command line through RunCli instead.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Json.h"
#include "cli/Runner.h"
#include "framework/Dialog.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/QuelvoDoc.h"

namespace {

// 1073741824 is 2^30 and 32767 * 32769 is 2^30 - 1, so the largest draw, 32767, scales to just
// under 1 in double and rounds to exactly 1 as a float.
constexpr double kDrawScale = 32769.0 / 1073741824.0;

using Texts = std::map<int, std::string>;

// Keys the three texts by control id, the same shape the fake dialogs use both for answers to
// enter and for the values they recorded as offered, so one helper serves both sides of a
// comparison.
Texts GenerateTexts(std::string count, std::string width, std::string height) {
  return {{IDC_POINT_COUNT, count}, {IDC_FIELD_WIDTH, width}, {IDC_FIELD_HEIGHT, height}};
}

class PointsTest : public ::testing::Test {
 protected:
  // Queues an OK answer and then runs the handler that consumes it. The values stay text so that
  // the document's own parsing is exercised, for instance "0.5" for a height.
  void Generate(const std::string& count, const std::string& width, const std::string& height) {
    fake.dialogs.Push({IDOK, GenerateTexts(count, width, height)});
    doc.OnGeneratePoints();
  }
  // Goes through AddPoint, so the points are appended to those already there and the update
  // counter rises; tests that count updates read the counter after calling this.
  void Add(std::initializer_list<FPOINT> points) {
    for (const FPOINT& p : points) doc.AddPoint(p.x, p.y);
  }
  // A stand-in for a result the test needs to see released, filled with a marker.
  template <typename T>
  static std::unique_ptr<T[]> Marker(int count) {
    // The elements are T{}, that is zeros, for the types used here. The release tests look at
    // whether the pointer went away, not at the contents.
    auto block = std::make_unique<T[]>(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) block[i] = T{};
    return block;
  }
  // Three points and a network from the random search with no MST beside it: nodes 3 and up
  // are Steiner points, so a fourth original point would take node 3's number.
  void SteinerNetworkWithoutMst() {
    Add({{0, 0}, {1, 0}, {0, 1}});
    doc.m_pSteinerPoints = Marker<FPOINT>(1);
    doc.m_pSteinerPoints[0] = {0.2f, 0.2f};
    doc.m_nSteinerPoints = 1;
    // Each node owns four slots and -1 marks a free one, so 3 points plus 1 Steiner point need 4 *
    // 4 = 16. Nodes 0, 1 and 2 each list node 3, and node 3, from slot 12 on, lists 0, 1 and 2:
    // every edge is stored at both ends.
    doc.m_pSteinerAdj = std::unique_ptr<std::int16_t[]>(
        new std::int16_t[16]{3, -1, -1, -1, 3, -1, -1, -1, 3, -1, -1, -1, 0, 1, 2, -1});
    doc.m_fSteinerLength = 2.5f;
  }

  // Declared before doc, so the fakes are constructed before the document and destroyed after it.
  CFakeServices fake;
  CQuelvoDoc doc;
};

TEST_F(PointsTest, DialogCountsAcceptedAndRefused) {
  // Named strings rather than literals in the table because several cases keep their c_str()
  // pointers; both must outlive the cases vector.
  const std::string range = "Introduzca un número entero entre 1 y 10000.";
  const std::string integer = "Introduzca un número entero.";
  struct Case {
    Texts texts;
    const char* refusal;  // null: accepted
    int points;
  };
  const std::vector<Case> cases = {
      {GenerateTexts("1", "1", "1"), nullptr, 1},
      {GenerateTexts("10000", "1", "1"), nullptr, 10000},
      {GenerateTexts(" 25 ", "3", "2"), nullptr, 25},
      {GenerateTexts("0", "1", "1"), range.c_str(), 0},
      {GenerateTexts("10001", "1", "1"), range.c_str(), 0},
      {GenerateTexts("-3", "1", "1"), range.c_str(), 0},
      {GenerateTexts("1.5", "1", "1"), integer.c_str(), 0},
      {GenerateTexts("12a", "1", "1"), integer.c_str(), 0},
      {GenerateTexts("", "1", "1"), integer.c_str(), 0},
      {GenerateTexts("5", "ancho", "1"), "Introduzca un número.", 0},
      {GenerateTexts("5", "1", ""), "Introduzca un número.", 0},
      // OK on a fresh document without touching the count: the offered 0 is out of range.
      {{}, range.c_str(), 0},
  };
  for (const Case& c : cases) {
    // Each case gets its own fakes and document, so the refusal and message counts below start at
    // zero and no size or point carries over from the previous case.
    CFakeServices services;
    CQuelvoDoc fresh;
    services.dialogs.Push({IDOK, c.texts});
    // Taken after construction and before the handler, so the checks measure only what the dialog
    // command itself adds.
    const long updates = fresh.UpdateCount();
    fresh.OnGeneratePoints();
    SCOPED_TRACE(c.texts.count(IDC_POINT_COUNT) ? c.texts.at(IDC_POINT_COUNT) : "(offered)");
    EXPECT_EQ(fresh.m_nPoints, c.points);
    if (c.refusal) {
      // An assertion that stops the test, because the next line indexes element 0. The same text
      // must arrive twice: as the dialog's refusal and as the message shown to the user.
      ASSERT_EQ(services.dialogs.m_refusals.size(), 1u);
      EXPECT_EQ(services.dialogs.m_refusals[0], c.refusal);
      ASSERT_EQ(services.messages.m_messages.size(), 1u);
      EXPECT_EQ(services.messages.m_messages[0].text, c.refusal);
      // Refused and then left (the script has no answer left): nothing changed, no repaint.
      EXPECT_FALSE(fresh.m_pPoints);
      EXPECT_EQ(fresh.m_fWidth, 1.0f);
      EXPECT_EQ(fresh.m_fHeight, 1.0f);
      EXPECT_EQ(fresh.UpdateCount(), updates);
    } else {
      EXPECT_TRUE(services.dialogs.m_refusals.empty());
      EXPECT_EQ(fresh.UpdateCount(), updates + 1);
    }
  }
}

// Alternates cancelled and accepted dialogs, then compares the whole recorded list at once. Five
// dialogs open in total, and each accepted one is recorded with what it offered before the new
// texts were entered.
TEST_F(PointsTest, DialogOffersTheDocumentsValues) {
  fake.dialogs.Push({IDCANCEL, {}});
  doc.OnGeneratePoints();
  Generate("7", "2", "0.5");
  doc.OnClearPoints();
  fake.dialogs.Push({IDCANCEL, {}});
  doc.OnGeneratePoints();
  Generate("3", "1", "1");
  fake.dialogs.Push({IDCANCEL, {}});
  doc.OnGeneratePoints();

  const std::vector<Texts> offered = {
      GenerateTexts("0", "1", "1"),    // fresh
      GenerateTexts("0", "1", "1"),    // second dialog, still fresh
      GenerateTexts("0", "2", "0.5"),  // after clearing: no points, the old size
      GenerateTexts("0", "2", "0.5"), GenerateTexts("3", "1", "1"),
  };
  EXPECT_EQ(fake.dialogs.m_offered, offered);
}

TEST_F(PointsTest, CancelChangesNothingAndDoesNotRepaint) {
  Add({{0.1f, 0.1f}, {0.9f, 0.2f}, {0.5f, 0.8f}});
  doc.OnSolveMst();
  const std::string before = DocumentJson(doc);
  const long updates = doc.UpdateCount();
  // The cancelled dialog still carries texts that differ from the document, so a handler that read
  // them despite IDCANCEL would change the JSON.
  fake.dialogs.Push({IDCANCEL, GenerateTexts("10", "5", "5")});
  doc.OnGeneratePoints();
  EXPECT_EQ(DocumentJson(doc), before);
  EXPECT_EQ(doc.UpdateCount(), updates);
}

TEST_F(PointsTest, DrawOrderAndScale) {
  // Seed 1 gives the draws 41, 18467, 6334, 26500: x then y of each point in turn.
  fw::SetFixedSeed(1u);
  Generate("2", "2", "0.5");
  ASSERT_EQ(doc.m_nPoints, 2);
  // The product is formed in double and narrowed once, at the end; exact equality relies on the
  // same rounding. Here 41 * 2 * kDrawScale is about 0.0025, and 18467 * 0.5 * kDrawScale for y is
  // about 0.2818.
  EXPECT_EQ(doc.m_pPoints[0].x, static_cast<float>(41 * 2.0 * kDrawScale));
  EXPECT_EQ(doc.m_pPoints[0].y, static_cast<float>(18467 * 0.5 * kDrawScale));
  EXPECT_EQ(doc.m_pPoints[1].x, static_cast<float>(6334 * 2.0 * kDrawScale));
  EXPECT_EQ(doc.m_pPoints[1].y, static_cast<float>(26500 * 0.5 * kDrawScale));

  // Seed 30091 draws 32767 first, seed 20057 draws 0: the full width and the origin.
  for (const char* width : {"1", "2", "3.7", "0.001", "12345.6"}) {
    fw::SetFixedSeed(30091u);
    Generate("1", width, "1");
    EXPECT_EQ(doc.m_pPoints[0].x, doc.m_fWidth) << width;
    fw::SetFixedSeed(20057u);
    Generate("1", width, "1");
    EXPECT_EQ(doc.m_pPoints[0].x, 0.0f) << width;
  }
}

TEST_F(PointsTest, SameSecondGivesSamePoints) {
  // Only the fake clock changes between runs: two generations within one second must agree, and
  // one second later the points must differ.
  fake.clock.m_seconds = 1700000000;
  Generate("500", "1", "1");
  const std::string first = DocumentJson(doc);
  Generate("500", "1", "1");
  EXPECT_EQ(DocumentJson(doc), first);
  fake.clock.m_seconds += 1;
  Generate("500", "1", "1");
  EXPECT_NE(DocumentJson(doc), first);
}

TEST_F(PointsTest, FieldOfTwoByHalfStaysInside) {
  fw::SetFixedSeed(12345u);
  Generate("10000", "2", "0.5");
  ASSERT_EQ(doc.m_nPoints, 10000);
  EXPECT_EQ(doc.m_fWidth, 2.0f);
  EXPECT_EQ(doc.m_fHeight, 0.5f);
  for (int i = 0; i < doc.m_nPoints; ++i) {
    ASSERT_GE(doc.m_pPoints[i].x, 0.0f);
    // The upper bound is inclusive, since a draw of 32767 rounds to the full field size.
    ASSERT_LE(doc.m_pPoints[i].x, 2.0f);
    ASSERT_GE(doc.m_pPoints[i].y, 0.0f);
    ASSERT_LE(doc.m_pPoints[i].y, 0.5f);
  }
}

// Fills every result field by hand, then checks that both commands drop them all with a single
// notification. Generating takes the new size 6 by 7, while clearing keeps the 3 by 2 set
// beforehand.
TEST_F(PointsTest, GeneratingAndClearingReleaseEveryResult) {
  for (bool clear : {false, true}) {
    Add({{0.1f, 0.1f}, {0.9f, 0.2f}, {0.5f, 0.8f}});
    doc.OnSolveMst();
    doc.m_pSteinerPoints = Marker<FPOINT>(6);
    doc.m_nSteinerPoints = 1;
    doc.m_pSteinerAdj = Marker<std::int16_t>(36);
    doc.m_fSteinerLength = 1.5f;
    doc.m_pDegree = Marker<std::int8_t>(9);
    doc.m_pContour = Marker<std::int16_t>(4);
    doc.m_nMaxIterations = 17;
    doc.m_nIterations = 4;
    doc.m_fApproxFactor = 0.5f;
    doc.m_fWidth = 3.0f;
    doc.m_fHeight = 2.0f;
    // Read after the setup, because adding the points has already raised the counter.
    const long updates = doc.UpdateCount();
    if (clear) {
      doc.OnClearPoints();
    } else {
      Generate("4", "6", "7");
    }
    SCOPED_TRACE(clear ? "clear" : "generate");
    EXPECT_EQ(doc.UpdateCount(), updates + 1);
    EXPECT_FALSE(doc.m_pMstAdj);
    EXPECT_EQ(doc.m_fMstLength, 0.0f);
    EXPECT_FALSE(doc.m_pSteinerPoints);
    EXPECT_EQ(doc.m_nSteinerPoints, 0);
    EXPECT_FALSE(doc.m_pSteinerAdj);
    EXPECT_EQ(doc.m_fSteinerLength, 0.0f);
    EXPECT_FALSE(doc.m_pDegree);
    EXPECT_FALSE(doc.m_pContour);
    EXPECT_EQ(doc.m_nPoints, clear ? 0 : 4);
    EXPECT_EQ(static_cast<bool>(doc.m_pPoints), !clear);
    EXPECT_EQ(doc.m_fWidth, clear ? 3.0f : 6.0f);
    EXPECT_EQ(doc.m_fHeight, clear ? 2.0f : 7.0f);
    // The solver settings are the user's, not the point set's.
    EXPECT_EQ(doc.m_nMaxIterations, 17);
    EXPECT_EQ(doc.m_nIterations, 4);
    EXPECT_EQ(doc.m_fApproxFactor, 0.5f);
    // The generate round leaves four points behind, and Add appends; without this the clear round
    // would start from seven points instead of three.
    doc.OnClearPoints();
  }
}

// Clearing notifies even when there is nothing to release: a new document counts from 0, so the
// expected value is exactly 1.
TEST_F(PointsTest, ClearingAnEmptyDocumentStillNotifies) {
  doc.OnClearPoints();
  EXPECT_EQ(doc.UpdateCount(), 1);
  EXPECT_FALSE(doc.m_pPoints);
  EXPECT_EQ(doc.m_fWidth, 1.0f);
}

TEST_F(PointsTest, FirstClickCreatesOnePointWithoutSolving) {
  doc.AddPoint(0.25f, 0.75f);
  ASSERT_TRUE(doc.m_pPoints);
  EXPECT_EQ(doc.m_nPoints, 1);
  // 0.25 and 0.75 are exact in binary, so plain equality is enough.
  EXPECT_EQ(doc.m_pPoints[0].x, 0.25f);
  EXPECT_EQ(doc.m_pPoints[0].y, 0.75f);
  EXPECT_FALSE(doc.m_pMstAdj);
  EXPECT_EQ(doc.UpdateCount(), 1);
  EXPECT_TRUE(fake.messages.m_messages.empty());

  // Without an MST further clicks only add points.
  doc.AddPoint(0.5f, 0.5f);
  EXPECT_EQ(doc.m_nPoints, 2);
  EXPECT_FALSE(doc.m_pMstAdj);
  EXPECT_EQ(doc.m_pPoints[0].x, 0.25f);
  EXPECT_EQ(doc.m_pPoints[1].x, 0.5f);
}

TEST_F(PointsTest, ClickWithMstAddsThePointToIt) {
  Add({{0, 0}, {1, 0}});
  doc.OnSolveMst();
  doc.AddPoint(1.0f, 1.0f);
  ASSERT_TRUE(doc.m_pMstAdj);
  EXPECT_EQ(doc.m_nPoints, 3);
  // The chain (0,0)-(1,0)-(1,1) has two edges of length 1.
  EXPECT_FLOAT_EQ(doc.m_fMstLength, 2.0f);
  EXPECT_EQ(doc.m_pMstAdj[4 * 2], 1);  // the new point hangs on (1, 0)
  // m_nDegreeCount is indexed by degree, not by node: the two ends of the chain have degree 1 and
  // the middle node has degree 2.
  EXPECT_EQ(doc.m_nDegreeCount[1], 2);
  EXPECT_EQ(doc.m_nDegreeCount[2], 1);
}

TEST_F(PointsTest, MoveResolvesTheMstEvenWithoutShift) {
  Add({{0, 0}, {1, 0}, {1, 1}});
  doc.OnSolveMst();
  // The last two arguments are an offset, not a target: (1, 1) moved by (0, 1) becomes (1, 2). The
  // tree is then 1 + 2 = 3 long.
  doc.MovePoint(2, 0.0f, 1.0f);
  EXPECT_EQ(doc.m_pPoints[2].x, 1.0f);
  EXPECT_EQ(doc.m_pPoints[2].y, 2.0f);
  EXPECT_FLOAT_EQ(doc.m_fMstLength, 3.0f);

  // A move by (0, 0) still solves again: a spoiled result comes back whole.
  doc.m_fMstLength = -1.0f;
  doc.m_nDegreeCount[0] = 99;
  const long updates = doc.UpdateCount();
  doc.MovePoint(0, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(doc.m_fMstLength, 3.0f);
  EXPECT_EQ(doc.m_nDegreeCount[0], 0);
  EXPECT_EQ(doc.UpdateCount(), updates + 1);

  // Without an MST a move solves nothing and notifies no view.
  doc.ClearMst();
  doc.MovePoint(0, 0.5f, 0.0f);
  EXPECT_FALSE(doc.m_pMstAdj);
  EXPECT_EQ(doc.m_pPoints[0].x, 0.5f);
  // The count is the same as after the previous move, so neither ClearMst nor the move without an
  // MST raised it.
  EXPECT_EQ(doc.UpdateCount(), updates + 1);
}

TEST_F(PointsTest, AddingBeyondTheNodeSpaceIsRefused) {
  // Sets the full state directly instead of adding kMaxNodes points. The block has room for all of
  // them, which also keeps the second half valid when the count is lowered by one.
  doc.m_pPoints = Marker<FPOINT>(kMaxNodes);
  doc.m_nPoints = kMaxNodes;
  // Kept to show that a refused add leaves the very same block in place, not merely an equal copy.
  const FPOINT* block = doc.m_pPoints.get();
  doc.AddPoint(0.5f, 0.5f);
  EXPECT_EQ(doc.m_nPoints, kMaxNodes);
  EXPECT_EQ(doc.m_pPoints.get(), block);
  EXPECT_EQ(doc.UpdateCount(), 0);
  ASSERT_EQ(fake.messages.m_messages.size(), 1u);
  EXPECT_EQ(fake.messages.m_messages[0].text, kMsgTooManyPointsToAdd);
  EXPECT_EQ(fake.messages.m_messages[0].caption, "error");

  // One point fewer: the last free index is taken.
  doc.m_nPoints = kMaxNodes - 1;
  doc.AddPoint(0.5f, 0.25f);
  EXPECT_EQ(doc.m_nPoints, kMaxNodes);
  EXPECT_EQ(doc.m_pPoints[kMaxNodes - 1].y, 0.25f);
  EXPECT_EQ(fake.messages.m_messages.size(), 1u);
}

// A click adds the point and must give up the network, because the new point takes the index its
// Steiner node held. The message is shown once, with the release; compare the drag test, where the
// indices stay valid and the network is kept.
TEST_F(PointsTest, ClickReleasesASteinerNetworkWithoutMst) {
  SteinerNetworkWithoutMst();
  doc.m_pDegree = Marker<std::int8_t>(4);
  doc.AddPoint(1.0f, 1.0f);
  EXPECT_EQ(doc.m_nPoints, 4);
  EXPECT_FALSE(doc.m_pSteinerAdj);
  EXPECT_FALSE(doc.m_pSteinerPoints);
  EXPECT_FALSE(doc.m_pDegree);
  EXPECT_EQ(doc.m_nSteinerPoints, 0);
  EXPECT_EQ(doc.m_fSteinerLength, 0.0f);
  ASSERT_EQ(fake.messages.m_messages.size(), 1u);
  EXPECT_EQ(fake.messages.m_messages[0].text, "Primero genera la MST hombre");
  EXPECT_EQ(fake.messages.m_messages[0].caption, "Necio");
  // The network is gone, so the next click has nothing to refuse.
  doc.AddPoint(0.5f, 1.0f);
  EXPECT_EQ(fake.messages.m_messages.size(), 1u);
}

// The document an edit should leave: the edited points solved from scratch.
std::string SolvedFromScratch(const std::vector<FPOINT>& points, int maxIterations) {
  CQuelvoDoc ref;
  for (const FPOINT& p : points) ref.AddPoint(p.x, p.y);
  ref.m_nMaxIterations = maxIterations;
  ref.OnSolveMst();
  ref.RunSteinerA1();
  return DocumentJson(ref);
}

TEST_F(PointsTest, EditsResolveTheMstAndThenSteinerA1) {
  std::vector<FPOINT> points = {{0.0f, 0.0f},  {1.0f, 0.0f}, {0.0f, 1.0f}, {0.9f, 0.8f},
                                {0.4f, 0.45f}, {0.2f, 0.9f}, {0.7f, 0.1f}};
  for (const FPOINT& p : points) doc.AddPoint(p.x, p.y);
  doc.m_nMaxIterations = 20;
  doc.OnSolveMst();
  doc.RunSteinerA1();
  ASSERT_TRUE(doc.m_pSteinerAdj);
  // Without at least one Steiner point the comparisons below would hardly exercise A1's result.
  ASSERT_GT(doc.m_nSteinerPoints, 0);
  EXPECT_EQ(DocumentJson(doc), SolvedFromScratch(points, 20));

  // A click: the MST takes the new point and A1 starts again from that MST.
  doc.AddPoint(0.55f, 0.6f);
  points.push_back({0.55f, 0.6f});
  EXPECT_EQ(DocumentJson(doc), SolvedFromScratch(points, 20));

  // Drag steps.
  doc.BeginPointDrag();
  for (int step = 0; step < 3; ++step) {
    doc.MovePoint(4, 0.05f, -0.1f);
    // Repeats the document's float additions step by step, so that the coordinates carry the same
    // rounding; the JSON texts must match exactly.
    points[4] = {points[4].x + 0.05f, points[4].y - 0.1f};
    EXPECT_EQ(DocumentJson(doc), SolvedFromScratch(points, 20)) << "step " << step;
  }

  // A move by (0, 0) still runs both again: spoiled results come back whole.
  const std::string solved = DocumentJson(doc);
  doc.m_fMstLength = -1.0f;
  doc.m_fSteinerLength = -1.0f;
  // Four slots for every node, original and Steiner. This has to run before m_nSteinerPoints is
  // zeroed on the next line, since the loop bound uses it.
  for (int s = 0; s < 4 * (doc.m_nPoints + doc.m_nSteinerPoints); ++s) doc.m_pSteinerAdj[s] = -1;
  doc.m_nSteinerPoints = 0;
  doc.MovePoint(0, 0.0f, 0.0f);
  EXPECT_EQ(DocumentJson(doc), solved);
  EXPECT_TRUE(fake.messages.m_messages.empty());
}

TEST_F(PointsTest, SteinerRefusalComesOncePerDrag) {
  SteinerNetworkWithoutMst();
  // Reads the size at each call, so the same lambda gives the current total throughout the test.
  const auto refusals = [&] { return fake.messages.m_messages.size(); };

  doc.BeginPointDrag();
  for (int step = 0; step < 5; ++step) doc.MovePoint(1, 0.1f, 0.0f);
  // Written as five separate additions to follow the rounding of five moves. The point moves at
  // every step, although the network cannot be solved again.
  EXPECT_EQ(doc.m_pPoints[1].x, 1.0f + 0.1f + 0.1f + 0.1f + 0.1f + 0.1f);
  ASSERT_EQ(refusals(), 1u);
  EXPECT_EQ(fake.messages.m_messages[0].text, "Primero genera la MST hombre");
  EXPECT_EQ(fake.messages.m_messages[0].caption, "Necio");
  // The network keeps its numbering and stays as it was.
  ASSERT_TRUE(doc.m_pSteinerAdj);
  EXPECT_EQ(doc.m_nSteinerPoints, 1);
  EXPECT_EQ(doc.m_fSteinerLength, 2.5f);

  // The next press starts a new drag, which says it again, once.
  doc.BeginPointDrag();
  doc.MovePoint(2, 0.0f, 0.1f);
  doc.MovePoint(2, 0.0f, 0.1f);
  EXPECT_EQ(refusals(), 2u);

  // With an MST the next drag follows every movement.
  doc.OnSolveMst();
  doc.BeginPointDrag();
  doc.MovePoint(2, 0.0f, -0.2f);
  EXPECT_EQ(refusals(), 2u);
  // Copies the moved coordinates out of the document, so the reference is solved from exactly the
  // same floats.
  std::vector<FPOINT> moved(doc.m_pPoints.get(), doc.m_pPoints.get() + 3);
  EXPECT_EQ(DocumentJson(doc), SolvedFromScratch(moved, 1));
}

// Runs argument lists through the command line. A refused command sets the status to 1 and writes
// one line to the error stream, yet the json command after it still prints, which is how the
// unchanged points are seen. The last two cases are accepted ones: there "-1" is a valid offset,
// and moving (1, 0) by (0.5, -1) gives (1.5, -1), while "-1" as a point index is refused.
TEST(PointsCli, RefusedValuesChangeNothing) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
    std::string points;  // the "points" member of the final JSON
  };
  const std::vector<Case> cases = {
      {{"add", "0", "0", "generate", "0", "1", "1", "json"},
       1,
       "quelvo: Introduzca un número entero entre 1 y 10000.\n",
       "[[0,0]]"},
      {{"generate", "2.5", "1", "1", "json"}, 1, "quelvo: Introduzca un número entero.\n", "[]"},
      {{"generate", "3", "ancho", "1", "json"}, 1, "quelvo: Introduzca un número.\n", "[]"},
      {{"add", "0", "0", "move", "1", "0.5", "0", "json"},
       1,
       "quelvo-cli: move: no hay ningún punto 1\n",
       "[[0,0]]"},
      {{"add", "0", "0", "move", "-1", "0.5", "0", "json"},
       1,
       "quelvo-cli: move: no hay ningún punto -1\n",
       "[[0,0]]"},
      {{"add", "0", "0", "add", "1", "0", "move", "1", "0.5", "-1", "clear", "add", "2", "2",
        "json"},
       0,
       "",
       "[[2,2]]"},
      {{"add", "0", "0", "add", "1", "0", "move", "1", "0.5", "-1", "json"},
       0,
       "",
       "[[0,0],[1.5,-1]]"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    std::string line;
    // Joins the arguments only to label a failure with the command line that caused it.
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(RunCli(c.args, out, err), c.status);
    EXPECT_EQ(err.str(), c.err);
    // Matches the whole points member up to its closing comma and leaves the rest of the JSON
    // unchecked; on failure the full output is printed.
    EXPECT_NE(out.str().find("\"points\":" + c.points + ","), std::string::npos) << out.str();
  }
}

}  // namespace
