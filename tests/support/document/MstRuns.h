#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "model/QuelvoDoc.h"
#include "spanning/SpanningOptions.h"
#include "tests/support/Points.h"
#include "tests/support/document/DocumentPoints.h"

// What "Resolver MST" leaves, to compare bit for bit: the slots, the total's bits and the degree
// counts.
struct MstResult {
  std::vector<std::int16_t> slots;
  std::uint32_t lengthBits = 0;
  std::array<int, 5> degreeCount{};
  bool operator==(const MstResult&) const = default;
};

// "Resolver MST" over `points` the way `options` say, with the services the caller installed;
// no working table may be left behind.
inline MstResult SolveMstWith(const std::vector<FPOINT>& points, const CSpanningOptions& options) {
  CQuelvoDoc doc;
  LoadPoints(doc, points);
  doc.m_spanningOptions = options;
  doc.OnSolveMst();
  MstResult r;
  r.slots.assign(doc.m_pMstAdj.get(), doc.m_pMstAdj.get() + 4 * points.size());
  r.lengthBits = std::bit_cast<std::uint32_t>(doc.m_fMstLength);
  std::copy(std::begin(doc.m_nDegreeCount), std::end(doc.m_nDegreeCount), r.degreeCount.begin());
  EXPECT_FALSE(doc.m_pEdgeLength);
  EXPECT_FALSE(doc.m_pEdgeKey);
  EXPECT_FALSE(doc.m_pLabel);
  return r;
}
