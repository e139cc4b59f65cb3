#include "steiner/exact/FstBlocks.h"

#include <algorithm>
#include <utility>

#include "spanning/DisjointSets.h"

namespace {

// The incidence graph: nodes 0..n-1 the terminals, n + f the full tree f; each incidence is an
// edge, numbered by its place in the full trees' terminal lists.
struct Incidence {
  int n;
  std::vector<int> first;  // per node, where its edges start in `edge`
  std::vector<int> edge;   // incidence numbers, grouped by node
  std::vector<int> end0;   // per incidence: its terminal
  std::vector<int> end1;   // per incidence: its tree's node

  int Other(int e, int v) const { return end0[e] == v ? end1[e] : end0[e]; }
};

Incidence BuildIncidence(int terminals, const std::vector<FullSteinerTree>& fsts) {
  Incidence g;
  g.n = terminals;
  const int nodes = terminals + static_cast<int>(fsts.size());
  std::vector<int> degree(nodes, 0);
  for (int f = 0; f < static_cast<int>(fsts.size()); ++f)
    for (int t : fsts[f].terminals) {
      g.end0.push_back(t);
      g.end1.push_back(terminals + f);
      ++degree[t];
      ++degree[terminals + f];
    }
  g.first.assign(nodes + 1, 0);
  for (int v = 0; v < nodes; ++v) g.first[v + 1] = g.first[v] + degree[v];
  g.edge.resize(2 * g.end0.size());
  std::vector<int> next(g.first.begin(), g.first.end() - 1);
  for (int e = 0; e < static_cast<int>(g.end0.size()); ++e) {
    g.edge[next[g.end0[e]]++] = e;
    g.edge[next[g.end1[e]]++] = e;
  }
  return g;
}

// Hopcroft and Tarjan's biconnected components, without recursion: the component of every edge.
std::vector<int> EdgeComponents(const Incidence& g, int& count) {
  const int nodes = static_cast<int>(g.first.size()) - 1;
  std::vector<int> order(nodes, -1), low(nodes, 0), component(g.end0.size(), -1);
  std::vector<int> edgeStack;
  struct Frame {
    int node, parentEdge, next;
  };
  std::vector<Frame> stack;
  int clock = 0;
  count = 0;
  for (int root = 0; root < nodes; ++root) {
    if (order[root] >= 0) continue;
    order[root] = low[root] = clock++;
    stack.push_back({root, -1, g.first[root]});
    while (!stack.empty()) {
      Frame& top = stack.back();
      const int v = top.node;
      if (top.next < g.first[v + 1]) {
        const int e = g.edge[top.next++];
        if (e == top.parentEdge) continue;
        const int w = g.Other(e, v);
        if (order[w] < 0) {
          edgeStack.push_back(e);
          order[w] = low[w] = clock++;
          stack.push_back({w, e, g.first[w]});
        } else if (order[w] < order[v]) {
          edgeStack.push_back(e);
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      const int parentEdge = top.parentEdge;
      stack.pop_back();
      if (stack.empty()) break;
      const int u = stack.back().node;
      low[u] = std::min(low[u], low[v]);
      if (low[v] >= order[u]) {
        // u separates v's subtree: the edges above and including the tree edge u-v are a block.
        for (;;) {
          const int e = edgeStack.back();
          edgeStack.pop_back();
          component[e] = count;
          if (e == parentEdge) break;
        }
        ++count;
      }
    }
  }
  return component;
}

}  // namespace

std::vector<FstBlock> FstBlocks(int terminals, const std::vector<FullSteinerTree>& fsts) {
  const Incidence g = BuildIncidence(terminals, fsts);
  int count = 0;
  const std::vector<int> component = EdgeComponents(g, count);
  // A full tree whose incidences lie in several components is a cut node of its own; its
  // components become one block, so that the tree is in one block only.
  CDisjointSets merged(count);
  std::vector<int> firstEdge(fsts.size());
  int e = 0;
  for (std::size_t f = 0; f < fsts.size(); ++f) {
    firstEdge[f] = e;
    for (std::size_t i = 0; i < fsts[f].terminals.size(); ++i, ++e)
      merged.Join(component[firstEdge[f]], component[e]);
  }
  std::vector<int> blockOf(count, -1);
  std::vector<FstBlock> blocks;
  for (std::size_t f = 0; f < fsts.size(); ++f) {
    const int root = merged.Find(component[firstEdge[f]]);
    if (blockOf[root] < 0) {
      blockOf[root] = static_cast<int>(blocks.size());
      blocks.emplace_back();
    }
    FstBlock& block = blocks[blockOf[root]];
    block.fsts.push_back(static_cast<int>(f));
    block.terminals.insert(block.terminals.end(), fsts[f].terminals.begin(),
                           fsts[f].terminals.end());
  }
  for (FstBlock& block : blocks) {
    std::sort(block.terminals.begin(), block.terminals.end());
    block.terminals.erase(std::unique(block.terminals.begin(), block.terminals.end()),
                          block.terminals.end());
  }
  return blocks;
}
