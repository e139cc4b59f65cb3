#include "model/RandomSteiner.h"

#include <memory>
#include <new>

#include "framework/Progress.h"
#include "framework/Services.h"
#include "model/Dialogs.h"
#include "model/EdgeTable.h"
#include "model/FastMst.h"
#include "model/QuelvoDoc.h"
#include "spanning/EdgeTable.h"
#include "spanning/FastMst.h"
#include "spanning/Slots.h"

namespace {

// Releases and reallocates the working tables of one Kruskal pass over `nodes` nodes.
void AllocatePassTables(CQuelvoDoc& doc, int nodes) {
  doc.FreeSteinerAdjacency();
  doc.FreeDegrees();
  doc.FreeLabels();
  doc.FreeEdgeLengths();
  doc.FreeEdgeKeys();
  doc.m_pSteinerAdj =
      std::make_unique_for_overwrite<std::int16_t[]>(4 * static_cast<size_t>(nodes));
  doc.m_pDegree = std::make_unique_for_overwrite<std::int8_t[]>(nodes);
  doc.m_pLabel = std::make_unique_for_overwrite<std::int16_t[]>(nodes);
  // The edge table comes with the first pass that needs it; a certified fast pass does not.
}

// The network over the original points and the current candidates: the table of all pairs,
// its order, then the Kruskal pass. Kept as one step so a faster equivalent can stand in for it.
void SolveCombinedNetwork(CQuelvoDoc& doc) {
  if (SolveSteinerPassFast(doc, doc.m_spanningOptions)) return;
  const int nodes = doc.m_nPoints + doc.m_nSteinerPoints;
  const int edges = EdgeCount(nodes);
  AllocateEdgeTable(doc, nodes);
  doc.BuildCombinedEdges();
  doc.SortEdges(edges);
  doc.BuildSteinerAdjacency();
}

// Everything the search builds; what a failed search must not leave behind.
void ReleaseSearch(CQuelvoDoc& doc) {
  doc.FreeSteinerPoints();
  doc.FreeSteinerAdjacency();
  doc.FreeDegrees();
  doc.FreeLabels();
  doc.FreeEdgeLengths();
  doc.FreeEdgeKeys();
}

}  // namespace

void CQuelvoDoc::OnSolveRandomSteiner() {
  CRandomSteinerDlg dlg;
  dlg.m_nIterationCount = m_nIterations;
  dlg.m_nCandidateCount = m_nSteinerPoints;
  if (dlg.DoModal() != IDOK) return;
  // Node indices are 16-bit: refuse before anything changes.
  if (m_nPoints + dlg.m_nCandidateCount > kMaxNodes) {
    fw::AfxMessageBox(kMsgTooManyNodesForRandomSteiner, fw::kCaptionError);
    return;
  }
  m_nIterations = dlg.m_nIterationCount;
  const int iterations = m_nIterations;
  const std::uint32_t start = fw::timeGetTime();
  FreeSteinerPoints();
  m_nSteinerPoints = dlg.m_nCandidateCount;
  try {
    fw::SeedRandomFromClock();
    m_pSteinerPoints = std::make_unique_for_overwrite<FPOINT[]>(m_nSteinerPoints);
    m_nKept = 0;
    AllocatePassTables(*this, m_nPoints + m_nSteinerPoints);
    for (int it = 0; it < iterations; ++it) {
      fw::Checkpoint(it, iterations, "iteraciones");
      ScatterCandidates();
      SolveCombinedNetwork(*this);
      KeepDegree3Candidates();
      if (m_nKept == m_nSteinerPoints) break;
    }
    // The final pass keeps every kept candidate, whatever its degree turns out to be.
    m_nSteinerPoints = m_nKept;
    AllocatePassTables(*this, m_nPoints + m_nSteinerPoints);
    SolveCombinedNetwork(*this);
  } catch (const std::bad_alloc&) {
    ReleaseSearch(*this);
    fw::ReportOutOfMemory();
    UpdateAllViews(nullptr);
    return;
  }
  m_dwCalcTime = fw::timeGetTime() - start;
  FreeDegrees();
  FreeLabels();
  FreeEdgeLengths();
  FreeEdgeKeys();
  UpdateAllViews(nullptr);
}

void CQuelvoDoc::ScatterCandidates() {
  for (int m = m_nKept; m < m_nSteinerPoints; ++m) {
    const int rx = fw::Random();
    m_pSteinerPoints[m].x =
        static_cast<float>(static_cast<double>(rx) * m_fWidth * kCandidateScale);
    const int ry = fw::Random();
    m_pSteinerPoints[m].y =
        static_cast<float>(static_cast<double>(ry) * m_fHeight * kCandidateScale);
  }
}

void CQuelvoDoc::BuildCombinedEdges() {
  FillEdgeTable(
      m_nPoints + m_nSteinerPoints,
      [this](int node) -> const FPOINT& { return NodePosition(node); }, m_pEdgeLength.get(),
      m_pEdgeKey.get());
}

void CQuelvoDoc::BuildSteinerAdjacency() {
  const int nodes = m_nPoints + m_nSteinerPoints;
  m_nNextLabel = 1;
  for (int s = 0; s < 4 * nodes; ++s) m_pSteinerAdj[s] = kNoNode;
  for (int i = 0; i < nodes; ++i) {
    m_pLabel[i] = 0;
    m_pDegree[i] = 0;
  }
  m_fSteinerLength = KruskalPass(nodes, m_pSteinerAdj.get(), m_pDegree.get());
}

// Moves the candidates with exactly three edges to the front, in order; the slots behind
// m_nKept keep stale positions until the next scatter.
void CQuelvoDoc::KeepDegree3Candidates() {
  m_nKept = 0;
  for (int m = 0; m < m_nSteinerPoints; ++m) {
    if (m_pDegree[m_nPoints + m] == 3) m_pSteinerPoints[m_nKept++] = m_pSteinerPoints[m];
  }
}
