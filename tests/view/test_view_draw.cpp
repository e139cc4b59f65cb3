#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"
#include "tests/support/Points.h"
#include "tests/support/document/DocumentChecks.h"
#include "tests/support/document/DocumentPoints.h"
#include "view/FieldMapping.h"
#include "view/QuelvoView.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr UINT kCentre = TA_BOTTOM | TA_CENTER;
constexpr UINT kLeft = TA_BOTTOM | TA_LEFT;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using Op = CRecordingDC::Op;

struct Text {
  int x;
  int y;
  UINT align;
  std::string text;
  friend bool operator==(const Text&, const Text&) = default;
};

void PrintTo(const Text& t, std::ostream* os) {
  *os << "(" << t.x << "," << t.y << " align " << t.align << " \"" << t.text << "\")";
}

class ViewDraw : public ::testing::Test {
 protected:
  ViewDraw() {
    view.AttachWindow(&window);
    view.AttachDocument(&doc);
  }

  void Draw() {
    dc = CRecordingDC();
    view.OnDraw(&dc);
  }

  static std::unique_ptr<std::int16_t[]> Slots(std::vector<std::int16_t> slots) {
    auto block = std::make_unique<std::int16_t[]>(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) block[i] = slots[i];
    return block;
  }

  std::vector<Text> Texts() const {
    std::vector<Text> out;
    for (const auto& c : dc.Calls(Op::kText))
      out.push_back({c.points[0].x, c.points[0].y, c.align, c.text});
    return out;
  }
  std::vector<Text> LeftColumn() const {
    std::vector<Text> out;
    for (const Text& t : Texts())
      if (t.align == kLeft) out.push_back(t);
    return out;
  }
  std::vector<std::vector<CPoint>> Lines(COLORREF pen) const {
    std::vector<std::vector<CPoint>> out;
    for (const auto& c : dc.Calls(Op::kLine))
      if (c.pen == pen) out.push_back(c.points);
    return out;
  }
  std::vector<std::vector<CPoint>> Polygons(COLORREF pen) const {
    std::vector<std::vector<CPoint>> out;
    for (const auto& c : dc.Calls(Op::kPolygon))
      if (c.pen == pen) out.push_back(c.points);
    return out;
  }

  static std::vector<CPoint> Marker(int x, int y) {
    return {{x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}};
  }

  CFakeServices services;
  CQuelvoDoc doc;
  CFakeViewWindow window{{0, 0, 800, 600}};
  CQuelvoView view;
  CRecordingDC dc;
};

