#include "model/EdgeTable.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "framework/Memory.h"
#include "model/QuelvoDoc.h"
#include "spanning/EdgeTable.h"
#include "spanning/Kruskal.h"
#include "spanning/PrunedSort.h"
#include "spanning/Slots.h"

void ReplaceEdgeTable(CQuelvoDoc& doc, int nodes) {
  const int entries = EdgeCount(nodes);
  fw::ReserveMemory(kEdgeEntryBytes * static_cast<std::uint64_t>(entries));
  doc.m_pEdgeLength = std::make_unique_for_overwrite<float[]>(entries);
  doc.m_pEdgeKey = std::make_unique_for_overwrite<std::uint32_t[]>(entries);
}

void AllocateEdgeTable(CQuelvoDoc& doc, int nodes) {
  if (doc.m_pEdgeLength && doc.m_pEdgeKey) return;
  ReplaceEdgeTable(doc, nodes);
}

void CQuelvoDoc::BuildMstEdges() {
  ReplaceEdgeTable(*this, m_nPoints);
  const FPOINT* points = m_pPoints.get();
  FillEdgeTable(
      m_nPoints, [points](int i) -> const FPOINT& { return points[i]; }, m_pEdgeLength.get(),
      m_pEdgeKey.get());
}

// The tie order among equal lengths is part of the result: the quicksort leaves ranges of
// five or fewer entries alone and one insertion pass over the whole table finishes them.
void CQuelvoDoc::SortEdges(int count) {
  QuickSortEdges(0, count - 1);
  InsertionSortEdges(0, count - 1);
}

void CQuelvoDoc::QuickSortEdges(int lo, int hi) {
  int prefixEnd = hi + 1;
  QuickSortEdgeRange(m_pEdgeLength.get(), m_pEdgeKey.get(), lo, hi,
                     std::numeric_limits<float>::infinity(), prefixEnd);
}

void CQuelvoDoc::InsertionSortEdges(int lo, int hi) {
  InsertionSortEdgeRange(m_pEdgeLength.get(), m_pEdgeKey.get(), lo, hi);
}

void CQuelvoDoc::SwapEdges(int a, int b) {
  std::swap(m_pEdgeLength[a], m_pEdgeLength[b]);
  std::swap(m_pEdgeKey[a], m_pEdgeKey[b]);
}

// Accepts the edge i-j unless both already lie in one component. On a merge, j's whole
// component takes i's label; labels that lose their nodes are never handed out again.
int CQuelvoDoc::JoinComponents(int i, int j, int count) {
  const std::int16_t a = m_pLabel[i];
  const std::int16_t b = m_pLabel[j];
  if (a == 0 && b == 0) {
    m_pLabel[j] = m_nNextLabel;
    m_pLabel[i] = m_nNextLabel;
    ++m_nNextLabel;
    return 1;
  }
  if (a == 0) {
    m_pLabel[i] = b;
    return 1;
  }
  if (b == 0) {
    m_pLabel[j] = a;
    return 1;
  }
  if (a == b) return 0;
  for (int s = 0; s < count; ++s) {
    if (m_pLabel[s] == b) m_pLabel[s] = a;
  }
  return 1;
}

namespace {

// The document's component labels as the components of a Kruskal pass.
struct CDocumentLabels {
  CQuelvoDoc& doc;
  int count;
  bool Join(int i, int j) { return doc.JoinComponents(i, j, count) == 1; }
};

}  // namespace

// Kruskal pass over the sorted table of `nodes` nodes, with the labels fresh, `adjacency`
// starting with every slot empty and `degree` at zero. Returns the accepted lengths' total.
float CQuelvoDoc::KruskalPass(int nodes, std::int16_t* adjacency, std::int8_t* degree) {
  CDocumentLabels labels{*this, nodes};
  CKruskalTally tally;
  KruskalOverTable(m_pEdgeLength.get(), m_pEdgeKey.get(), EdgeCount(nodes), nodes, labels,
                   {adjacency, degree}, tally);
  return tally.total;
}
