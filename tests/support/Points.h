#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "model/QuelvoDoc.h"

// Gives the document exactly these points, as a fixture: no result is cleared and no view is
// told, so a test can set up any state around them.
inline void LoadPoints(CQuelvoDoc& doc, const std::vector<FPOINT>& points) {
  doc.m_nPoints = static_cast<int>(points.size());
  doc.m_pPoints = std::make_unique<FPOINT[]>(points.size());
  std::copy(points.begin(), points.end(), doc.m_pPoints.get());
}