TEST(FieldMappingTest, Table) {
  struct Case {
    const char* name;
    CRect client;
    float width;
    float height;
    bool usable;
    float s;
    int W, H, x0, y0;
  };
  const Case cases[] = {
      {"unit field", {0, 0, 800, 600}, 1.0f, 1.0f, true, 480.0f, 480, 480, 160, 540},
      {"width limits", {0, 0, 800, 600}, 2.0f, 1.0f, true, 320.0f, 640, 320, 80, 460},
      {"client offset", {100, 50, 900, 650}, 1.0f, 1.0f, true, 480.0f, 480, 480, 160, 540},
      // 800 * 0.8f / 1 and 600 * 0.8f / 0.75 both round to 640: the tie goes to sx.
      {"tie", {0, 0, 800, 600}, 1.0f, 0.75f, true, 640.0f, 640, 480, 80, 540},
      // One side zero: the other side gives the scale and the frame collapses to a line.
      {"zero width", {0, 0, 800, 600}, 0.0f, 1.0f, true, 480.0f, 0, 480, 400, 540},
      {"zero height", {0, 0, 800, 600}, 1.0f, 0.0f, true, 640.0f, 640, 0, 80, 300},
      {"one pixel wide", {0, 0, 1, 600}, 1.0f, 1.0f, true, 0.8f, 0, 0, 0, 300},
      // No usable scale: an empty field in the middle of the client area.
      {"both zero", {0, 0, 800, 600}, 0.0f, 0.0f, false, 0, 0, 0, 400, 300},
      {"negative width", {0, 0, 800, 600}, -1.0f, 1.0f, false, 0, 0, 0, 400, 300},
      {"negative height", {0, 0, 800, 600}, 1.0f, -2.0f, false, 0, 0, 0, 400, 300},
      {"minus zero width", {0, 0, 800, 600}, -0.0f, 1.0f, false, 0, 0, 0, 400, 300},
      {"nan width", {0, 0, 800, 600}, kNan, 1.0f, false, 0, 0, 0, 400, 300},
      {"nan height", {0, 0, 800, 600}, 1.0f, kNan, false, 0, 0, 0, 400, 300},
      {"infinite width", {0, 0, 800, 600}, kInf, 1.0f, false, 0, 0, 0, 400, 300},
      {"empty client", {0, 0, 0, 0}, 1.0f, 1.0f, false, 0, 0, 0, 0, 0},
      {"no height", {0, 0, 800, 0}, 1.0f, 1.0f, false, 0, 0, 0, 400, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldMapping m = MapField(c.client, c.width, c.height);
    EXPECT_EQ(m.usable, c.usable);
    if (c.usable) {
      EXPECT_EQ(m.s, c.s);
    }
    EXPECT_EQ(m.W, c.W);
    EXPECT_EQ(m.H, c.H);
    EXPECT_EQ(m.x0, c.x0);
    EXPECT_EQ(m.y0, c.y0);
  }
}

// The part of a segment inside the drawable box: an end inside stays where it is, an end
// outside moves to the box's edge along the segment, truncated toward zero.
TEST(ClipToPixelBoxTest, Table) {
  constexpr double L = kPixelLimit;
  struct Case {
    const char* name;
    PixelPos a, b;
    bool drawn;
    CPoint from, to;
  };
  const Case cases[] = {
      {"inside", {10, 20}, {30, -40}, true, {10, 20}, {30, -40}},
      {"enters from the left", {-2 * L, 300}, {400, 300}, true, {-16777216, 300}, {400, 300}},
      {"enters from below", {400, 3 * L}, {400, 300}, true, {400, 16777216}, {400, 300}},
      {"enters through a corner", {-2 * L, -2 * L}, {0, 0}, true, {-16777216, -16777216}, {0, 0}},
      {"enters at a slant", {-3 * L, L / 2}, {0, 0}, true, {-16777216, 2796202}, {0, 0}},
      {"leaves to the right", {400, 300}, {2 * L, 300}, true, {400, 300}, {16777216, 300}},
      {"crosses the box", {-2 * L, 5}, {2 * L, 5}, true, {-16777216, 5}, {16777216, 5}},
      {"passes by outside", {-2 * L, 2 * L}, {2 * L, 3 * L}, false, {}, {}},
      {"both ends outside on one side", {-2 * L, 0}, {-3 * L, 0}, false, {}, {}},
      {"an end not finite", {kInf, 0}, {0, 0}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPoint from{-1, -1};
    CPoint to{-1, -1};
    ASSERT_EQ(ClipToPixelBox(c.a, c.b, from, to), c.drawn);
    if (!c.drawn) continue;
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
  }
}

TEST_F(ViewDraw, NewDocumentIn800x600) {
  CPen mine{RGB(1, 2, 3)};
  dc.SelectPen(&mine);
  view.OnDraw(&dc);

  EXPECT_EQ(Polygons(kRed),
            (std::vector<std::vector<CPoint>>{{{160, 540}, {640, 540}, {640, 60}, {160, 60}}}));
  EXPECT_EQ(dc.Calls(Op::kPolygon).size(), 1u);
  EXPECT_TRUE(dc.Calls(Op::kLine).empty());
  EXPECT_EQ(Texts(), (std::vector<Text>{{400, 570, kCentre,
                                         "Longitud total MST= 0.000000  Tiempo calculo= 0.000000"},
                                        {10, 20, kLeft, "Puntos originales= 0"}}));
  // The pen selected before is selected again, and the alignment stays bottom-left.
  EXPECT_EQ(dc.m_pen, &mine);
  EXPECT_EQ(dc.m_align, kLeft);
}

TEST_F(ViewDraw, NoPenBeforeLeavesNoneSelected) {
  Draw();
  EXPECT_EQ(dc.m_pen, nullptr);
}

TEST_F(ViewDraw, WideFieldFrame) {
  doc.m_fWidth = 2.0f;
  Draw();
  EXPECT_EQ(Polygons(kRed),
            (std::vector<std::vector<CPoint>>{{{80, 460}, {720, 460}, {720, 140}, {80, 140}}}));
  // The centre line stands halfway between the field's bottom edge and the client's bottom.
  EXPECT_EQ(Texts()[0].x, 400);
  EXPECT_EQ(Texts()[0].y, 530);
}

TEST_F(ViewDraw, PointPixels) {
  struct Case {
    const char* name;
    FPOINT p;
    int px, py;
  };
  const Case cases[] = {
      {"centre", {0.5f, 0.5f}, 400, 300},
      {"top-right corner", {1.0f, 1.0f}, 640, 60},
      {"origin", {0.0f, 0.0f}, 160, 540},
      // s * x between -1 and 0 truncates toward zero: onto the frame, not a pixel beyond it.
      {"small negative x", {-0.002f, 0.5f}, 160, 300},
      {"small negative y", {0.5f, -0.002f}, 400, 540},
      {"truncated, not rounded", {0.0999f, 0.0999f}, 207, 493},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadPoints(doc, {c.p});
    Draw();
    EXPECT_EQ(Polygons(kBlack), (std::vector<std::vector<CPoint>>{Marker(c.px, c.py)}));
  }
}

TEST_F(ViewDraw, MarkerCornersOfTheCentre) {
  LoadPoints(doc, {{0.5f, 0.5f}});
  Draw();
  EXPECT_EQ(Polygons(kBlack),
            (std::vector<std::vector<CPoint>>{{{399, 299}, {401, 299}, {401, 301}, {399, 301}}}));
}

TEST_F(ViewDraw, NumbersNeedBothFlags) {
  struct Case {
    BOOL points;
    BOOL numbers;
    size_t markers;
    std::vector<Text> numberTexts;
  };
  const Case cases[] = {
      {TRUE, TRUE, 2, {{400, 297, kCentre, "0"}, {160, 537, kCentre, "1"}}},
      {TRUE, FALSE, 2, {}},
      {FALSE, TRUE, 0, {}},
      {FALSE, FALSE, 0, {}},
  };
  LoadPoints(doc, {{0.5f, 0.5f}, {0.0f, 0.0f}});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "points " << c.points << " numbers " << c.numbers);
    view.m_bShowPoints = c.points;
    view.m_bShowNumbers = c.numbers;
    Draw();
    EXPECT_EQ(Polygons(kBlack).size(), c.markers);
    std::vector<Text> numbers;
    for (const Text& t : Texts())
      if (t.text.find('=') == std::string::npos) numbers.push_back(t);
    EXPECT_EQ(numbers, c.numberTexts);
  }
}

