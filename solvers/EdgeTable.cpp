#include "solvers/EdgeTable.h"

#include <memory>
#include <utility>

#include "app/framework/Memory.h"
#include "model/QuelvoDoc.h"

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
  const float* length = m_pEdgeLength.get();
  while (hi - lo > 4) {
    const int mid = (lo + hi) / 2;
    if (length[lo] > length[mid]) SwapEdges(lo, mid);
    if (length[lo] > length[hi]) SwapEdges(lo, hi);
    if (length[mid] > length[hi]) SwapEdges(mid, hi);
    SwapEdges(mid, hi - 1);
    const float pivot = length[hi - 1];
    // Both scans stop at a length equal to the pivot; the entry at lo and the pivot at hi - 1
    // bound them.
    int i = lo;
    int j = hi - 1;
    for (;;) {
      while (length[++i] < pivot) {
      }
      while (length[--j] > pivot) {
      }
      if (j < i) break;
      SwapEdges(i, j);
    }
    SwapEdges(i, hi - 1);
    QuickSortEdges(lo, j);
    lo = i + 1;
  }
}

void CQuelvoDoc::InsertionSortEdges(int lo, int hi) {
  float* length = m_pEdgeLength.get();
  std::uint32_t* key = m_pEdgeKey.get();
  for (int p = lo + 1; p <= hi; ++p) {
    const float v = length[p];
    const std::uint32_t k = key[p];
    int q = p;
    while (q > lo && length[q - 1] > v) {
      length[q] = length[q - 1];
      key[q] = key[q - 1];
      --q;
    }
    length[q] = v;
    key[q] = k;
  }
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
