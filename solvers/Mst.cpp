#include "solvers/Mst.h"

#include <cmath>
#include <memory>
#include <new>

#include "app/framework/Services.h"
#include "model/QuelvoDoc.h"
#include "solvers/EdgeTable.h"
#include "solvers/FastMst.h"

int CountUsedSlots(const std::int16_t* slots) {
  for (int s = 0; s < kMaxSlots; ++s) {
    if (slots[s] == kNoNode) return s;
  }
  return kMaxSlots;
}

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
    if (!SolveMstFast(*this)) {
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

// Kruskal pass over the sorted table. A point's neighbours fill its slots in the order their
// edges are accepted. An edge whose end already holds four neighbours is skipped before it is
// offered to the labels, so the labels never record a join that has no edge.
void CQuelvoDoc::BuildMstAdjacency() {
  const int n = m_nPoints;
  const int count = EdgeCount(n);
  auto adjacency = std::make_unique<std::int16_t[]>(4 * static_cast<size_t>(n));
  auto slotCount = std::make_unique<std::int8_t[]>(n);
  m_pLabel = std::make_unique<std::int16_t[]>(n);
  m_nNextLabel = 1;
  for (int s = 0; s < 4 * n; ++s) adjacency[s] = kNoNode;
  m_fMstLength = 0.0f;

  for (int k = 0; k < count; ++k) {
    const int i = KeyFirst(m_pEdgeKey[k]);
    const int j = KeySecond(m_pEdgeKey[k]);
    if (slotCount[i] >= kMaxSlots || slotCount[j] >= kMaxSlots) continue;
    if (JoinComponents(i, j, n) == 1) {
      adjacency[4 * i + slotCount[i]] = static_cast<std::int16_t>(j);
      adjacency[4 * j + slotCount[j]] = static_cast<std::int16_t>(i);
      ++slotCount[i];
      ++slotCount[j];
      m_fMstLength = static_cast<float>(static_cast<double>(m_fMstLength) +
                                        std::sqrt(static_cast<double>(m_pEdgeLength[k])));
    }
  }
  m_pMstAdj = std::move(adjacency);
}

void CQuelvoDoc::CountDegrees() {
  for (int& c : m_nDegreeCount) c = 0;
  for (int i = 0; i < m_nPoints; ++i) ++m_nDegreeCount[CountUsedSlots(&m_pMstAdj[4 * i])];
}