TEST_F(ViewDraw, EachEdgeOnceFromItsLowerIndex) {
  // A path 0 - 1 - 2 and a Steiner point 3 joined to all three.
  LoadPoints(doc, {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
  doc.m_pMstAdj = Slots({1, -1, -1, -1, 0, 2, -1, -1, 1, -1, -1, -1});
  doc.m_nSteinerPoints = 1;
  doc.m_pSteinerPoints = std::make_unique<FPOINT[]>(1);
  doc.m_pSteinerPoints[0] = {0.25f, 0.75f};
  doc.m_pSteinerAdj = Slots({3, -1, -1, -1, 3, -1, -1, -1, 3, -1, -1, -1, 0, 1, 2, -1});
  Draw();

  EXPECT_EQ(Lines(kBlack),
            (std::vector<std::vector<CPoint>>{{{160, 540}, {400, 300}}, {{400, 300}, {640, 60}}}));
  EXPECT_EQ(Lines(kRed),
            (std::vector<std::vector<CPoint>>{
                {{160, 540}, {280, 180}}, {{400, 300}, {280, 180}}, {{640, 60}, {280, 180}}}));
  // Markers: the three points in black, the Steiner point in red after the red frame.
  EXPECT_EQ(Polygons(kBlack).size(), 3u);
  EXPECT_EQ(Polygons(kRed)[1], Marker(280, 180));
}

TEST_F(ViewDraw, LayerFlagsHideTheirLayers) {
  LoadPoints(doc, {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}});
  doc.m_pMstAdj = Slots({1, -1, -1, -1, 0, 2, -1, -1, 1, -1, -1, -1});
  doc.m_nSteinerPoints = 1;
  doc.m_pSteinerPoints = std::make_unique<FPOINT[]>(1);
  doc.m_pSteinerPoints[0] = {0.5f, 0.5f};
  doc.m_pSteinerAdj = Slots({3, -1, -1, -1, 3, -1, -1, -1, 3, -1, -1, -1, 0, 1, 2, -1});
  doc.m_nContour = 3;
  doc.m_pContour = Slots({2, 1, 0, 2});

  view.m_bShowPoints = view.m_bShowSteinerPoints = view.m_bShowMst = FALSE;
  view.m_bShowSteinerNet = view.m_bShowContour = FALSE;
  Draw();
  EXPECT_EQ(dc.Calls(Op::kPolygon).size(), 1u);  // the frame
  EXPECT_TRUE(dc.Calls(Op::kLine).empty());
  // Hidden layers still leave their statistics.
  EXPECT_EQ(LeftColumn().size(), 9u);
}

TEST_F(ViewDraw, ContourIsClosedAndItsFirstLineHasNoLength) {
  LoadPoints(doc, {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}});
  doc.m_nContour = 3;
  doc.m_pContour = Slots({2, 1, 0, 2});
  Draw();
  EXPECT_EQ(Lines(kBlue), (std::vector<std::vector<CPoint>>{{{400, 60}, {400, 60}},
                                                            {{400, 60}, {640, 540}},
                                                            {{640, 540}, {160, 540}},
                                                            {{160, 540}, {400, 60}}}));

  doc.m_nContour = -1;
  Draw();
  EXPECT_TRUE(Lines(kBlue).empty());
}

