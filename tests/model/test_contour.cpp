#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "framework/testing/Fakes.h"
#include "geometry/ConvexHull.h"
#include "model/Contour.h"
#include "model/QuelvoDoc.h"
#include "steiner_fixtures.h"
#include "tests/support/document/DocumentPoints.h"

namespace {

std::vector<int> ContourList(const CQuelvoDoc& doc) {
  std::vector<int> out;
  for (int k = 0; k <= doc.m_nContour; ++k) out.push_back(doc.m_pContour[k]);
  return out;
}

std::vector<int> SolveContour(const std::vector<FPOINT>& points) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  LoadPoints(doc, points);
  doc.OnSolveContour();
  EXPECT_EQ(doc.UpdateCount(), 1);
  EXPECT_LE(doc.m_nContour, doc.m_nPoints);
  return ContourList(doc);
}

// The list is closed, within n + 1 entries, starts at the highest point (the leftmost of
// several), turns strictly clockwise at every corner, and has every point inside or on it.
void ExpectConvexClockwise(const std::vector<FPOINT>& p, const std::vector<int>& list) {
  ASSERT_GE(list.size(), 2u);
  ASSERT_LE(list.size(), p.size() + 1);
  EXPECT_EQ(list.front(), list.back());
  const FPOINT& start = p[list[0]];
  for (const FPOINT& q : p) {
    EXPECT_TRUE(q.y < start.y || (q.y == start.y && q.x >= start.x));
  }
  const size_t h = list.size() - 1;
  for (size_t c = 0; c < h; ++c) {
    for (size_t d = c + 1; d < h; ++d) {
      EXPECT_FALSE(p[list[c]].x == p[list[d]].x && p[list[c]].y == p[list[d]].y);
    }
  }
  if (h < 3) return;
  for (size_t c = 0; c < h; ++c) {
    const FPOINT& a = p[list[c]];
    const FPOINT& b = p[list[c + 1]];
    EXPECT_EQ(Orientation(a, b, p[list[(c + 2) % h]]), -1) << "corner " << c + 1;
    for (const FPOINT& q : p) EXPECT_LE(Orientation(a, b, q), 0);
  }
}

struct ContourCase {
  const char* name;
  std::vector<FPOINT> points;
  std::vector<int> list;
};

const std::vector<ContourCase> kCases = {
    {"OnePoint", {{0.3f, 0.4f}}, {0, 0}},
    {"TwoPoints", {{0.1f, 0.2f}, {0.7f, 0.9f}}, {1, 0, 1}},
    {"Triangle", {{0.2f, 0.1f}, {0.9f, 0.3f}, {0.5f, 0.8f}}, {2, 1, 0, 2}},
    {"InteriorPointLeftOut",
     {{0, 0}, {1, 0.1f}, {0.5f, 1}, {0.5f, 0.4f}, {0.1f, 0.6f}},
     {2, 1, 0, 4, 2}},
    // Every point a corner: the closing step lands in entry n, the last of the n + 1 entries,
    // right at the walk's guard, and the walk stands.
    {"EveryPointACornerClosesInTheLastEntry",
     {{0.8830f, 0.8214f},
      {0.1170f, 0.1786f},
      {0.5f, 1.0f},
      {0.0076f, 0.5868f},
      {0.9981f, 0.5436f},
      {0.4564f, 0.0019f},
      {0.1786f, 0.8830f},
      {0.8214f, 0.1170f}},
     {2, 0, 4, 7, 5, 1, 3, 6, 2}},
    // A copy with a higher index of a contour point is never taken from there.
    {"CopiesOfCorners", {{0.5f, 1}, {0, 0}, {1, 0.1f}, {0, 0}, {0.5f, 1}}, {0, 2, 1, 0}},
    // From here on, sets with ties.
    {"AllAtOnePlace", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}, {0, 0}},
    {"SeveralHighest", {{1, 1}, {0, 1}, {0.5f, 0}}, {1, 0, 2, 1}},
    {"SeveralHighestWithCopies",
     {{1, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {0.5f, 0.5f}},
     {4, 0, 2, 1, 4}},
    {"Grid3x3",
     {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
     {6, 8, 2, 0, 6}},
    {"DiagonalLine", {{1, 1}, {3, 3}, {0, 0}, {2, 2}}, {1, 2, 1}},
    {"HorizontalLine", {{2, 0}, {0, 0}, {1, 0}}, {1, 0, 1}},
    {"VerticalLine", {{0, 0}, {0, 2}, {0, 1}}, {1, 0, 1}},
    {"SquareWithPointsOnItsSides",
     {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 0}, {4, 2}, {2, 4}, {0, 2}, {1, 1}},
     {3, 2, 1, 0, 3}},
    // A single highest point, but three points on the right-hand edge.
    {"CollinearOnOneSide", {{0, 0}, {2, 1}, {1, 3}, {3, -1}, {0.5f, 1}}, {2, 3, 0, 2}},
    {"DuplicatedCornersOfASquare",
     {{1, 1}, {0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {0, 1}},
     {3, 0, 2, 1, 3}},
    // Points on the line x + y = 1 written with two decimals: as floats no three of them are
    // exactly on one line, but the turn angles are too close to tell apart. The walk reaches a
    // point from which nothing qualifies and falls back to point 0: here it would circle past
    // the n + 1 entries, ...
    {"ThreeOnALineInDecimals", {{0.33f, 0.67f}, {0.27f, 0.73f}, {0.03f, 0.97f}}, {2, 1, 0, 2}},
    // ... here it would come back to its start within them, through point 0 twice and past a
    // point inside the contour ([2, 1, 0, 3, 0, 2]).
    {"FiveOnALineInDecimals",
     {{0.42f, 0.58f}, {0.95f, 0.05f}, {0.03f, 0.97f}, {0.37f, 0.63f}, {0.28f, 0.72f}},
     {2, 4, 1, 0, 2}},
    {"FiveOnALineInDecimalsAndOneAbove",
     {{0.73f, 0.27f},
      {0.23f, 0.77f},
      {0.35f, 0.65f},
      {0.43f, 0.57f},
      {0.82f, 0.18f},
      {0.79f, 0.44f}},
     {1, 5, 4, 2, 1}},
};

TEST(Contour, CaseTable) {
  for (const ContourCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> list = SolveContour(c.points);
    EXPECT_EQ(list, c.list);
    ExpectConvexClockwise(c.points, list);
  }
}

TEST(Contour, NoPointsChangesNothing) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  doc.OnSolveContour();
  EXPECT_FALSE(doc.m_pContour);
  EXPECT_EQ(doc.UpdateCount(), 0);
}

