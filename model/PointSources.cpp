#include <algorithm>
#include <memory>

#include "app/framework/Services.h"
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
  m_fWidth = dlg.m_fFieldWidth;
  m_fHeight = dlg.m_fFieldHeight;
  GeneratePoints(dlg.m_nPointCount);
  UpdateAllViews(nullptr);
}

void CQuelvoDoc::GeneratePoints(int count) {
  m_nPoints = count;
  fw::SeedRandomFromClock();
  m_pPoints = std::make_unique<FPOINT[]>(count);
  for (int i = 0; i < count; ++i) {
    const int rx = fw::Random();
    m_pPoints[i].x = static_cast<float>(static_cast<double>(rx) * m_fWidth * kDrawScale);
    const int ry = fw::Random();
    m_pPoints[i].y = static_cast<float>(static_cast<double>(ry) * m_fHeight * kDrawScale);
  }
}

void CQuelvoDoc::OnClearPoints() {
  ReleasePointSet();
  UpdateAllViews(nullptr);
}

void CQuelvoDoc::AddPoint(float x, float y) {
  if (!m_pPoints) {
    m_pPoints = std::make_unique<FPOINT[]>(1);
    m_pPoints[0] = {x, y};
    m_nPoints = 1;
    UpdateAllViews(nullptr);
    return;
  }
  auto points = std::make_unique<FPOINT[]>(m_nPoints + 1);
  std::copy_n(m_pPoints.get(), m_nPoints, points.get());
  points[m_nPoints] = {x, y};
  m_pPoints = std::move(points);
  ++m_nPoints;
  if (m_pMstAdj) OnSolveMst();
  if (m_pSteinerAdj) RunSteinerA1();
  UpdateAllViews(nullptr);
}

void CQuelvoDoc::MovePoint(int index, float dx, float dy) {
  m_pPoints[index].x = m_pPoints[index].x + dx;
  m_pPoints[index].y = m_pPoints[index].y + dy;
  if (m_pMstAdj) OnSolveMst();
  if (m_pSteinerAdj) RunSteinerA1();
}
