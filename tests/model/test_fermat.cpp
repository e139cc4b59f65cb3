#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/Fermat.h"
#include "model/QuelvoDoc.h"
#include "steiner_fixtures.h"
#include "tests/support/document/DocumentPoints.h"

using steiner_test::SetSteinerNetwork;

namespace {

struct FermatCase {
  const char* name;
  std::vector<FPOINT> points;  // p, q, r
  float x;
  float y;
  bool exact;  // bit-for-bit, or to three decimals
};

const std::vector<FermatCase> kFermatCases = {
    {"RightTriangle", {{0, 0}, {1, 0}, {0, 1}}, 0.211f, 0.211f, false},
    // The apex on p-q away from r is straight below r: a vertical Simpson line, slope 1e8, and
    // the result is the apex itself.
    {"VerticalLineGivesApex", {{0, 0}, {1, 0}, {0.5f, 0.5f}}, 0.5f, -0.866f, true},
    {"SameTriangleReordered", {{0.5f, 0.5f}, {0, 0}, {1, 0}}, 0.5f, 0.289f, false},
    // An angle of about 142 degrees at r: the lines meet outside the triangle, not at r.
    {"ObtuseOutsideTriangle", {{0, 0}, {1, 0}, {0.3f, 0.1f}}, 0.271f, 0.241f, false},
};

TEST(Fermat, ConstructionTable) {
  for (const FermatCase& c : kFermatCases) {
    SCOPED_TRACE(c.name);
    CQuelvoDoc doc;
    LoadPoints(doc, c.points);
    FPOINT buffer{7, 7};
    FPOINT* result = doc.FermatPoint(&buffer, 0, 1, 2);
    EXPECT_EQ(result, &buffer);
    if (c.exact) {
      EXPECT_EQ(buffer.x, c.x);
      EXPECT_EQ(buffer.y, c.y);
    } else {
      EXPECT_NEAR(buffer.x, c.x, 1e-3);
      EXPECT_NEAR(buffer.y, c.y, 1e-3);
    }
  }
}

TEST(Fermat, ApexOnTheLineTakesTheLeftCandidate) {
  // Both apexes are equally far from a point on the side's line: the left one wins.
  const FPOINT apex = FarApex({0, 0}, {2, 0}, {1, 0});
  EXPECT_EQ(apex.x, 1.0f);
  EXPECT_EQ(apex.y, 1.732f);
  // Strictly farther: the right one.
  const FPOINT below = FarApex({0, 0}, {2, 0}, {1, 0.5f});
  EXPECT_EQ(below.x, 1.0f);
  EXPECT_EQ(below.y, -1.732f);
}

TEST(Fermat, CoincidentNodesGiveNoNumberThatNeverGains) {
  const std::vector<std::vector<FPOINT>> sets = {
      {{0, 0}, {1, 1}, {1, 1}},  // second and third at one place
      {{2, 3}, {2, 3}, {2, 3}},  // all three
  };
  for (const auto& points : sets) {
    CQuelvoDoc doc;
    LoadPoints(doc, points);
    FPOINT f{};
    doc.FermatPoint(&f, 0, 1, 2);
    EXPECT_TRUE(std::isnan(f.x) || std::isnan(f.y));
    const double g = doc.SteinerGain(0, 1, 2, f.x, f.y);
    EXPECT_FALSE(g > 0.0);
    EXPECT_FALSE(g >= 0.0);
    EXPECT_NE(g, -1.0);
  }
}

struct GainCase {
  const char* name;
  std::vector<FPOINT> points;  // k, a, b
  FPOINT candidate;
  double expected;  // -1, or the root of the new sum to three decimals
};

const std::vector<GainCase> kGainCases = {
    // The candidate at k itself: 0 + (1 + 1) against 1 + 1.
    {"EqualSumsAreNoGain", {{0, 0}, {1, 0}, {0, 1}}, {0, 0}, -1.0},
    {"ApexOfVerticalCaseRejected", {{0, 0}, {1, 0}, {0.5f, 0.5f}}, {0.5f, -0.866f}, -1.0},
    {"FartherIsNoGain", {{0, 0}, {1, 0}, {0, 1}}, {3, 3}, -1.0},
    // The sum of squares falls from 1.1 to about 0.742 although the candidate is not the Fermat
    // point of the three nodes.
    {"ObtuseExample", {{0, 0}, {1, 0}, {0.3f, 0.1f}}, {0.271f, 0.241f}, 0.862},
    {"RightTriangle", {{0, 0}, {1, 0}, {0, 1}}, {0.2113249f, 0.2113249f}, 1.1927},
};

TEST(Fermat, GainTable) {
  for (const GainCase& c : kGainCases) {
    SCOPED_TRACE(c.name);
    CQuelvoDoc doc;
    LoadPoints(doc, c.points);
    const double g = doc.SteinerGain(0, 1, 2, c.candidate.x, c.candidate.y);
    if (c.expected == -1.0) {
      EXPECT_EQ(g, -1.0);
    } else {
      EXPECT_NEAR(g, c.expected, 1e-3);
    }
  }
}

TEST(Fermat, StarAndNetworkLength) {
  CQuelvoDoc doc;
  LoadPoints(doc, {{0, 0}, {1, 0}, {0, 1}, {5, 5}});
  // Steiner point 4 at (0.25, 0.25) joins 0, 1, 2; point 3 stands alone.
  SetSteinerNetwork(doc, {{0.25f, 0.25f}}, {{4}, {4}, {4}, {}, {0, 1, 2}});
  EXPECT_EQ(doc.StarLength(3), 0.0f);
  EXPECT_FLOAT_EQ(doc.StarLength(4), 0.125f + 0.625f + 0.625f);
  EXPECT_FLOAT_EQ(doc.StarLength(0), 0.125f);
  doc.SteinerNetworkLength();
  EXPECT_FLOAT_EQ(doc.m_fSteinerLength,
                  static_cast<float>(std::sqrt(0.125) + 2 * std::sqrt(0.625)));

  CQuelvoDoc empty;
  LoadPoints(empty, {{0, 0}, {1, 1}});
  SetSteinerNetwork(empty, {}, {{}, {}});
  empty.m_fSteinerLength = 9.0f;
  empty.SteinerNetworkLength();
  EXPECT_EQ(empty.m_fSteinerLength, 0.0f);
}

}  // namespace