// An edge from a point far off the drawable box into the field is drawn from the box's edge to
// the near point's pixel; the contour from that point starts with a move to where it enters, and
// its closing line (back to the first entry, repeated as the last) is cut where it leaves. The
// crossing, computed in double, lies a fraction inside the edge and truncates toward zero.
TEST_F(ViewDraw, SegmentsEnteringTheBoxFromOutside) {
  // Point 0 lies 100000 field units to the left: pixel x 160 - 48000000.
  LoadPoints(doc, {{-100000.0f, 0.5f}, {0.5f, 0.5f}, {1.0f, 0.0f}});
  doc.m_pMstAdj = Slots({1, -1, -1, -1, 0, 2, -1, -1, 1, -1, -1, -1});
  doc.m_nContour = 3;
  doc.m_pContour = Slots({0, 1, 2, 0});
  Draw();
  EXPECT_EQ(Lines(kBlack), (std::vector<std::vector<CPoint>>{{{-16777215, 300}, {400, 300}},
                                                             {{400, 300}, {640, 540}}}));
  const auto contour = Lines(kBlue);
  ASSERT_EQ(contour.size(), 3u);
  EXPECT_EQ(contour[0], (std::vector<CPoint>{{-16777215, 300}, {400, 300}}));
  EXPECT_EQ(contour[1], (std::vector<CPoint>{{400, 300}, {640, 540}}));
  EXPECT_EQ(contour[2][0], (CPoint{640, 540}));
  EXPECT_EQ(contour[2][1].x, -16777216);
}

