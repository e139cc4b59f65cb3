#include "steiner/fst/LinkCutTree.h"

#include <utility>

CLinkCutTree::CLinkCutTree(int nodes)
    : m_child(nodes, {-1, -1}),
      m_parent(nodes, -1),
      m_reversed(nodes, 0),
      m_value(nodes, 0.0),
      m_best(nodes),
      m_bestValue(nodes, 0.0) {
  for (int v = 0; v < nodes; ++v) m_best[v] = v;
}

bool CLinkCutTree::IsSplayRoot(int v) const {
  const int p = m_parent[v];
  return p < 0 || (m_child[p][0] != v && m_child[p][1] != v);
}

void CLinkCutTree::Update(int v) {
  int best = v;
  double value = m_value[v];
  for (int c : m_child[v])
    if (c >= 0 && m_bestValue[c] > value) {
      best = m_best[c];
      value = m_bestValue[c];
    }
  m_best[v] = best;
  m_bestValue[v] = value;
}

void CLinkCutTree::PushDown(int v) {
  if (!m_reversed[v]) return;
  std::swap(m_child[v][0], m_child[v][1]);
  for (int c : m_child[v])
    if (c >= 0) m_reversed[c] ^= 1;
  m_reversed[v] = 0;
}

void CLinkCutTree::Rotate(int v) {
  const int p = m_parent[v];
  const int g = m_parent[p];
  const int side = m_child[p][1] == v ? 1 : 0;
  if (!IsSplayRoot(p)) m_child[g][m_child[g][1] == p ? 1 : 0] = v;
  m_parent[v] = g;
  const int moved = m_child[v][1 - side];
  m_child[p][side] = moved;
  if (moved >= 0) m_parent[moved] = p;
  m_child[v][1 - side] = p;
  m_parent[p] = v;
  Update(p);
  Update(v);
}

void CLinkCutTree::Splay(int v) {
  // Pending reversals are pushed down from the top of v's splay tree before it turns.
  m_stack.clear();
  for (int u = v;; u = m_parent[u]) {
    m_stack.push_back(u);
    if (IsSplayRoot(u)) break;
  }
  for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) PushDown(*it);
  while (!IsSplayRoot(v)) {
    const int p = m_parent[v];
    if (!IsSplayRoot(p)) {
      const int g = m_parent[p];
      const bool sameSide = (m_child[g][1] == p) == (m_child[p][1] == v);
      Rotate(sameSide ? p : v);
    }
    Rotate(v);
  }
}

void CLinkCutTree::Access(int v) {
  for (int below = -1, u = v; u >= 0; below = u, u = m_parent[u]) {
    Splay(u);
    m_child[u][1] = below;
    Update(u);
  }
  Splay(v);
}

void CLinkCutTree::MakeRoot(int v) {
  Access(v);
  m_reversed[v] ^= 1;
}

void CLinkCutTree::Link(int u, int v) {
  MakeRoot(u);
  m_parent[u] = v;
}

void CLinkCutTree::Cut(int u, int v) {
  MakeRoot(u);
  Access(v);
  // u is now v's only left descendant on the path, with nothing between them.
  m_child[v][0] = -1;
  m_parent[u] = -1;
  Update(v);
}

int CLinkCutTree::PathMax(int u, int v) {
  MakeRoot(u);
  Access(v);
  return m_best[v];
}
