#include "solvers/EdgeTable.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "framework/Memory.h"
#include "model/QuelvoDoc.h"
#include "solvers/Mst.h"
#include "solvers/PrunedSort.h"

void CQuelvoDoc::BuildMstEdges() {
  const int n = m_nPoints;
  const int count = EdgeCount(n);
  fw::ReserveMemory(kEdgeEntryBytes * static_cast<std::uint64_t>(count));
  m_pEdgeLength = std::make_unique_for_overwrite<float[]>(count);
  m_pEdgeKey = std::make_unique_for_overwrite<std::uint32_t[]>(count);
  int k = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      m_pEdgeLength[k] = static_cast<float>(SquaredDistance(m_pPoints[i], m_pPoints[j]));
      m_pEdgeKey[k] = PackEdgeKey(i, j);
      ++k;
    }
  }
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

// Kruskal pass over the sorted table of `nodes` nodes, with the labels fresh. A node's
// neighbours fill its slots in the order their edges are accepted. An entry whose end already
// holds four neighbours is skipped before it is offered to the labels, so no slot outside a
// node's own four is written and the labels never record a join that has no edge. `adjacency`
// starts with every slot empty and `degree` at zero; returns the running total of the accepted
// lengths' square roots, rounded to float at every step.
float CQuelvoDoc::KruskalPass(int nodes, std::int16_t* adjacency, std::int8_t* degree) {
  const int entries = EdgeCount(nodes);
  float total = 0.0f;
  for (int e = 0; e < entries; ++e) {
    const int i = KeyFirst(m_pEdgeKey[e]);
    const int j = KeySecond(m_pEdgeKey[e]);
    if (degree[i] >= kMaxSlots || degree[j] >= kMaxSlots) continue;
    if (JoinComponents(i, j, nodes) == 1) {
      adjacency[4 * i + degree[i]] = static_cast<std::int16_t>(j);
      adjacency[4 * j + degree[j]] = static_cast<std::int16_t>(i);
      ++degree[i];
      ++degree[j];
      total = static_cast<float>(static_cast<double>(total) +
                                 std::sqrt(static_cast<double>(m_pEdgeLength[e])));
    }
  }
  return total;
}