TEST_F(ViewDraw, StatisticsBlocks) {
  struct Case {
    const char* name;
    bool mst;
    bool steiner;
    std::vector<int> ys;
  };
  const Case cases[] = {
      {"nothing solved", false, false, {20}},
      {"MST only", true, false, {20, 50, 75, 100, 125, 150}},
      {"Steiner only", false, true, {20, 50, 75, 100}},
      {"both", true, true, {20, 50, 75, 100, 125, 150, 175, 200, 225}},
  };
  LoadPoints(doc, {{0.0f, 0.0f}, {1.0f, 0.0f}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.m_pMstAdj = c.mst ? Slots({1, -1, -1, -1, 0, -1, -1, -1}) : nullptr;
    doc.m_pSteinerAdj = c.steiner ? Slots({1, -1, -1, -1, 0, -1, -1, -1}) : nullptr;
    Draw();
    std::vector<int> ys;
    for (const Text& t : LeftColumn()) {
      ys.push_back(t.y);
      EXPECT_EQ(t.x, 10);
    }
    EXPECT_EQ(ys, c.ys);
    if (c.steiner) {
      const auto left = LeftColumn();
      const size_t b = c.mst ? 6 : 1;
      EXPECT_EQ(left[b].text, "-- Estadisticas Steiner --");
      EXPECT_EQ(left[b + 1].text, "Puntos Steiner= 0");
      EXPECT_EQ(left[b + 2].text, "Iteraciones convergencia= 1");
    }
    if (c.mst) {
      EXPECT_EQ(LeftColumn()[1].text, " -- Estadisticas MST --");
    }
  }
}

TEST_F(ViewDraw, ReductionLineNeedsBothLengths) {
  struct Case {
    float mst;
    float steiner;
    std::vector<std::string> centre;
  };
  const Case cases[] = {
      {0.0f, 1.5f, {"Longitud total MST= 0.000000  Tiempo calculo= 0.000000"}},
      {2.0f, 0.0f, {"Longitud total MST= 2.000000  Tiempo calculo= 0.000000"}},
      {2.0f,
       1.5f,
       {"Longitud total MST= 2.000000  Tiempo calculo= 0.000000",
        "Longitud Steiner= 1.500000  Reduccion= 25.000000%"}},
  };
  for (const Case& c : cases) {
    doc.m_fMstLength = c.mst;
    doc.m_fSteinerLength = c.steiner;
    Draw();
    std::vector<std::string> centre;
    for (const Text& t : Texts()) {
      if (t.align != kCentre) continue;
      centre.push_back(t.text);
      EXPECT_EQ(t.x, 400);
      EXPECT_EQ(t.y, centre.size() == 1 ? 570 : 590);
    }
    EXPECT_EQ(centre, c.centre);
  }
}

TEST_F(ViewDraw, ThreePointsInARow) {
  doc.AddPoint(0.1f, 0.5f);
  doc.AddPoint(0.5f, 0.5f);
  doc.AddPoint(0.9f, 0.5f);
  doc.OnSolveMst();
  Draw();
  const auto left = LeftColumn();
  ASSERT_EQ(left.size(), 6u);
  EXPECT_EQ(left[0].text, "Puntos originales= 3");
  EXPECT_EQ(left[2].text, "Puntos 1c= 2 - 66.7%");
  EXPECT_EQ(left[3].text, "Puntos 2c= 1 - 33.3%");
  EXPECT_EQ(left[4].text, "Puntos 3c= 0 - 0.0%");
  EXPECT_EQ(left[5].text, "Puntos 4c= 0 - 0.0%");
}

TEST_F(ViewDraw, CalculationTime) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {10527, "10.527001"}, {10526, "10.526000"}, {1234, "1.234000"}, {20000, "20.000001"}};
  for (const auto& [ms, shown] : cases) {
    doc.m_dwCalcTime = ms;
    Draw();
    EXPECT_EQ(Texts()[0].text,
              std::string("Longitud total MST= 0.000000  Tiempo calculo= ") + shown);
  }
}

// Every coordinate handed to the context is a plain int near the picture, whatever the points.
void ExpectAllNear(const CRecordingDC& dc) {
  const int limit = static_cast<int>(kPixelLimit) + 3;
  for (const auto& call : dc.m_calls) {
    for (const CPoint& p : call.points) {
      EXPECT_LE(std::abs(p.x), limit);
      EXPECT_LE(std::abs(p.y), limit);
    }
  }
}

