#include "model/Mst.h"

#include <memory>
#include <new>

#include "framework/Services.h"
#include "model/FastMst.h"
#include "model/QuelvoDoc.h"
#include "spanning/EdgeTable.h"
#include "spanning/FastMst.h"
#include "spanning/Slots.h"

void CQuelvoDoc::OnSolveMst() {
  const int n = m_nPoints;
  if (n == 0) return;
  if (n > kMaxNodes) {
    fw::AfxMessageBox(kMsgTooManyPointsForMst, fw::kCaptionError);
    // A tree can only be present here if a point was added after it was built: it no longer
    // has a slot row for every point, so it goes.
    if (m_pMstAdj) {
      ClearMst();
      UpdateAllViews(nullptr);
    }
    return;
  }
  ClearMst();
  try {
    const std::uint32_t start = fw::timeGetTime();
    // The certified fast path gives the table method's result bit for bit, or declines.
    if (!SolveMstFast(*this, m_spanningOptions)) {
      BuildMstEdges();
      SortEdges(EdgeCount(n));
      BuildMstAdjacency();
    }
    m_dwCalcTime = fw::timeGetTime() - start;
  } catch (const std::bad_alloc&) {
    // No half-built tree stays behind; the other results are untouched.
    ClearMst();
    fw::ReportOutOfMemory();
    UpdateAllViews(nullptr);
    return;
  }
  FreeEdgeLengths();
  FreeEdgeKeys();
  FreeLabels();
  CountDegrees();
  UpdateAllViews(nullptr);
}

void CQuelvoDoc::BuildMstAdjacency() {
  const int n = m_nPoints;
  auto adjacency = std::make_unique<std::int16_t[]>(4 * static_cast<size_t>(n));
  auto slotCount = std::make_unique<std::int8_t[]>(n);
  m_pLabel = std::make_unique<std::int16_t[]>(n);
  m_nNextLabel = 1;
  for (int s = 0; s < 4 * n; ++s) adjacency[s] = kNoNode;
  m_fMstLength = KruskalPass(n, adjacency.get(), slotCount.get());
  m_pMstAdj = std::move(adjacency);
}

void CQuelvoDoc::CountDegrees() {
  for (int& c : m_nDegreeCount) c = 0;
  for (int i = 0; i < m_nPoints; ++i) ++m_nDegreeCount[CountUsedSlots(&m_pMstAdj[4 * i])];
}
