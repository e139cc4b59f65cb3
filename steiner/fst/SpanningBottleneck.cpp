#include "steiner/fst/SpanningBottleneck.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace {

int Find(std::vector<int>& parent, int v) {
  while (parent[v] != v) v = parent[v] = parent[parent[v]];
  return v;
}

}  // namespace

CSpanningBottleneck::CSpanningBottleneck(int nodes, const std::vector<std::pair<int, int>>& edges,
                                         const std::vector<double>& lengths)
    : m_place(nodes) {
  std::vector<int> part(nodes), head(nodes), tail(nodes), next(nodes, -1);
  std::vector<double> gapAfter(nodes, 0.0);
  std::iota(part.begin(), part.end(), 0);
  std::iota(head.begin(), head.end(), 0);
  std::iota(tail.begin(), tail.end(), 0);
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const int a = Find(part, edges[e].first), b = Find(part, edges[e].second);
    next[tail[a]] = head[b];
    gapAfter[tail[a]] = lengths[e];
    part[a] = b;
    head[b] = head[a];
  }
  std::vector<double> gaps;
  for (int v = nodes > 0 ? head[Find(part, 0)] : -1; v >= 0; v = next[v]) {
    m_place[v] = static_cast<int>(gaps.size());
    gaps.push_back(gapAfter[v]);
  }
  m_width = gaps.size();
  m_table = std::move(gaps);
  for (std::size_t span = 1; 2 * span <= m_width; span *= 2) {
    const std::size_t level = m_table.size() - m_width;
    for (std::size_t i = 0; i < m_width; ++i)
      m_table.push_back(i + span < m_width ? std::max(m_table[level + i], m_table[level + i + span])
                                           : m_table[level + i]);
  }
}
