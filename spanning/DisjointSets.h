#pragma once

#include <numeric>
#include <vector>

// Union-find with path halving, for the Kruskal passes over candidates and for the pair check's
// replay of the tree. The caller says which root names a union (Link), because the replay keeps
// per-root data that must stay with the first component; Join is the plain Kruskal use.
class CDisjointSets {
 public:
  explicit CDisjointSets(int count) : m_parent(count) {
    std::iota(m_parent.begin(), m_parent.end(), 0);
  }
  int Find(int i) {
    while (m_parent[i] != i) {
      m_parent[i] = m_parent[m_parent[i]];
      i = m_parent[i];
    }
    return i;
  }
  // Hangs the set whose root is `other` under the root `root`.
  void Link(int root, int other) { m_parent[other] = root; }
  // Joins the sets of i and j under i's root; false when they are one set already.
  bool Join(int i, int j) {
    i = Find(i);
    j = Find(j);
    if (i == j) return false;
    Link(i, j);
    return true;
  }

 private:
  std::vector<int> m_parent;
};
