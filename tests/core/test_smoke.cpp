/*
 * Adds the unit square's corners, solves the MST and expects three sides, length 3.
 */
#include <gtest/gtest.h>

#include "model/QuelvoDoc.h"

TEST(Smoke, FourCornersMst) {
  CQuelvoDoc doc;
  for (auto [x, y] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}}) doc.AddPoint(x, y);
  doc.OnSolveMst();
  ASSERT_TRUE(doc.m_pMstAdj);
  EXPECT_FLOAT_EQ(doc.m_fMstLength, 3.0f);
}
