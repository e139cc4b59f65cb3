#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "steiner/fst/LinkCutTree.h"
#include "steiner/fst/SpanningBottleneck.h"
#include "tests/support/Draws.h"

namespace {

struct WeightedEdge {
  int a;
  int b;
  double length;
};

// The longest edge on the path from a to b, by a walk over the tree.
double WalkBottleneck(int nodes, const std::vector<WeightedEdge>& edges, int a, int b) {
  std::vector<double> longest(nodes, -1.0);
  std::vector<int> stack{a};
  longest[a] = 0.0;
  while (!stack.empty()) {
    const int u = stack.back();
    stack.pop_back();
    for (const WeightedEdge& e : edges) {
      const int w = e.a == u ? e.b : e.b == u ? e.a : -1;
      if (w < 0 || longest[w] >= 0.0) continue;
      longest[w] = std::max(longest[u], e.length);
      stack.push_back(w);
    }
  }
  return longest[b];
}

// A random tree: each node after the first hangs on an earlier one.
std::vector<WeightedEdge> RandomTree(CDraws& draws, int nodes) {
  std::vector<WeightedEdge> edges;
  for (int v = 1; v < nodes; ++v) edges.push_back({draws.Int(v), v, draws.Unit() + 0.01});
  return edges;
}

TEST(SpanningBottleneck, MatchesAWalkOnRandomTrees) {
  CDraws draws(31u);
  for (int nodes : {1, 2, 3, 10, 57}) {
    std::vector<WeightedEdge> edges = RandomTree(draws, nodes);
    std::sort(edges.begin(), edges.end(),
              [](const WeightedEdge& x, const WeightedEdge& y) { return x.length < y.length; });
    std::vector<std::pair<int, int>> pairs;
    std::vector<double> lengths;
    for (const WeightedEdge& e : edges) {
      pairs.emplace_back(e.a, e.b);
      lengths.push_back(e.length);
    }
    const CSpanningBottleneck bottleneck(nodes, pairs, lengths);
    for (int a = 0; a < nodes; ++a)
      for (int b = 0; b < nodes; ++b)
        ASSERT_EQ(bottleneck.Bottleneck(a, b), WalkBottleneck(nodes, edges, a, b))
            << nodes << " nodes, " << a << " to " << b;
  }
}

// Edges are nodes of the dynamic tree between their ends; cutting one edge and joining the two
// parts by a new one keeps a spanning tree whose path maxima a walk can check.
TEST(LinkCutTree, PathMaximaFollowLinksAndCuts) {
  CDraws draws(32u);
  const int nodes = 40, rounds = 200;
  std::vector<WeightedEdge> edges = RandomTree(draws, nodes);
  CLinkCutTree tree(nodes + static_cast<int>(edges.size()) + rounds);
  for (int v = 0; v < nodes; ++v) tree.SetValue(v, -1.0);
  std::vector<int> edgeNode;
  auto join = [&](const WeightedEdge& e) {
    const int node = nodes + static_cast<int>(edgeNode.size());
    tree.SetValue(node, e.length);
    tree.Link(node, e.a);
    tree.Link(node, e.b);
    edgeNode.push_back(node);
  };
  for (const WeightedEdge& e : edges) join(e);
  std::vector<int> live(edges.size());
  std::iota(live.begin(), live.end(), 0);
  std::vector<WeightedEdge> all = edges;
  for (int round = 0; round < rounds; ++round) {
    const int a = draws.Int(nodes), b = draws.Int(nodes);
    if (a != b) {
      std::vector<WeightedEdge> current;
      for (int e : live) current.push_back(all[e]);
      const int at = tree.PathMax(a, b);
      ASSERT_EQ(tree.Value(at), WalkBottleneck(nodes, current, a, b)) << "round " << round;
      // The longest edge between a and b goes; a new one joins a and b.
      const int e = at - nodes;
      tree.Cut(at, all[e].a);
      tree.Cut(at, all[e].b);
      live.erase(std::find(live.begin(), live.end(), e));
      all.push_back({a, b, draws.Unit() + 0.01});
      live.push_back(static_cast<int>(all.size()) - 1);
      join(all.back());
    }
  }
}

}  // namespace