TEST_F(ViewDraw, FarAndNonFinitePointsConvertNothingOutOfRange) {
  const float far[] = {1e30f, -1e30f, 3.4e38f, kInf, -kInf, kNan};
  for (float v : far) {
    SCOPED_TRACE(v);
    // Point 1 is far away on x; point 2 far away on both axes.
    LoadPoints(doc, {{0.5f, 0.5f}, {v, 0.5f}, {v, v}});
    doc.m_pMstAdj = Slots({1, 2, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1});
    doc.m_nContour = 3;
    doc.m_pContour = Slots({0, 1, 2, 0});
    view.m_bShowNumbers = TRUE;
    Draw();
    ExpectAllNear(dc);
    // Only the near point has a marker and a number.
    EXPECT_EQ(Polygons(kBlack), (std::vector<std::vector<CPoint>>{Marker(400, 300)}));
    if (std::isfinite(v)) {
      // The edge to a far point runs off the drawable box in its true direction.
      const auto mst = Lines(kBlack);
      ASSERT_EQ(mst.size(), 2u);
      EXPECT_EQ(mst[0][0], (CPoint{400, 300}));
      EXPECT_EQ(mst[0][1].y, 300);
      EXPECT_GE(std::abs(mst[0][1].x), static_cast<int>(kPixelLimit) - 1);
    } else {
      EXPECT_TRUE(Lines(kBlack).empty());
    }
  }
}

TEST_F(ViewDraw, UnusableFieldShowsOnlyTheStatistics) {
  LoadPoints(doc, {{0.5f, 0.5f}});
  doc.m_pMstAdj = Slots({-1, -1, -1, -1});
  doc.m_nContour = 0;
  doc.m_pContour = Slots({0});
  const std::pair<float, float> sizes[] = {{0.0f, 0.0f}, {-1.0f, 1.0f}, {kNan, 1.0f}, {1.0f, kInf}};
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(::testing::Message() << w << " x " << h);
    doc.m_fWidth = w;
    doc.m_fHeight = h;
    Draw();
    EXPECT_TRUE(dc.Calls(Op::kPolygon).empty());
    EXPECT_TRUE(dc.Calls(Op::kLine).empty());
    EXPECT_EQ(Texts()[0].y, 450);  // halfway between the middle and the bottom
    EXPECT_EQ(LeftColumn().size(), 6u);
  }
  window.m_rect = {0, 0, 0, 0};
  doc.m_fWidth = doc.m_fHeight = 1.0f;
  Draw();
  EXPECT_TRUE(dc.Calls(Op::kPolygon).empty());
  EXPECT_EQ(LeftColumn().size(), 6u);
}

TEST_F(ViewDraw, ZeroHeightFieldPutsThePointsOnALine) {
  // An imported row of points leaves the height at 0: the frame is a line and they lie on it.
  LoadPoints(doc, {{0.0f, 0.0f}, {1.0f, 0.0f}});
  doc.m_fHeight = 0.0f;
  Draw();
  EXPECT_EQ(Polygons(kRed),
            (std::vector<std::vector<CPoint>>{{{80, 300}, {720, 300}, {720, 300}, {80, 300}}}));
  EXPECT_EQ(Polygons(kBlack),
            (std::vector<std::vector<CPoint>>{Marker(80, 300), Marker(720, 300)}));
}

}  // namespace

namespace {

constexpr COLORREF kOrange = kFstNetworkColour;
constexpr COLORREF kGreen = kOptimalTreeColour;

// Points 0 to 2 and one Steiner point, node 3, joined to all three.
std::unique_ptr<SteinerTree> Star(DPOINT centre) {
  auto tree = std::make_unique<SteinerTree>();
  tree->steinerPoints = {centre};
  tree->edges = {{0, 3}, {3, 1}, {2, 3}};
  return tree;
}

std::unique_ptr<OptimalSteinerTree> OptimalStar(DPOINT centre) {
  auto tree = std::make_unique<OptimalSteinerTree>();
  static_cast<SteinerTree&>(*tree) = *Star(centre);
  tree->optimal = true;
  return tree;
}

}  // namespace

