#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "app/framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"
#include "steiner_fixtures.h"

namespace {

// FNV-1a over every bit of the Steiner network, the iteration count and the MST.
class CFingerprint {
 public:
  void Add(std::uint64_t value, int bytes) {
    for (int b = 0; b < bytes; ++b) {
      m_hash = (m_hash ^ ((value >> (8 * b)) & 0xFF)) * 0x100000001B3ull;
    }
  }
  std::uint64_t Value() const { return m_hash; }

 private:
  std::uint64_t m_hash = 0xCBF29CE484222325ull;
};

std::uint64_t Fingerprint(const CQuelvoDoc& doc) {
  CFingerprint f;
  const int nodes = doc.m_nPoints + doc.m_nSteinerPoints;
  f.Add(static_cast<std::uint32_t>(doc.m_nSteinerPoints), 4);
  f.Add(static_cast<std::uint32_t>(doc.m_nIterations), 4);
  f.Add(std::bit_cast<std::uint32_t>(doc.m_fSteinerLength), 4);
  f.Add(std::bit_cast<std::uint32_t>(doc.m_fMstLength), 4);
  for (int k = 0; k < doc.m_nSteinerPoints; ++k) {
    f.Add(std::bit_cast<std::uint32_t>(doc.m_pSteinerPoints[k].x), 4);
    f.Add(std::bit_cast<std::uint32_t>(doc.m_pSteinerPoints[k].y), 4);
  }
  for (int s = 0; s < 4 * nodes; ++s) f.Add(static_cast<std::uint16_t>(doc.m_pSteinerAdj[s]), 2);
  for (int i = 0; i < nodes; ++i) f.Add(static_cast<std::uint8_t>(doc.m_pDegree[i]), 1);
  for (int s = 0; s < 4 * doc.m_nPoints; ++s)
    f.Add(static_cast<std::uint16_t>(doc.m_pMstAdj[s]), 2);
  return f.Value();
}

std::vector<FPOINT> Field(int count, std::uint32_t seed) {
  std::uint32_t state = seed;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  std::vector<FPOINT> points(count);
  for (FPOINT& p : points) {
    p.x = next();
    p.y = next();
  }
  return points;
}

struct CDragCase {
  int count;
  std::uint32_t seed;
  // After the first solve and after each of three movements of point 0.
  std::vector<std::uint64_t> fingerprints;
};

// A drag re-solves the MST and re-runs Steiner A1 at every movement. Two documents dragged in
// turn give, step by step, the results recorded from the straightforward computation.
TEST(SteinerA1, DragStepsInTwoDocumentsMatchRecordedResults) {
  const std::vector<CDragCase> cases = {
      {300,
       7u,
       {0xb39d89a41ffc4d5eull, 0x7372cd488192da04ull, 0x0aaeb9b5586c4915ull,
        0xbf7d7300cf6570c3ull}},
      {1000,
       11u,
       {0xd373ea4ee18312adull, 0x594d39e4d924eb95ull, 0x859a96445fd11b5bull,
        0x4e908808d721e5e9ull}},
  };
  CFakeServices fakes;
  std::vector<CQuelvoDoc> docs(cases.size());
  for (size_t c = 0; c < cases.size(); ++c) {
    LoadPoints(docs[c], Field(cases[c].count, cases[c].seed));
    docs[c].m_nMaxIterations = 20;
    docs[c].OnSolveMst();
    docs[c].RunSteinerA1();
  }
  for (int step = 0; step < 4; ++step) {
    for (size_t c = 0; c < cases.size(); ++c) {
      SCOPED_TRACE(testing::Message() << "case " << c << " step " << step);
      if (step > 0) docs[c].MovePoint(0, step % 2 ? 0.003f : -0.001f, 0.002f);
      EXPECT_EQ(Fingerprint(docs[c]), cases[c].fingerprints[step]);
    }
  }
}

}  // namespace
