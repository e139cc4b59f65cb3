/*
 * Tests the document object by itself: the declared types of its fields, its starting values, what
 * each release operation drops and what it leaves, the commands it answers and how it lets go of
 * its views. Fill brings a document to one fixed full state and Snapshot condenses it into a
 * State, so a release test edits a copy of kFull and compares. Where fake services are used they
 * are declared before the document and so outlive it. Solver results matter here only as proof
 * that a command reached its handler.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/CommandIds.h"
#include "framework/testing/Fakes.h"
#include "model/ProgramIds.h"
#include "model/QuelvoDoc.h"

namespace {

// The widths the readers rely on.
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_pPoints), std::unique_ptr<FPOINT[]>>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_pSteinerPoints), std::unique_ptr<FPOINT[]>>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_pEdgeLength), std::unique_ptr<float[]>>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_pEdgeKey), std::unique_ptr<std::uint32_t[]>>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_pMstAdj), std::unique_ptr<std::int16_t[]>>);
// Sixteen signed bits hold node numbers up to 32767 and leave room for -1, the mark of an unused
// slot.
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_pSteinerAdj), std::unique_ptr<std::int16_t[]>>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_pLabel), std::unique_ptr<std::int16_t[]>>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_pDegree), std::unique_ptr<std::int8_t[]>>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_pContour), std::unique_ptr<std::int16_t[]>>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_nPoints), int>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_fWidth), float>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_fHeight), float>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_fMstLength), float>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_fSteinerLength), float>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_nNextLabel), std::int16_t>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_dwCalcTime), std::uint32_t>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_nMaxIterations), int>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_nIterations), int>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_nSteinerPoints), int>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_nKept), int>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_nContour), int>);
// decltype of a member named without parentheses gives its declared type, so this pins the bound 5
// as well as the element type.
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_nDegreeCount), int[5]>);
static_assert(std::is_same_v<decltype(CQuelvoDoc::m_fApproxFactor), float>);
// Two floats x and y with no padding, so an array of points is a plain run of floats, eight bytes
// a point.
static_assert(sizeof(FPOINT) == 8);

TEST(Document, FreshDocumentHoldsTheInitialValues) {
  CQuelvoDoc doc;
  EXPECT_FALSE(doc.m_pPoints);
  EXPECT_FALSE(doc.m_pSteinerPoints);
  EXPECT_FALSE(doc.m_pEdgeLength);
  EXPECT_FALSE(doc.m_pEdgeKey);
  EXPECT_FALSE(doc.m_pMstAdj);
  EXPECT_FALSE(doc.m_pSteinerAdj);
  EXPECT_FALSE(doc.m_pLabel);
  EXPECT_FALSE(doc.m_pDegree);
  EXPECT_FALSE(doc.m_pContour);
  EXPECT_EQ(doc.m_nPoints, 0);
  EXPECT_EQ(doc.m_fWidth, 1.0f);
  EXPECT_EQ(doc.m_fHeight, 1.0f);
  EXPECT_EQ(doc.m_fMstLength, 0.0f);
  EXPECT_EQ(doc.m_fSteinerLength, 0.0f);
  EXPECT_EQ(doc.m_dwCalcTime, 0u);
  EXPECT_EQ(doc.m_nMaxIterations, 1);
  EXPECT_EQ(doc.m_nIterations, 1);
  EXPECT_EQ(doc.m_nSteinerPoints, 0);
  for (int c : doc.m_nDegreeCount) EXPECT_EQ(c, 0);
  // 0.8 has no exact binary form. Comparing the bits pins the float nearest to it, about
  // 0.800000012, and shows the value in hex if it differs.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(doc.m_fApproxFactor), 0x3F4CCCCDu);  // float 0.8
  EXPECT_EQ(doc.UpdateCount(), 0);
}

// Which blocks are present and the values that belong to them.
struct State {
  // Only the presence of each block is recorded, so a test on State says nothing of the contents
  // of an array.
  bool points, steinerPoints, edgeLength, edgeKey, mstAdj, steinerAdj, label, degree, contour;
  int nPoints, nSteinerPoints, nContour;
  float mstLength, steinerLength;
  std::uint32_t calcTime;
  // Compares member by member. A field added to State takes part at once, but Snapshot and kFull
  // fill the struct by position and must gain it in the same place.
  bool operator==(const State&) const = default;
};

// The explicit bool(...) is needed because unique_ptr converts to bool only explicitly, which a
// braced list of return values does not do by itself.
State Snapshot(const CQuelvoDoc& d) {
  return {bool(d.m_pPoints),  bool(d.m_pSteinerPoints), bool(d.m_pEdgeLength),
          bool(d.m_pEdgeKey), bool(d.m_pMstAdj),        bool(d.m_pSteinerAdj),
          bool(d.m_pLabel),   bool(d.m_pDegree),        bool(d.m_pContour),
          d.m_nPoints,        d.m_nSteinerPoints,       d.m_nContour,
          d.m_fMstLength,     d.m_fSteinerLength,       d.m_dwCalcTime};
}

// Every block allocated, every count and total set.
void Fill(CQuelvoDoc& d) {
  // Sizes fit three points and one Steiner point: 12 = 4 slots x 3 nodes, 16 = 4 x (3 + 1), and a
  // contour of three corners takes four entries because its first is repeated at the end.
  // make_unique zeroes the arrays. Assigning frees whatever block was held before, so Fill may be
  // called again on the same document.
  d.m_nPoints = 3;
  d.m_pPoints = std::make_unique<FPOINT[]>(3);
  d.m_nSteinerPoints = 1;
  d.m_pSteinerPoints = std::make_unique<FPOINT[]>(2);
  d.m_pEdgeLength = std::make_unique<float[]>(3);
  d.m_pEdgeKey = std::make_unique<std::uint32_t[]>(3);
  d.m_pMstAdj = std::make_unique<std::int16_t[]>(12);
  d.m_pSteinerAdj = std::make_unique<std::int16_t[]>(16);
  d.m_pLabel = std::make_unique<std::int16_t[]>(4);
  d.m_pDegree = std::make_unique<std::int8_t[]>(4);
  d.m_nContour = 3;
  d.m_pContour = std::make_unique<std::int16_t[]>(4);
  // Totals and time are nonzero so that a reset to zero shows up in the snapshot.
  d.m_fMstLength = 5.0f;
  d.m_fSteinerLength = 4.5f;
  d.m_dwCalcTime = 17;
}

// Must agree with Fill, in the member order of State: nine blocks, 3 points, 1 Steiner point, 3
// contour corners, the two lengths, the time.
const State kFull = {true, true, true, true, true, true, true, true, true, 3, 1, 3, 5.0f, 4.5f, 17};

// op holds a pointer to a member function, which std::function calls with the document as its
// object. released makes the same change on the expected State, so whatever it does not touch is
// thereby required to stay.
struct ReleaseCase {
  const char* name;
  std::function<void(CQuelvoDoc&)> op;
  std::function<void(State&)> released;
};

TEST(Document, ReleaseOperations) {
  const std::vector<ReleaseCase> cases = {
      {"FreePoints", &CQuelvoDoc::FreePoints,
       [](State& s) {
         s.points = false;
         s.nPoints = 0;
       }},
      {"FreeSteinerPoints", &CQuelvoDoc::FreeSteinerPoints,
       [](State& s) {
         s.steinerPoints = false;
         s.nSteinerPoints = 0;
       }},
      {"FreeEdgeLengths", &CQuelvoDoc::FreeEdgeLengths, [](State& s) { s.edgeLength = false; }},
      {"FreeEdgeKeys", &CQuelvoDoc::FreeEdgeKeys, [](State& s) { s.edgeKey = false; }},
      {"FreeMstAdjacency", &CQuelvoDoc::FreeMstAdjacency, [](State& s) { s.mstAdj = false; }},
      {"FreeLabels", &CQuelvoDoc::FreeLabels, [](State& s) { s.label = false; }},
      {"FreeSteinerAdjacency", &CQuelvoDoc::FreeSteinerAdjacency,
       [](State& s) {
         // The Steiner length belongs to the network, so it goes back to zero with the adjacency,
         // while the Steiner points themselves stay.
         s.steinerAdj = false;
         s.steinerLength = 0.0f;
       }},
      {"FreeDegrees", &CQuelvoDoc::FreeDegrees, [](State& s) { s.degree = false; }},
      // The contour count stays; it is read only while the contour exists.
      {"FreeContour", &CQuelvoDoc::FreeContour, [](State& s) { s.contour = false; }},
      {"ClearMst", &CQuelvoDoc::ClearMst,
       [](State& s) {
         // The points, the contour and the whole Steiner result survive; only the spanning tree's
         // data, its length and the calculation time go.
         s.edgeLength = s.edgeKey = s.mstAdj = s.label = false;
         s.mstLength = 0.0f;
         s.calcTime = 0;
       }},
      {"ReleasePointSet", &CQuelvoDoc::ReleasePointSet,
       [](State& s) {
         // nContour is left out on purpose: it is still 3 after the contour block is gone.
         s.edgeLength = s.edgeKey = s.mstAdj = s.label = false;
         s.contour = s.points = s.steinerPoints = s.steinerAdj = s.degree = false;
         s.mstLength = s.steinerLength = 0.0f;
         s.calcTime = 0;
         s.nPoints = s.nSteinerPoints = 0;
       }},
      {"OnClearPoints", &CQuelvoDoc::OnClearPoints,
       [](State& s) {
         s.edgeLength = s.edgeKey = s.mstAdj = s.label = false;
         s.contour = s.points = s.steinerPoints = s.steinerAdj = s.degree = false;
         s.mstLength = s.steinerLength = 0.0f;
         s.calcTime = 0;
         s.nPoints = s.nSteinerPoints = 0;
       }},
  };
  for (const ReleaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFakeServices services;
    CQuelvoDoc doc;
    Fill(doc);
    // Stops the test if Fill and kFull have drifted apart, since the comparison after the
    // operation would then mean nothing.
    ASSERT_EQ(Snapshot(doc), kFull);
    c.op(doc);
    State expected = kFull;
    c.released(expected);
    EXPECT_EQ(Snapshot(doc), expected);
    // Each tolerates a block that is already gone, and resets its count again.
    doc.m_nPoints = 3;
    // The counts are set by hand although their blocks may be gone, to see whether a repeated call
    // puts them back to zero.
    doc.m_nSteinerPoints = 1;
    c.op(doc);
    c.op(doc);
    State again = expected;
    // A count of 3 survives only where the operation leaves the points alone: after FreeLabels it
    // is 3, after FreePoints 0. The Steiner count follows the same rule.
    if (expected.points) again.nPoints = 3;
    if (expected.steinerPoints) again.nSteinerPoints = 1;
    EXPECT_EQ(Snapshot(doc), again);
  }
}

TEST(Document, ClearPointsOnAnEmptyDocumentStillNotifies) {
  CFakeServices services;
  CQuelvoDoc doc;
  doc.OnClearPoints();
  // The notification is sent even though there was nothing to release.
  EXPECT_EQ(doc.UpdateCount(), 1);
  EXPECT_FALSE(doc.m_pPoints);
  EXPECT_EQ(doc.m_nPoints, 0);
}

TEST(Document, ClearingKeepsTheSettings) {
  CFakeServices services;
  CQuelvoDoc doc;
  Fill(doc);
  doc.m_fWidth = 2.0f;
  doc.m_fHeight = 3.0f;
  // Fill does not set these fields, so they get values other than the initial ones here; a reset
  // to the defaults would otherwise go unnoticed.
  doc.m_nIterations = 7;
  doc.m_nMaxIterations = 9;
  doc.m_fApproxFactor = 0.5f;
  doc.OnClearPoints();
  EXPECT_EQ(doc.m_fWidth, 2.0f);
  EXPECT_EQ(doc.m_fHeight, 3.0f);
  EXPECT_EQ(doc.m_nIterations, 7);
  EXPECT_EQ(doc.m_nMaxIterations, 9);
  EXPECT_EQ(doc.m_fApproxFactor, 0.5f);
}

TEST(Document, NewDocumentKeepsPointsAndResults) {
  CQuelvoDoc doc;
  Fill(doc);
  doc.SetPathName("/tmp/campo.txt");
  doc.SetModifiedFlag(true);
  // Starting a new document resets the path and the modified flag but neither frees data nor
  // notifies the views, so points and results carry over.
  EXPECT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(Snapshot(doc), kFull);
  EXPECT_EQ(doc.GetPathName(), "");
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.UpdateCount(), 0);
}

// The command map binds exactly the eight document commands.
TEST(Document, CommandMap) {
  const std::vector<UINT> bound = {ID_GENERATE_POINTS,  ID_EXPORT_POINTS,        ID_SOLVE_MST,
                                   ID_IMPORT_POINTS,    ID_SOLVE_RANDOM_STEINER, ID_SOLVE_CONTOUR,
                                   ID_SOLVE_STEINER_A1, ID_CLEAR_POINTS};
  // Pins the numeric values too, so renumbering an identifier fails here even if the map still
  // binds it by name.
  EXPECT_EQ(bound, (std::vector<UINT>{32771, 32772, 32773, 32774, 32775, 32780, 32782, 32783}));
  CQuelvoDoc doc;
  // Seventeen identifiers, eight of them bound. The nine others, such as 32776 and 32781, must be
  // reported as not handled.
  for (UINT id = 32771; id <= 32787; ++id) {
    CCmdUI ui(id);
    const bool isBound = std::find(bound.begin(), bound.end(), id) != bound.end();
    EXPECT_EQ(doc.OnUpdateCmdUI(id, ui), isBound) << id;
    if (isBound) {
      EXPECT_TRUE(ui.m_bEnabled) << id;
      EXPECT_EQ(ui.m_nCheck, 0) << id;
    }
  }
  // Framework commands are refused with false, which lets the next target of a command chain have
  // them.
  for (UINT id : {ID_FILE_NEW, ID_FILE_OPEN, ID_APP_ABOUT, ID_EDIT_COPY}) {
    CCmdUI ui(id);
    EXPECT_FALSE(doc.OnUpdateCmdUI(id, ui)) << id;
    EXPECT_FALSE(doc.OnCmdMsg(id)) << id;
  }
}

TEST(Document, CommandsReachTheirHandlers) {
  CFakeServices services;
  CQuelvoDoc doc;
  doc.m_nPoints = 3;
  doc.m_pPoints = std::make_unique<FPOINT[]>(3);
  // With point 0 at the origin this is the 3-4-5 right triangle; the tree takes the two short
  // sides, 3 + 4 = 7, which a float holds exactly.
  doc.m_pPoints[1] = {3, 0};
  doc.m_pPoints[2] = {0, 4};
  EXPECT_TRUE(doc.OnCmdMsg(ID_SOLVE_MST));
  EXPECT_EQ(doc.m_fMstLength, 7.0f);
  EXPECT_TRUE(doc.OnCmdMsg(ID_CLEAR_POINTS));
  EXPECT_FALSE(doc.m_pPoints);
  EXPECT_FALSE(doc.m_pMstAdj);
  // One notification for each of the two commands.
  EXPECT_EQ(doc.UpdateCount(), 2);
}

// A view attached to the document is told of every change and let go when the document goes.
TEST(Document, DestructionReleasesEverythingAndDetachesItsViews) {
  struct CountingView : CView {
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, long, void*) override { ++updates; }
    int updates = 0;
  };
  // Declared outside the block so that the views outlive the document and can be asked for it
  // afterwards.
  CountingView views[3];
  {
    CFakeServices services;
    CQuelvoDoc doc;
    for (CountingView& v : views) v.AttachDocument(&doc);
    Fill(doc);
    doc.OnClearPoints();
    for (CountingView& v : views) EXPECT_EQ(v.updates, 1);
    // Filled again so that the destructor has blocks to release, not just the views to detach.
    Fill(doc);
  }
  for (CountingView& v : views) EXPECT_EQ(v.GetDocument(), nullptr);
}

}  // namespace
