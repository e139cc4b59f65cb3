#pragma once

#include <array>
#include <vector>

// A forest of unrooted trees under links and cuts, answering "which node on the path from u to
// v holds the largest value" in amortised logarithmic time (Sleator and Tarjan's dynamic trees
// over splay trees). Edges with weights are nodes of their own between their two ends.
class CLinkCutTree {
 public:
  explicit CLinkCutTree(int nodes);
  int Nodes() const { return static_cast<int>(m_parent.size()); }
  // Sets the value of a node that is not linked to any other yet.
  void SetValue(int v, double value) { m_value[v] = m_bestValue[v] = value; }
  double Value(int v) const { return m_value[v]; }
  // Joins the trees of u and v by an edge u-v; they must be in different trees.
  void Link(int u, int v);
  // Removes the edge u-v, which must exist.
  void Cut(int u, int v);
  // The node of largest value on the path from u to v, which must be in one tree.
  int PathMax(int u, int v);

 private:
  bool IsSplayRoot(int v) const;
  void Update(int v);
  void PushDown(int v);
  void Rotate(int v);
  void Splay(int v);
  void Access(int v);
  void MakeRoot(int v);

  std::vector<std::array<int, 2>> m_child;
  std::vector<int> m_parent;
  std::vector<char> m_reversed;
  std::vector<double> m_value;
  std::vector<int> m_best;          // the node of largest value in v's splay subtree
  std::vector<double> m_bestValue;  // and its value
  std::vector<int> m_stack;
};