// The FST network in orange and the optimum in green, after the contour and before the
// statistics, each edge as its stored pair, doubles mapped as the float points are.
TEST_F(ViewDraw, FstNetworkOrangeAndOptimumGreen) {
  // Tall enough for the added statistics lines to stand below the field as it is: the width
  // limits the scale (s = 640, x0 = 80, y0 = 820).
  window.m_rect = {0, 0, 800, 1000};
  LoadPoints(doc, {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}});
  doc.m_nContour = 3;
  doc.m_pContour = Slots({2, 1, 0, 2});
  // 640 * 0.2999 is 191.936: truncated, as a float point's product is.
  doc.m_pFstNetwork = Star({0.5, 0.2999});
  doc.m_pOptimalTree = OptimalStar({0.25, 0.75});
  Draw();

  EXPECT_EQ(Lines(kOrange),
            (std::vector<std::vector<CPoint>>{
                {{80, 820}, {400, 629}}, {{400, 629}, {720, 820}}, {{400, 180}, {400, 629}}}));
  EXPECT_EQ(Polygons(kOrange), (std::vector<std::vector<CPoint>>{Marker(400, 629)}));
  EXPECT_EQ(Lines(kGreen),
            (std::vector<std::vector<CPoint>>{
                {{80, 820}, {240, 340}}, {{240, 340}, {720, 820}}, {{400, 180}, {240, 340}}}));
  EXPECT_EQ(Polygons(kGreen), (std::vector<std::vector<CPoint>>{Marker(240, 340)}));

  // Order: the contour's lines, then orange, then green, then the text.
  std::vector<COLORREF> order;
  size_t firstText = dc.m_calls.size();
  size_t lastLine = 0;
  for (size_t k = 0; k < dc.m_calls.size(); ++k) {
    const auto& c = dc.m_calls[k];
    if (c.op == Op::kText && firstText == dc.m_calls.size()) firstText = k;
    if (c.op != Op::kLine && c.op != Op::kPolygon) continue;
    if (c.op == Op::kLine) lastLine = k;
    if (c.pen && (order.empty() || order.back() != *c.pen)) order.push_back(*c.pen);
  }
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(std::vector<COLORREF>(order.end() - 3, order.end()),
            (std::vector<COLORREF>{kBlue, kOrange, kGreen}));
  EXPECT_LT(lastLine, firstText);

  view.m_bShowFstNet = FALSE;
  Draw();
  EXPECT_TRUE(Lines(kOrange).empty());
  EXPECT_TRUE(Polygons(kOrange).empty());
  EXPECT_EQ(Lines(kGreen).size(), 3u);
  view.m_bShowOptimalTree = FALSE;
  Draw();
  EXPECT_TRUE(Lines(kGreen).empty());
  EXPECT_TRUE(Polygons(kGreen).empty());
}

