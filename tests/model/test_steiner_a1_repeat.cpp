/*
 * Builds repeatable pseudo-random point fields, solves two documents in turn through three small
 * moves of one point, and checks each against a fresh document loaded with the same coordinates.
 * The long-lived documents carry whatever state their earlier solves left, while the fresh one has
 * none, so a result that depends on history shows as a difference. Recorded counts and lengths
 * form a second check, which catches a change that affects both computations alike.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"
#include "steiner_fixtures.h"
#include "tests/support/Points.h"
#include "tests/support/document/DocumentPoints.h"

namespace {

// The same seed always gives the same field, which the recorded rows rely on. Unsigned arithmetic
// wraps modulo 2^32, so the sequence is the same on every platform.
std::vector<FPOINT> Field(int count, std::uint32_t seed) {
  std::uint32_t state = seed;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result lies in [0, 1)
    // and never rounds up to 1. Seed 7 first gives state 1025555898, then 4006077 / 16777216,
    // about 0.2388.
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  std::vector<FPOINT> points(count);
  for (FPOINT& p : points) {
    // x is drawn before y; swapping the two would change every field and invalidate the recorded
    // rows.
    p.x = next();
    p.y = next();
  }
  return points;
}

std::string Hex(float v) {
  std::ostringstream out;
  out << std::hexfloat << v << " (0x" << std::hex << std::bit_cast<std::uint32_t>(v) << ")";
  return out.str();
}

std::string Slots(const std::int16_t* slots) {
  std::ostringstream out;
  out << "{" << slots[0] << ", " << slots[1] << ", " << slots[2] << ", " << slots[3] << "}";
  return out.str();
}

// The first place where two documents' MST and Steiner networks differ, every bit compared;
// empty when they agree.
std::string FirstDifference(const CQuelvoDoc& got, const CQuelvoDoc& want) {
  std::ostringstream out;
  if (got.m_nSteinerPoints != want.m_nSteinerPoints) {
    out << "Steiner points: " << got.m_nSteinerPoints << " instead of " << want.m_nSteinerPoints;
  } else if (got.m_nIterations != want.m_nIterations) {
    out << "iterations: " << got.m_nIterations << " instead of " << want.m_nIterations;
  } else if (got.m_fMstLength != want.m_fMstLength) {
    out << "MST length: " << Hex(got.m_fMstLength) << " instead of " << Hex(want.m_fMstLength);
  } else if (got.m_fSteinerLength != want.m_fSteinerLength) {
    out << "Steiner length: " << Hex(got.m_fSteinerLength) << " instead of "
        << Hex(want.m_fSteinerLength);
  }
  // Past this line the Steiner point counts are equal, so the loops below can index both documents
  // with the bounds of the first. The number of input points is not compared: callers must pass
  // documents with the same number.
  if (!out.str().empty()) return out.str();
  for (int s = 0; s < got.m_nSteinerPoints; ++s) {
    const FPOINT& a = got.m_pSteinerPoints[s];
    const FPOINT& b = want.m_pSteinerPoints[s];
    // Comparing bits tells 0 from -0 and lets identical NaNs agree, which != on floats would not.
    if (std::bit_cast<std::uint32_t>(a.x) != std::bit_cast<std::uint32_t>(b.x) ||
        std::bit_cast<std::uint32_t>(a.y) != std::bit_cast<std::uint32_t>(b.y)) {
      out << "Steiner point " << s << ": (" << Hex(a.x) << ", " << Hex(a.y) << ") instead of ("
          << Hex(b.x) << ", " << Hex(b.y) << ")";
      return out.str();
    }
  }
  for (int i = 0; i < got.m_nPoints + got.m_nSteinerPoints; ++i) {
    // Each node owns four consecutive slots, so node 3 starts at index 12. The texts keep slot
    // order: the same neighbours in another order count as a difference.
    const std::string a = Slots(&got.m_pSteinerAdj[4 * i]);
    const std::string b = Slots(&want.m_pSteinerAdj[4 * i]);
    if (a != b || got.m_pDegree[i] != want.m_pDegree[i]) {
      out << "Steiner network node " << i << ": " << a << " degree " << int{got.m_pDegree[i]}
          << " instead of " << b << " degree " << int{want.m_pDegree[i]};
      return out.str();
    }
  }
  for (int i = 0; i < got.m_nPoints; ++i) {
    const std::string a = Slots(&got.m_pMstAdj[4 * i]);
    const std::string b = Slots(&want.m_pMstAdj[4 * i]);
    if (a != b) {
      out << "MST node " << i << ": " << a << " instead of " << b;
      return out.str();
    }
  }
  return "";
}

// What a step leaves, recorded: the lengths' bits are in hexadecimal floats.
struct CDragRow {
  int steinerPoints;
  int iterations;
  float mstLength;
  float steinerLength;
};

struct CDragCase {
  int count;
  std::uint32_t seed;
  // After the first solve and after each of three movements of point 0.
  std::vector<CDragRow> rows;
};

// A drag re-solves the MST and re-runs Steiner A1 at every movement. Two documents dragged in
// turn give, step by step, the results of the straightforward computation: a document of its
// own that solves the same points with the table method alone.
TEST(SteinerA1, DragStepsInTwoDocumentsMatchTheStraightforwardComputation) {
  const std::vector<CDragCase> cases = {
      {300,
       7u,
       {{113, 13, 0x1.6ff61p+3f, 0x1.67d374p+3f},
        {113, 13, 0x1.700308p+3f, 0x1.67d004p+3f},
        {113, 13, 0x1.6ff92cp+3f, 0x1.67cedp+3f},
        {113, 13, 0x1.6fed28p+3f, 0x1.67cc98p+3f}}},
      {1000,
       11u,
       {{421, 20, 0x1.4d5dcap+4f, 0x1.43fcc8p+4f},
        {422, 15, 0x1.4d62cep+4f, 0x1.43f7b4p+4f},
        {420, 8, 0x1.4d6d04p+4f, 0x1.440574p+4f},
        {420, 8, 0x1.4d620ep+4f, 0x1.43ffe4p+4f}}},
  };
  CFakeServices fakes;
  std::vector<CQuelvoDoc> docs(cases.size());
  for (size_t c = 0; c < cases.size(); ++c) {
    LoadPoints(docs[c], Field(cases[c].count, cases[c].seed));
    // The limit shapes the result: the first solve of the 1000 points records 20 iterations, all
    // it may use. The fresh document below needs the same value.
    docs[c].m_nMaxIterations = 20;
    docs[c].OnSolveMst();
    docs[c].RunSteinerA1();
  }
  for (int step = 0; step < 4; ++step) {
    // Alternating the documents within each step means that state shared between them would
    // disturb the next solve.
    for (size_t c = 0; c < cases.size(); ++c) {
      SCOPED_TRACE(testing::Message() << "case " << c << " step " << step);
      CQuelvoDoc& doc = docs[c];
      if (step > 0) doc.MovePoint(0, step % 2 ? 0.003f : -0.001f, 0.002f);
      CQuelvoDoc straight;
      // Copies the current coordinates after the move, so both solve bit-identical input in the
      // same point order.
      LoadPoints(straight,
                 std::vector<FPOINT>(doc.m_pPoints.get(), doc.m_pPoints.get() + doc.m_nPoints));
      straight.m_nMaxIterations = 20;
      straight.m_spanningOptions.forceFull = true;
      straight.OnSolveMst();
      straight.RunSteinerA1();
      EXPECT_EQ(FirstDifference(doc, straight), "");
      const CDragRow& row = cases[c].rows[step];
      EXPECT_EQ(doc.m_nSteinerPoints, row.steinerPoints);
      EXPECT_EQ(doc.m_nIterations, row.iterations);
      // Comparing the texts makes a failure print the exact value and its bits.
      EXPECT_EQ(Hex(doc.m_fMstLength), Hex(row.mstLength));
      EXPECT_EQ(Hex(doc.m_fSteinerLength), Hex(row.steinerLength));
    }
  }
}

}  // namespace