TEST(Contour, RunningTwiceGivesTheSameList) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  LoadPoints(doc, {{0.2f, 0.1f}, {0.9f, 0.3f}, {0.5f, 0.8f}, {0.4f, 0.4f}});
  doc.OnSolveContour();
  const std::vector<int> first = ContourList(doc);
  doc.OnSolveContour();
  EXPECT_EQ(ContourList(doc), first);
  EXPECT_EQ(doc.UpdateCount(), 2);
}

TEST(Contour, WalkSteps) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  LoadPoints(doc, {{0, 0}, {0, 1}, {1, 0}, {-1, 0}, {0, 1}, {0, 0}});
  EXPECT_EQ(doc.FindTopPoint(), 1) << "the lowest index among the highest";
  // North, reduced into (-2 pi, 0] by the float nearest 2 pi.
  EXPECT_EQ(doc.DirectionAngle(0, 1), std::atan2(1.0, 0.0) - 6.2831854820251465);
  EXPECT_EQ(doc.DirectionAngle(0, 2), 0.0);
  EXPECT_EQ(doc.DirectionAngle(0, 3), std::atan2(0.0, -1.0) - 6.2831854820251465);
  EXPECT_EQ(doc.DirectionAngle(0, 5), 0.0) << "the same place";

  float angles[6];
  const float previous = -0.5f;
  doc.ComputeTurnAngles(0, angles, previous);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(angles[i], static_cast<float>(static_cast<float>(doc.DirectionAngle(0, i)) -
                                            static_cast<double>(previous)));
  }

  // The largest negative turn, the lowest index among equal ones, never the current point, never
  // straight ahead, and point 0 when nothing qualifies.
  const float turns[6] = {-0.5f, -0.25f, 0.0f, -0.25f, -3.0f, -0.75f};
  EXPECT_EQ(doc.SelectContourPoint(5, turns), 1);
  EXPECT_EQ(doc.SelectContourPoint(1, turns), 3);
  const float none[6] = {0.0f, 1.0f, 0.0f, 2.0f, 0.5f, 6.0f};
  EXPECT_EQ(doc.SelectContourPoint(3, none), 0);
  EXPECT_EQ(kNoTurn, -360.0f);
}

