#include "model/Contour.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "framework/Progress.h"
#include "framework/Services.h"
#include "geometry/ConvexHull.h"
#include "model/QuelvoDoc.h"

namespace {

// Gift wrapping from the highest point, heading east, turning clockwise by the smallest angle
// that reaches another point. Returns false when the walk goes astray: it reaches a point from
// which no point qualifies (the selection then falls back to point 0, and from there the walk can
// circle or pass through points inside the contour), or it has not come back to its start once
// the n + 1 entries are used up. A set with a single place, where nothing qualifies from the
// start, has its one corner as its list either way.
bool WalkContour(CQuelvoDoc& doc, float* angles) {
  const int n = doc.m_nPoints;
  doc.m_nContour = 0;
  doc.m_pContour[0] = static_cast<std::int16_t>(doc.FindTopPoint());
  float previous = 0.0f;
  for (;;) {
    fw::Checkpoint(doc.m_nContour, 0, "puntos del contorno");
    const int v = doc.m_pContour[doc.m_nContour];
    doc.ComputeTurnAngles(v, angles, previous);
    const int next = doc.SelectContourPoint(v, angles);
    if (next == v || !(angles[next] < 0.0f)) return false;
    previous = static_cast<float>(doc.DirectionAngle(v, next));
    if (doc.m_nContour == n) return false;
    ++doc.m_nContour;
    doc.m_pContour[doc.m_nContour] = static_cast<std::int16_t>(next);
    if (next == doc.m_pContour[0]) return true;
  }
}

void StoreCorners(CQuelvoDoc& doc, const std::vector<int>& corners) {
  const int h = static_cast<int>(corners.size());
  for (int c = 0; c < h; ++c) doc.m_pContour[c] = static_cast<std::int16_t>(corners[c]);
  doc.m_pContour[h] = static_cast<std::int16_t>(corners[0]);
  doc.m_nContour = h;
}

}  // namespace

// The walk is kept exactly for sets with a single highest place and no point in the middle of
// a hull edge. Ties of height or of direction can lead the walk to a point from which nothing
// qualifies and send it circling, so such sets take the hull's corners instead, as does a walk
// that comes to such a point all the same (points nearly on one line, whose turn angles round
// alike) or that would not fit its n + 1 entries.
void CQuelvoDoc::OnSolveContour() {
  if (!m_pPoints || m_nPoints == 0) return;
  const int n = m_nPoints;
  FreeContour();
  try {
    m_pContour = std::make_unique<std::int16_t[]>(n + 1);
    auto angles = std::make_unique_for_overwrite<float[]>(n);
    const std::vector<int> corners = HullCorners(m_pPoints.get(), n);
    if (!HullHasNoTies(m_pPoints.get(), n, corners) || !WalkContour(*this, angles.get())) {
      StoreCorners(*this, corners);
    }
  } catch (const std::bad_alloc&) {
    FreeContour();
    fw::ReportOutOfMemory();
    UpdateAllViews(nullptr);
    return;
  }
  UpdateAllViews(nullptr);
}

// The highest point; of several at the same greatest height the lowest index.
int CQuelvoDoc::FindTopPoint() {
  int best = 0;
  for (int i = 0; i < m_nPoints; ++i) {
    if (m_pPoints[i].y > m_pPoints[best].y) best = i;
  }
  return best;
}

// atan2 of the step, reduced into (-2*pi, 0]; two points at one place give 0.
double CQuelvoDoc::DirectionAngle(int from, int to) {
  const FPOINT& a = m_pPoints[from];
  const FPOINT& b = m_pPoints[to];
  double angle = std::atan2(static_cast<double>(b.y) - a.y, static_cast<double>(b.x) - a.x);
  if (angle > 0.0) angle -= kTwoPiF;
  return angle;
}

void CQuelvoDoc::ComputeTurnAngles(int v, float* angles, float previous) {
  for (int i = 0; i < m_nPoints; ++i) {
    const float direction = static_cast<float>(DirectionAngle(v, i));
    angles[i] = static_cast<float>(static_cast<double>(direction) - previous);
  }
}

// The smallest clockwise turn: the largest turn angle below 0, the lowest index among equal
// ones; a point straight ahead is never taken, and with none qualifying the result is point 0.
int CQuelvoDoc::SelectContourPoint(int v, const float* angles) {
  float best = kNoTurn;
  int result = 0;
  for (int i = 0; i < m_nPoints; ++i) {
    if (angles[i] > best && angles[i] < 0.0f && i != v) {
      best = angles[i];
      result = i;
    }
  }
  return result;
}