// With only the MST and Steiner lines the centre block stays halfway below the field. With the
// FST network and the optimum it has six lines: where they fit below the field the block
// rises just enough to show its last line, and where they do not the field shrinks (its mapping,
// which the mouse shares, with it) so that no line stands above the field's bottom edge.
TEST_F(ViewDraw, SummaryMakesRoomForTheNewNetworksLines) {
  LoadPoints(doc, {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}});
  doc.m_fMstLength = 2.0f;
  doc.m_pSteinerAdj = Slots(std::vector<std::int16_t>(12, -1));
  doc.m_fSteinerLength = 1.9f;
  const auto centreYs = [this] {
    std::vector<int> ys;
    for (const Text& t : Texts())
      if (t.align == kCentre) ys.push_back(t.y);
    return ys;
  };
  const auto frameBottom = [this] {
    const auto frames = Polygons(kRed);
    return frames.empty() ? -1 : frames.front()[0].y;
  };
  Draw();
  EXPECT_EQ(centreYs(), (std::vector<int>{570, 590}));
  EXPECT_EQ(frameBottom(), 540);

  doc.m_pFstNetwork = Star({0.5, 0.3});
  doc.m_pFstNetwork->length = 1.8;
  doc.m_pOptimalTree = OptimalStar({0.5, 0.3});
  doc.m_pOptimalTree->length = 1.8;
  doc.m_dOptimalMstLength = 2.0;
  struct Case {
    CRect client;
    float width;
    std::vector<int> ys;
    int bottom;  // of the frame
  };
  const Case cases[] = {
      // Room below a wide field: the block rises to end at the bottom edge.
      {{0, 0, 800, 600}, 2.0f, {500, 520, 540, 560, 580, 600}, 460},
      // A square field: it shrinks from 480 to 425 units, its bottom edge 22 above the block.
      {{0, 0, 800, 600}, 1.0f, {500, 520, 540, 560, 580, 600}, 478},
      {{0, 0, 640, 400}, 1.0f, {300, 320, 340, 360, 380, 400}, 278},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    window.m_rect = c.client;
    doc.m_fWidth = c.width;
    Draw();
    EXPECT_EQ(centreYs(), c.ys);
    EXPECT_EQ(frameBottom(), c.bottom);
    EXPECT_LE(frameBottom() + 22, centreYs().front());
  }

  // Every client area from 640 x 400 up, for fields wide, square and tall: the block stands
  // below the frame and ends inside the client area; the field keeps the whole width or height
  // it can.
  for (float width : {2.0f, 1.0f, 0.5f}) {
    doc.m_fWidth = width;
    for (int cw = 640; cw <= 1920; cw += 61) {
      for (int ch = 400; ch <= 1080; ch += 37) {
        SCOPED_TRACE(testing::Message() << width << " " << cw << " x " << ch);
        window.m_rect = {0, 0, cw, ch};
        Draw();
        const std::vector<int> ys = centreYs();
        ASSERT_EQ(ys.size(), 6u);
        EXPECT_LE(frameBottom() + 22, ys.front());
        EXPECT_LE(ys.back(), ch);
        const FieldMapping full = MapField(window.m_rect, width, 1.0f);
        const auto frame = Polygons(kRed).front();
        EXPECT_GE(frame[1].x - frame[0].x, full.W * 3 / 4);
      }
    }
  }
}

// A Steiner point far away or not a number gets no marker, and its edges are cut at the
// drawable box or left out, as the float points' are.
TEST_F(ViewDraw, FarAndNonFiniteSteinerPointsOfTheNewTrees) {
  constexpr double kDoubleInf = std::numeric_limits<double>::infinity();
  for (double v : {1e300, -1e30, kDoubleInf, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(v);
    LoadPoints(doc, {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}});
    doc.m_pFstNetwork = Star({v, 0.5});
    doc.m_pOptimalTree = OptimalStar({0.5, v});
    Draw();
    ExpectAllNear(dc);
    EXPECT_TRUE(Polygons(kOrange).empty());
    EXPECT_TRUE(Polygons(kGreen).empty());
    if (std::isfinite(v)) {
      ASSERT_EQ(Lines(kOrange).size(), 3u);
      EXPECT_GE(std::abs(Lines(kOrange)[0][1].x), static_cast<int>(kPixelLimit) - 1);
    } else {
      EXPECT_TRUE(Lines(kOrange).empty());
      EXPECT_TRUE(Lines(kGreen).empty());
    }
  }
}

// After real solves, every edge and Steiner point of both trees is drawn where the mapping
// puts it, on a field that is not square.
TEST_F(ViewDraw, SolvedTreesAreDrawnWhereTheMappingPutsThem) {
  fw::SetFixedSeed(5);
  doc.m_fWidth = 3.0f;
  doc.m_fHeight = 2.0f;
  doc.GeneratePoints(25);
  doc.OnSolveMst();
  doc.OnSolveFstNetwork();
  doc.SolveOptimalSteiner(60);
  ASSERT_TRUE(doc.m_pFstNetwork);
  ASSERT_TRUE(doc.m_pOptimalTree);
  EXPECT_EQ(CheckDrawing(view, doc), std::vector<std::string>{});
  view.m_bShowFstNet = FALSE;
  EXPECT_EQ(CheckDrawing(view, doc), std::vector<std::string>{});
}