// Sets in general position give the list of the walk itself: the walk is run here step by step
// through the document's own operations.
TEST(Contour, GeneralPositionGivesTheWalk) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(0.0f, 1.0f);
    std::vector<FPOINT> points(300);
    for (FPOINT& p : points) p = {coordinate(random), coordinate(random)};
    ASSERT_TRUE(HullHasNoTies(points.data(), 300, HullCorners(points.data(), 300)));

    CFakeServices fakes;
    CQuelvoDoc doc;
    LoadPoints(doc, points);
    std::vector<int> walk = {doc.FindTopPoint()};
    std::vector<float> angles(300);
    float previous = 0.0f;
    while (walk.size() <= 301) {
      doc.ComputeTurnAngles(walk.back(), angles.data(), previous);
      const int next = doc.SelectContourPoint(walk.back(), angles.data());
      previous = static_cast<float>(doc.DirectionAngle(walk.back(), next));
      walk.push_back(next);
      if (next == walk.front()) break;
    }
    doc.OnSolveContour();
    EXPECT_EQ(ContourList(doc), walk);
    ExpectConvexClockwise(points, walk);
  }
}

// Fields with many ties: grids, generated lattices (at most 32768 values per coordinate),
// integer tables with repeats, all on one line.
TEST(Contour, SetsWithTiesGiveTheHullCorners) {
  std::vector<std::vector<FPOINT>> sets;
  std::vector<FPOINT> grid;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) grid.push_back({static_cast<float>(x), static_cast<float>(y)});
  sets.push_back(grid);
  std::mt19937 random(9);
  std::uniform_int_distribution<int> small(0, 4);
  std::vector<FPOINT> table;
  for (int i = 0; i < 200; ++i) table.push_back({float(small(random)), float(small(random))});
  sets.push_back(table);
  std::vector<FPOINT> line;
  for (int i = 0; i < 50; ++i) line.push_back({float(small(random)), 2.0f * float(small(random))});
  for (FPOINT& p : line) p.y = 3.0f * p.x + 1.0f;
  sets.push_back(line);
  for (std::uint32_t seed : {1u, 2u}) {
    CFakeServices fakes;
    fakes.clock.m_seconds = seed;
    CQuelvoDoc doc;
    doc.m_fWidth = 0.01f;  // a coarse lattice: few distinct values per coordinate
    doc.m_fHeight = 0.01f;
    doc.GeneratePoints(3000);
    sets.emplace_back(doc.m_pPoints.get(), doc.m_pPoints.get() + doc.m_nPoints);
  }
  for (size_t s = 0; s < sets.size(); ++s) {
    SCOPED_TRACE(s);
    const std::vector<int> list = SolveContour(sets[s]);
    ExpectConvexClockwise(sets[s], list);
    std::vector<int> corners = HullCorners(sets[s].data(), static_cast<int>(sets[s].size()));
    corners.push_back(corners.front());
    EXPECT_EQ(list, corners);
  }
}

struct OrientationCase {
  FPOINT a, b, c;
  int sign;
};

// Exact signs (worked out in rational arithmetic); for the last six a plain double evaluation
// of the cross product gives 0.
const std::vector<OrientationCase> kOrientationCases = {
    {{0, 0}, {1, 0}, {0, 1}, 1},
    {{0, 0}, {0, 1}, {1, 0}, -1},
    {{0, 0}, {1, 1}, {3, 3}, 0},
    {{0, 0}, {1, 1}, {1, 1}, 0},
    {{285539.344f, 3318002.25f},
     {-1.06787782e-11f, -1.40612758e-10f},
     {35692.418f, 414750.281f},
     -1},
    {{-2.86593971e-09f, 0.327207446f},
     {-1.71128285e+12f, -0.237363636f},
     {-1.06955178e+12f, -0.0256494805f},
     1},
    {{137601024.0f, 2.22937779e-10f},
     {1.52020787e+10f, 3.07155579e+10f},
     {3.90372045e+09f, 7.67888947e+09f},
     -1},
    {{-7.03886515e-12f, 12442.2773f},
     {3.65647872e+10f, 1207006.75f},
     {7.31295744e+09f, 251355.172f},
     -1},
    {{73476.1562f, -1.67033941e-05f},
     {3.61083841e-12f, 1.97594815e+12f},
     {36738.0781f, 9.87974074e+11f},
     1},
    {{1.57852811e-11f, 1.00410913e-09f},
     {5.17301535e+11f, 2.0104851e+12f},
     {2.58650767e+11f, 1.00524255e+12f},
     -1},
};

TEST(Contour, ExactOrientation) {
  for (size_t i = 0; i < kOrientationCases.size(); ++i) {
    SCOPED_TRACE(i);
    const OrientationCase& c = kOrientationCases[i];
    EXPECT_EQ(Orientation(c.a, c.b, c.c), c.sign);
    EXPECT_EQ(Orientation(c.b, c.a, c.c), -c.sign);
    EXPECT_EQ(Orientation(c.b, c.c, c.a), c.sign);
  }
}

}  // namespace
