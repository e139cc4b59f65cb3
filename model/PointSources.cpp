#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/Services.h"
#include "model/Dialogs.h"
#include "model/QuelvoDoc.h"

namespace {
// The 32-bit float nearest 1/32767: a draw of 32767 gives the full width once rounded.
constexpr float kDrawScale = 32769.0f / 1073741824.0f;
}  // namespace

void CQuelvoDoc::OnGeneratePoints() {
  CGeneratePointsDlg dlg;
  dlg.m_nPointCount = m_nPoints;
  dlg.m_fFieldWidth = m_fWidth;
  dlg.m_fFieldHeight = m_fHeight;
  if (dlg.DoModal() != IDOK) return;
  ReleasePointSet();
  SetModifiedFlag();
  m_fWidth = dlg.m_fFieldWidth;
  m_fHeight = dlg.m_fFieldHeight;
  try {
    GeneratePoints(dlg.m_nPointCount);
  } catch (const std::bad_alloc&) {
    fw::ReportOutOfMemory();
  }
  UpdateAllViews(nullptr);
}

// Each point takes two draws, x first; the product is formed left to right in double
// precision and rounded once when stored.
void CQuelvoDoc::GeneratePoints(int count) {
  fw::SeedRandomFromClock();
  auto points = std::make_unique<FPOINT[]>(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int rx = fw::Random();
    points[i].x = static_cast<float>(static_cast<double>(rx) * m_fWidth * kDrawScale);
    const int ry = fw::Random();
    points[i].y = static_cast<float>(static_cast<double>(ry) * m_fHeight * kDrawScale);
  }
  m_pPoints = std::move(points);
  m_nPoints = count;
}

void CQuelvoDoc::OnClearPoints() {
  if (m_nPoints > 0) SetModifiedFlag();
  ReleasePointSet();
  UpdateAllViews(nullptr);
}

void CQuelvoDoc::AddPoint(float x, float y) {
  if (m_nPoints >= kMaxNodes) {
    fw::AfxMessageBox(kMsgTooManyPointsToAdd, fw::kCaptionError);
    return;
  }
  if (!m_pPoints) {
    m_pPoints = std::make_unique<FPOINT[]>(1);
    m_pPoints[0] = {x, y};
    m_nPoints = 1;
    SetModifiedFlag();
    FreeOptimalTree();
    // A random search over no points left a network of candidates alone; the new point takes
    // its node 0, so it no longer fits the numbering.
    FreeSteinerPoints();
    FreeSteinerAdjacency();
    FreeDegrees();
    UpdateAllViews(nullptr);
    return;
  }
  std::unique_ptr<FPOINT[]> points;
  try {
    points = std::make_unique<FPOINT[]>(static_cast<size_t>(m_nPoints) + 1);
  } catch (const std::bad_alloc&) {
    fw::ReportOutOfMemory();
    return;
  }
  std::copy_n(m_pPoints.get(), m_nPoints, points.get());
  points[m_nPoints] = {x, y};
  // The new point takes the index where the optimum's Steiner points began: the tree that stays
  // drawn until the new one is solved names them one further on.
  if (m_pOptimalTree) {
    for (auto& [a, b] : m_pOptimalTree->edges) {
      if (a >= m_nPoints) ++a;
      if (b >= m_nPoints) ++b;
    }
  }
  m_pPoints = std::move(points);
  ++m_nPoints;
  SetModifiedFlag();
  OptimumFollowsEdit();
  if (m_pMstAdj) OnSolveMst();
  if (m_pSteinerAdj) {
    // The new point takes the index where the Steiner nodes began, so the old network no
    // longer fits the numbering: it goes whether or not Steiner A1 can build a new one.
    FreeSteinerPoints();
    FreeSteinerAdjacency();
    FreeDegrees();
    RunSteinerA1();
  }
  if (m_pFstNetwork) OnSolveFstNetwork();
  UpdateAllViews(nullptr);
}

void CQuelvoDoc::BeginPointDrag() {
  m_bSteinerRefusedInDrag = false;
}

void CQuelvoDoc::MovePoint(int index, float dx, float dy) {
  const FPOINT before = m_pPoints[index];
  m_pPoints[index].x = m_pPoints[index].x + dx;
  m_pPoints[index].y = m_pPoints[index].y + dy;
  SetModifiedFlag();
  // Started first: it solves in the background while the networks below are re-solved here. A
  // step that leaves the point's bits as they were (a movement within the pixel, a shift the
  // float absorbs) gives the solver the same input, so the optimum, or its solve under way,
  // still holds for it.
  if (std::memcmp(&before, &m_pPoints[index], sizeof before) != 0) OptimumFollowsEdit();
  if (m_pMstAdj) OnSolveMst();
  // A run of Steiner A1 that refused (it then does not notify the views) refuses again at every
  // later movement of the same drag: it is not tried again until the next press.
  if (m_pSteinerAdj && !m_bSteinerRefusedInDrag) {
    const long updates = UpdateCount();
    RunSteinerA1();
    if (UpdateCount() == updates && m_pSteinerAdj) m_bSteinerRefusedInDrag = true;
  }
  if (m_pFstNetwork) OnSolveFstNetwork();
}
