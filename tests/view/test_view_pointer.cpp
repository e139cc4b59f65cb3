/*
 * Drives the view's mouse and command handlers directly and checks what they do to the document,
 * the selection and the repaint count. Fake mouse calls go into the view, which turns pixels into
 * field units and edits the document; the document's notification then comes back as an
 * invalidation of the fake window. A press picks a point into m_nSelected, and later moves shift
 * it by the distance from m_ptLast, so a drag needs a press first. Two exclusive mode flags decide
 * whether a press adds a point or selects one. Pixel positions rest on a 1 x 1 field in an 800 x
 * 600 window: 480 pixels per unit, origin at (160, 540), y upwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/CommandIds.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/QuelvoDoc.h"
#include "view/QuelvoView.h"

namespace {

// The hit tolerance at the scale of a 1 x 1 field in 800 x 600: 2 / 480 field units.
const float kTolerance = static_cast<float>(2.0 / 480.0f);

// Wires one view to a real document and a fake window. The view is declared last, so it is
// destroyed before the window and document it was attached to. The services object is handed to
// neither, yet messages and dialog answers pass through it, so it is declared first and outlives
// them all.
class ViewPointer : public ::testing::Test {
 protected:
  ViewPointer() {
    view.AttachWindow(&window);
    view.AttachDocument(&doc);
  }

  // Goes straight to the document, so there is no frame check and coordinates may lie outside the
  // field. Each addition notifies the view and counts as one invalidation of the window.
  void Add(float x, float y) { doc.AddPoint(x, y); }
  void Press(int x, int y) { view.OnLButtonDown(MK_LBUTTON, {x, y}); }
  void Drag(int x, int y) { view.OnMouseMove(MK_LBUTTON, {x, y}); }
  // Differs from Drag only in the missing MK_LBUTTON flag, which is how the view tells a hover
  // from a drag.
  void Hover(int x, int y) { view.OnMouseMove(0, {x, y}); }

  // Returns a copy, so a snapshot taken before a step can still be compared after the document has
  // changed its own array.
  std::vector<std::pair<float, float>> Points() const {
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < doc.m_nPoints; ++i) out.push_back({doc.m_pPoints[i].x, doc.m_pPoints[i].y});
    return out;
  }

  CFakeServices services;
  CQuelvoDoc doc;
  CFakeViewWindow window{{0, 0, 800, 600}};
  CQuelvoView view;
};

TEST_F(ViewPointer, InitialState) {
  EXPECT_EQ(view.m_bShowSteinerPoints, TRUE);
  EXPECT_EQ(view.m_bShowPoints, TRUE);
  EXPECT_EQ(view.m_bShowMst, TRUE);
  EXPECT_EQ(view.m_bShowSteinerNet, TRUE);
  EXPECT_EQ(view.m_bShowContour, TRUE);
  EXPECT_EQ(view.m_bMouseInput, FALSE);
  EXPECT_EQ(view.m_bShowNumbers, FALSE);
  EXPECT_EQ(view.m_bMovePoints, FALSE);
  EXPECT_EQ(view.m_nSelected, -1);
}

TEST_F(ViewPointer, ClickAddsAPointStrictlyInsideTheFrame) {
  view.OnMouseInput();
  // A value no click here produces, so a press that wrote the position would show up below.
  view.m_ptLast = {7, 8};
  struct Case {
    CPoint click;
    bool adds;
  };
  // The frame lines at x = 160 and 640 and y = 60 and 540 are refused, while one pixel inside is
  // accepted. For example (161, 539) is one pixel right of and one above the origin, which gives
  // (1/480, 1/480).
  const Case cases[] = {
      {{400, 300}, true},  {{160, 300}, false}, {{640, 300}, false}, {{400, 60}, false},
      {{400, 540}, false}, {{100, 300}, false}, {{161, 539}, true},  {{639, 61}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.click.x << "," << c.click.y);
    const int before = doc.m_nPoints;
    Press(c.click.x, c.click.y);
    // A wrong count ends the test here, because the checks after the loop index into the points.
    ASSERT_EQ(doc.m_nPoints, before + (c.adds ? 1 : 0));
  }
  EXPECT_EQ(Points()[0], std::make_pair(0.5f, 0.5f));
  EXPECT_EQ(Points()[1], std::make_pair(1.0f / 480.0f, 1.0f / 480.0f));
  // Adding changes neither the selection nor the last mouse position.
  EXPECT_EQ(view.m_nSelected, -1);
  EXPECT_EQ(view.m_ptLast, (CPoint{7, 8}));
  // The document's notification repaints; the view does not ask for more.
  EXPECT_EQ(window.m_nInvalidations, 3);
}

TEST_F(ViewPointer, PressWithNoModeDoesNothing) {
  Add(0.5f, 0.5f);
  view.m_ptLast = {1, 2};
  // The press lands exactly on the point and inside the frame, so only the missing mode can keep
  // it from selecting or adding.
  Press(400, 300);
  EXPECT_EQ(doc.m_nPoints, 1);
  EXPECT_EQ(view.m_nSelected, -1);
  EXPECT_EQ(view.m_ptLast, (CPoint{1, 2}));
}

TEST_F(ViewPointer, HitTestIsAStrictSquare) {
  // A press at (160, 300) is the field position (0, 0.5); at (400, 540) it is (0.5, 0).
  struct Case {
    const char* name;
    CPoint press;
    FPOINT point;
    bool hits;
  };
  // The largest float below the tolerance, so the cases stand directly on either side of the
  // limit.
  const float in = std::nextafter(kTolerance, 0.0f);
  // The axis under test is pressed at field position 0, so the distance equals the point's own
  // coordinate without rounding. Both axes must be within reach: (0.001, 0.501) is 0.001 off on
  // each and hits, while 0.51 is 0.01 off on y and misses although x fits.
  const Case cases[] = {
      {"exactly t right", {160, 300}, {kTolerance, 0.5f}, false},
      {"exactly t left", {160, 300}, {-kTolerance, 0.5f}, false},
      {"exactly t above", {400, 540}, {0.5f, kTolerance}, false},
      {"exactly t below", {400, 540}, {0.5f, -kTolerance}, false},
      {"just inside right", {160, 300}, {in, 0.5f}, true},
      {"just inside below", {400, 540}, {0.5f, -in}, true},
      {"inside on both axes", {160, 300}, {0.001f, 0.501f}, true},
      {"one axis out", {160, 300}, {0.0f, 0.51f}, false},
  };
  // Called once, before the loop: the command toggles, so a call per case would switch the mode
  // off every second time.
  view.OnMovePoints();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.OnClearPoints();
    Add(c.point.x, c.point.y);
    Press(c.press.x, c.press.y);
    EXPECT_EQ(view.m_nSelected, c.hits ? 0 : -1);
  }
}

TEST_F(ViewPointer, LowerIndexWinsAndAMissClearsTheSelection) {
  Add(0.503f, 0.5f);  // within reach, but farther than the next
  Add(0.5f, 0.5f);
  view.OnMovePoints();
  // Point 0 is 0.003 away, within the tolerance of about 0.0042, and point 1 is hit dead on. The
  // search takes the first index in reach, not the nearest point.
  Press(400, 300);
  EXPECT_EQ(view.m_nSelected, 0);
  EXPECT_EQ(view.m_ptLast, (CPoint{400, 300}));

  // A miss clears the selection, keeps the last position, and the next drag moves nothing.
  Press(200, 200);
  EXPECT_EQ(view.m_nSelected, -1);
  EXPECT_EQ(view.m_ptLast, (CPoint{400, 300}));
  const auto before = Points();
  Drag(210, 210);
  EXPECT_EQ(Points(), before);
  EXPECT_EQ(window.m_nInvalidations, 2);  // the two additions only
}

TEST_F(ViewPointer, DragMovesByThePixelDistanceInFieldUnits) {
  Add(0.5f, 0.5f);
  Add(0.2f, 0.2f);
  view.OnMovePoints();
  Press(400, 300);
  // Taken after the additions and the press, so the later check counts the drag's repaint alone.
  const int repaints = window.m_nInvalidations;
  Drag(410, 310);
  // The comparisons below are exact, so the step is rounded to float once, as a single value. Ten
  // pixels are about 0.0208 units; moving down the screen lowers y, hence the minus sign there.
  const float step = static_cast<float>(10.0 / 480.0f);
  EXPECT_EQ(doc.m_pPoints[0].x, 0.5f + step);
  EXPECT_EQ(doc.m_pPoints[0].y, 0.5f - step);
  EXPECT_NEAR(doc.m_pPoints[0].x, 0.5208f, 1e-4);
  EXPECT_NEAR(doc.m_pPoints[0].y, 0.4792f, 1e-4);
  EXPECT_EQ(Points()[1], std::make_pair(0.2f, 0.2f));
  EXPECT_EQ(view.m_ptLast, (CPoint{410, 310}));
  EXPECT_EQ(window.m_nInvalidations, repaints + 1);

  // Relative: the next move adds only the distance since the last position seen.
  Drag(405, 310);
  // From 410 back to 405 is -5 pixels, which leaves x at about 0.5104. Measuring from the press at
  // 400 would give a different result.
  EXPECT_EQ(doc.m_pPoints[0].x, 0.5f + step - static_cast<float>(5.0 / 480.0f));
}

TEST_F(ViewPointer, DragKeepsTheMstUpToDate) {
  Add(0.2f, 0.5f);
  Add(0.5f, 0.5f);
  Add(0.8f, 0.5f);
  // The three points lie on one line, so the tree is 0.3 + 0.3 = 0.6 long. Moving the last point
  // from 0.8 to 0.9 must make it 0.7.
  doc.OnSolveMst();
  const float before = doc.m_fMstLength;
  view.OnMovePoints();
  Press(544, 300);  // point 2 at (0.8, 0.5)
  ASSERT_EQ(view.m_nSelected, 2);
  Drag(592, 300);  // 0.1 further right
  // The tree has to survive the drag; without this check a length could be compared that belongs
  // to no tree.
  ASSERT_TRUE(doc.m_pMstAdj);
  EXPECT_NEAR(doc.m_fMstLength, before + 0.1f, 1e-5);
}

TEST_F(ViewPointer, MovesWithoutTheButtonChangeOnlyTheLastPosition) {
  Add(0.5f, 0.5f);
  view.OnMovePoints();
  Press(400, 300);
  ASSERT_EQ(view.m_nSelected, 0);
  const int repaints = window.m_nInvalidations;
  // Hovering keeps the selection but moves the reference position, so the drag below measures 10
  // pixels from 300 and not -90 from the press at 400.
  Hover(450, 250);
  Hover(300, 320);
  EXPECT_EQ(Points()[0], std::make_pair(0.5f, 0.5f));
  EXPECT_EQ(view.m_nSelected, 0);
  EXPECT_EQ(view.m_ptLast, (CPoint{300, 320}));
  EXPECT_EQ(window.m_nInvalidations, repaints);
  // With the button down again the drag goes on from the last position seen.
  Drag(310, 320);
  EXPECT_EQ(doc.m_pPoints[0].x, 0.5f + static_cast<float>(10.0 / 480.0f));
}

TEST_F(ViewPointer, DragOutsideMovePointsModeMovesNothing) {
  Add(0.5f, 0.5f);
  view.OnMovePoints();
  Press(400, 300);
  view.OnMouseInput();  // switches the move mode off, keeps the selection
  EXPECT_EQ(view.m_nSelected, 0);
  // The position is still recorded although nothing moves, so a drag resumed later would not jump
  // by the distance covered meanwhile.
  Drag(420, 300);
  EXPECT_EQ(Points()[0], std::make_pair(0.5f, 0.5f));
  EXPECT_EQ(view.m_ptLast, (CPoint{420, 300}));
}

// Selects point 2, swaps the point set behind the view's back and goes on dragging. The view has
// to notice that the index belongs to an older set, clear it to -1 and move nothing.
TEST_F(ViewPointer, SelectionThatNoLongerNamesItsPointIsDropped) {
  struct Case {
    const char* name;
    void (*change)(CQuelvoDoc&);
  };
  const Case cases[] = {
      {"cleared", [](CQuelvoDoc& d) { d.OnClearPoints(); }},
      {"shrunk",
       [](CQuelvoDoc& d) {
         // One point is left, so the selected index 2 is out of range.
         d.OnClearPoints();
         d.AddPoint(0.9f, 0.9f);
       }},
      {"replaced by as many points",
       [](CQuelvoDoc& d) {
         d.OnClearPoints();
         // Index 2 is valid again but now names (0.2, 0.1), so a range check alone would drag the
         // wrong point.
         for (int i = 0; i < 3; ++i) d.AddPoint(0.1f * static_cast<float>(i), 0.1f);
       }},
      // A replaced set is a new set even where its points stand where the old ones stood (a
      // second generation in the same second, the same table imported again).
      {"replaced by the same points",
       [](CQuelvoDoc& d) {
         // Count and coordinates both match the old set, so comparing either cannot tell them
         // apart; the selection has to be tied to the set itself.
         d.OnClearPoints();
         d.AddPoint(0.1f, 0.1f);
         d.AddPoint(0.2f, 0.2f);
         d.AddPoint(0.5f, 0.5f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.OnClearPoints();
    Add(0.1f, 0.1f);
    Add(0.2f, 0.2f);
    Add(0.5f, 0.5f);
    // The flags are set directly because OnMovePoints toggles and would leave the mode off in
    // every second case.
    view.m_bMouseInput = FALSE;
    view.m_bMovePoints = TRUE;
    Press(400, 300);
    ASSERT_EQ(view.m_nSelected, 2);
    c.change(doc);
    const auto before = Points();
    Drag(410, 300);  // the button still held, no fresh press
    EXPECT_EQ(Points(), before);
    EXPECT_EQ(view.m_nSelected, -1);
    EXPECT_EQ(view.m_ptLast, (CPoint{410, 300}));
  }
}

TEST_F(ViewPointer, UnusableFieldTakesNoClicks) {
  Add(0.0f, 0.0f);
  // With no width or height there is no scale to turn pixels into field units, so presses must
  // neither add nor select.
  doc.m_fWidth = 0.0f;
  doc.m_fHeight = 0.0f;
  view.OnMouseInput();
  Press(400, 300);
  EXPECT_EQ(doc.m_nPoints, 1);
  view.OnMovePoints();
  Press(400, 300);
  EXPECT_EQ(view.m_nSelected, -1);
  // A selection made before the field lost its size moves nothing either.
  doc.m_fWidth = doc.m_fHeight = 1.0f;
  // Pixel (160, 540) is the field's origin, where the point stands, so it is selected while the
  // size is valid.
  Press(160, 540);
  ASSERT_EQ(view.m_nSelected, 0);
  doc.m_fWidth = doc.m_fHeight = 0.0f;
  Drag(170, 530);
  EXPECT_EQ(Points()[0], std::make_pair(0.0f, 0.0f));
}

TEST_F(ViewPointer, SteinerRefusalSpeaksOncePerDrag) {
  // A Steiner network without an MST cannot follow the edits; each drag says so once.
  Add(0.5f, 0.5f);
  Add(0.2f, 0.2f);
  // Entries 0 and 4 hold 1 and 0, one edge seen from both of its points; the remaining entries are
  // -1, meaning no neighbour. OnSolveMst is not called, so there is no MST.
  doc.m_pSteinerAdj = std::make_unique<std::int16_t[]>(8);
  for (int i = 0; i < 8; ++i) doc.m_pSteinerAdj[i] = -1;
  doc.m_pSteinerAdj[0] = 1;
  doc.m_pSteinerAdj[4] = 0;
  view.OnMovePoints();
  for (int drag = 1; drag <= 2; ++drag) {
    // The first drag runs from 400 to 403, so the second has to press at 403 to hit the point
    // again.
    const int x = 400 + 3 * (drag - 1);  // where the point stands now
    Press(x, 300);
    ASSERT_EQ(view.m_nSelected, 0);
    for (int step = 1; step <= 3; ++step) Drag(x + step, 300);
    // Three moves make one message, and a fresh press allows the next one, so the count equals the
    // number of drags.
    EXPECT_EQ(services.messages.m_messages.size(), static_cast<size_t>(drag));
  }
  EXPECT_EQ(services.messages.m_messages[0].text, "Primero genera la MST hombre");
  // The refusal does not stop the point: 6 pixels in all, to 0.5125. The check allows a small
  // error because six separate float steps add up.
  EXPECT_NEAR(doc.m_pPoints[0].x, 0.5f + 6.0f / 480.0f, 1e-6);
}

TEST_F(ViewPointer, ModeTable) {
  enum Mode { kIdle, kMouse, kMove };
  struct Case {
    Mode from;
    UINT command;
    Mode to;
  };
  // Choosing the active mode switches it off, and choosing the other one replaces it, so both are
  // never on together.
  const Case cases[] = {
      {kIdle, ID_MOUSE_INPUT, kMouse}, {kIdle, ID_MOVE_POINTS, kMove},
      {kMouse, ID_MOUSE_INPUT, kIdle}, {kMouse, ID_MOVE_POINTS, kMove},
      {kMove, ID_MOUSE_INPUT, kMouse}, {kMove, ID_MOVE_POINTS, kIdle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " --" << c.command << "--> " << c.to);
    view.m_bMouseInput = c.from == kMouse;
    view.m_bMovePoints = c.from == kMove;
    // The document is empty, so 5 names no point; it is a marker that shows whether a mode change
    // touches the selection.
    view.m_nSelected = 5;
    view.m_ptLast = {3, 4};
    const int repaints = window.m_nInvalidations;
    ASSERT_TRUE(view.OnCmdMsg(c.command));
    EXPECT_EQ(view.m_bMouseInput, c.to == kMouse ? TRUE : FALSE);
    EXPECT_EQ(view.m_bMovePoints, c.to == kMove ? TRUE : FALSE);
    CCmdUI mouse(ID_MOUSE_INPUT);
    CCmdUI move(ID_MOVE_POINTS);
    ASSERT_TRUE(view.OnUpdateCmdUI(ID_MOUSE_INPUT, mouse));
    ASSERT_TRUE(view.OnUpdateCmdUI(ID_MOVE_POINTS, move));
    EXPECT_EQ(mouse.m_nCheck, c.to == kMouse ? 1 : 0);
    EXPECT_EQ(move.m_nCheck, c.to == kMove ? 1 : 0);
    EXPECT_TRUE(mouse.m_bEnabled && move.m_bEnabled);
    // A mode change repaints nothing and leaves the drag state alone.
    EXPECT_EQ(window.m_nInvalidations, repaints);
    EXPECT_EQ(view.m_nSelected, 5);
    EXPECT_EQ(view.m_ptLast, (CPoint{3, 4}));
  }
}

TEST_F(ViewPointer, LayerToggles) {
  struct Case {
    UINT command;
    BOOL CQuelvoView::*flag;
  };
  // Pairs each command with the flag it flips, through pointers to members, so one loop checks all
  // six layers.
  const Case cases[] = {
      {ID_SHOW_POINTS, &CQuelvoView::m_bShowPoints},
      {ID_SHOW_STEINER_POINTS, &CQuelvoView::m_bShowSteinerPoints},
      {ID_SHOW_MST, &CQuelvoView::m_bShowMst},
      {ID_SHOW_STEINER_NET, &CQuelvoView::m_bShowSteinerNet},
      {ID_SHOW_CONTOUR, &CQuelvoView::m_bShowContour},
      {ID_SHOW_NUMBERS, &CQuelvoView::m_bShowNumbers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const BOOL initial = view.*c.flag;
    // The first round flips the flag and the second restores it, so this works for layers that
    // start on and for the numbers, which start off.
    for (int round = 1; round <= 2; ++round) {
      const int repaints = window.m_nInvalidations;
      const int updates = static_cast<int>(doc.UpdateCount());
      ASSERT_TRUE(view.OnCmdMsg(c.command));
      const BOOL expected = (round == 1) ? !initial : initial;
      EXPECT_EQ(view.*c.flag, expected);
      EXPECT_EQ(window.m_nInvalidations, repaints + 1);
      EXPECT_EQ(doc.UpdateCount(), updates);  // the document is not notified
      CCmdUI ui(c.command);
      ASSERT_TRUE(view.OnUpdateCmdUI(c.command, ui));
      EXPECT_EQ(ui.m_nCheck, expected);
      EXPECT_TRUE(ui.m_bEnabled);
    }
  }
  // Flipping a nonzero flag gives 0, flipping 0 gives 1.
  view.m_bShowMst = 7;
  view.OnShowMst();
  EXPECT_EQ(view.m_bShowMst, 0);
  view.OnShowMst();
  EXPECT_EQ(view.m_bShowMst, 1);
  // Commands of the document or of no one are not the view's.
  EXPECT_FALSE(view.OnCmdMsg(ID_SOLVE_MST));
  EXPECT_FALSE(view.OnCmdMsg(ID_KEYBOARD_INPUT));
}

TEST_F(ViewPointer, FlagsSurviveClearingGeneratingAndImporting) {
  // Moved away from their initial values, so a command that reset the flags to their defaults
  // would be caught.
  view.m_bShowPoints = FALSE;
  view.m_bShowNumbers = TRUE;
  view.m_bShowContour = FALSE;
  view.OnMovePoints();
  const auto flags = [&] {
    return std::vector<BOOL>{view.m_bShowSteinerPoints, view.m_bShowPoints,  view.m_bShowMst,
                             view.m_bShowSteinerNet,    view.m_bShowContour, view.m_bMouseInput,
                             view.m_bShowNumbers,       view.m_bMovePoints};
  };
  const auto before = flags();

  CCommandRouter router;
  // The view comes first in the chain and the document second; a command the view does not claim
  // has to reach the document.
  router.SetChain({&view, &doc});
  router.Execute(ID_CLEAR_POINTS);
  EXPECT_EQ(flags(), before);

  // The answer is queued before the command runs, because the dialog is opened and read inside
  // Execute.
  services.dialogs.Push(
      {IDOK, {{IDC_POINT_COUNT, "5"}, {IDC_FIELD_WIDTH, "2"}, {IDC_FIELD_HEIGHT, "1"}}});
  router.Execute(ID_GENERATE_POINTS);
  EXPECT_EQ(flags(), before);

  const std::string path =
      (std::filesystem::temp_directory_path() / "quelvo_view_flags.txt").string();
  {
    // Binary mode keeps the \r\n line ends as written, and the enclosing block closes the stream
    // so the table is complete on disk before the import reads it.
    std::ofstream table(path, std::ios::binary);
    table << "NUMERO DE PUNTOS\r\n2\r\nPUNTOS\r\n0.500000   0.250000\r\n1.000000   0.000000\r\n";
  }
  services.files.m_path = path;
  router.Execute(ID_IMPORT_POINTS);
  EXPECT_EQ(flags(), before);
  std::remove(path.c_str());
}

}  // namespace
