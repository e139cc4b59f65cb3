// The pair check against brute force: every tree, right or wrong, gets the verdict that looking
// at every pair gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "geometry/Delaunay.h"
#include "spanning/EdgeTable.h"
#include "spanning/PairCheck.h"
#include "tests/support/Draws.h"

namespace {

using Points = std::vector<FPOINT>;

float Length(const FPOINT& a, const FPOINT& b) {
  return static_cast<float>(SquaredDistance(a, b));
}

struct Tree {
  std::vector<CTreeEdge> edges;  // increasing length
  std::vector<float> fourth;
};

// A spanning tree over the Delaunay edges, taken in the order of `weight` (a Kruskal pass).
Tree KruskalTree(const Points& p, const std::vector<std::pair<int, int>>& delaunay,
                 const std::vector<double>& weight) {
  const int n = static_cast<int>(p.size());
  std::vector<int> order(delaunay.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return weight[x] < weight[y]; });
  std::vector<int> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&parent](int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  Tree t;
  for (int k : order) {
    auto [a, b] = delaunay[k];
    if (find(a) == find(b)) continue;
    parent[find(b)] = find(a);
    t.edges.push_back({a, b, Length(p[a], p[b])});
  }
  std::stable_sort(t.edges.begin(), t.edges.end(),
                   [](const CTreeEdge& x, const CTreeEdge& y) { return x.length < y.length; });
  std::vector<std::vector<float>> at(n);
  for (const CTreeEdge& e : t.edges) {
    at[e.a].push_back(e.length);
    at[e.b].push_back(e.length);
  }
  t.fourth.assign(n, std::numeric_limits<float>::infinity());
  for (int i = 0; i < n; ++i) {
    std::sort(at[i].begin(), at[i].end());
    if (at[i].size() >= 4) t.fourth[i] = at[i][3];
  }
  return t;
}

// Whether some pair outside the tree is not longer than its path's longest edge and both
// fourth edges, looking at every pair.
bool BruteForceFindsPair(const Points& p, const Tree& t) {
  const int n = static_cast<int>(p.size());
  std::vector<std::vector<std::pair<int, float>>> adj(n);
  for (const CTreeEdge& e : t.edges) {
    adj[e.a].push_back({e.b, e.length});
    adj[e.b].push_back({e.a, e.length});
  }
  std::vector<float> pathMax(n);
  std::vector<int> seenBy(n, -1), stack;
  for (int a = 0; a < n; ++a) {
    pathMax[a] = 0.0f;
    seenBy[a] = a;
    stack.assign(1, a);
    while (!stack.empty()) {
      const int u = stack.back();
      stack.pop_back();
      for (auto [w, l] : adj[u]) {
        if (seenBy[w] == a) continue;
        seenBy[w] = a;
        pathMax[w] = std::max(pathMax[u], l);
        stack.push_back(w);
      }
    }
    for (int b = a + 1; b < n; ++b) {
      const float len = Length(p[a], p[b]);
      if (len > pathMax[b] || len > t.fourth[a] || len > t.fourth[b]) continue;
      const bool treeEdge =
          std::any_of(adj[a].begin(), adj[a].end(), [b](const auto& x) { return x.first == b; });
      if (!treeEdge) return true;
    }
  }
  return false;
}

// Distinct points of four kinds: the generator's lattice, clusters, a jittered grid, a lattice
// with many equal lengths.
Points Field(int kind, int n, CDraws& draws) {
  Points p;
  while (static_cast<int>(p.size()) < n) {
    FPOINT q{};
    switch (kind) {
      case 0:
        q = {static_cast<float>(draws.Int(32768)) * 3.0518509e-05f,
             static_cast<float>(draws.Int(32768)) * 3.0518509e-05f};
        break;
      case 1: {
        const int c = draws.Int(6);
        q = {100.0f * c + draws.Unit(), 37.0f * (c % 3) + draws.Unit()};
        break;
      }
      case 2: {
        const int k = static_cast<int>(p.size());
        q = {static_cast<float>(k % 30) + 1e-3f * draws.Unit(),
             static_cast<float>(k / 30) + 1e-3f * draws.Unit()};
        break;
      }
      default:
        q = {static_cast<float>(draws.Int(60)), static_cast<float>(draws.Int(60))};
        break;
    }
    const bool taken =
        std::any_of(p.begin(), p.end(), [q](const FPOINT& r) { return r.x == q.x && r.y == q.y; });
    if (!taken) p.push_back(q);
  }
  return p;
}

TEST(PairCheck, AgreesWithBruteForceOnRightAndWrongTrees) {
  CDraws draws(99);
  int found = 0;
  int clean = 0;
  for (int round = 0; round < 96; ++round) {
    const int kind = round % 4;
    const Points p = Field(kind, 100 + 150 * (round % 7), draws);
    const int n = static_cast<int>(p.size());
    std::vector<std::pair<FPOINT, int>> sites;
    for (int i = 0; i < n; ++i) sites.push_back({p[i], i});
    const std::vector<std::pair<int, int>> delaunay = DelaunayEdges(sites);
    std::vector<int> first(n), nextCopy(n, -1);
    std::iota(first.begin(), first.end(), 0);

    // The minimum tree, the same with one edge traded for a longer one (a single wrong pair,
    // usually), and a tree of random weights.
    std::vector<double> weight(delaunay.size());
    for (size_t k = 0; k < delaunay.size(); ++k) {
      weight[k] = Length(p[delaunay[k].first], p[delaunay[k].second]);
    }
    std::vector<Tree> trees = {KruskalTree(p, delaunay, weight)};
    for (int trade = 0; trade < 6; ++trade) {
      std::vector<double> traded = weight;
      traded[draws.Int(static_cast<int>(traded.size()))] *= 0.3 + 0.65 * draws.Unit();
      trees.push_back(KruskalTree(p, delaunay, traded));
    }
    std::vector<double> random(delaunay.size());
    for (double& w : random) w = draws.Unit();
    trees.push_back(KruskalTree(p, delaunay, random));

    for (size_t t = 0; t < trees.size(); ++t) {
      const bool expected = BruteForceFindsPair(p, trees[t]);
      (expected ? found : clean) += 1;
      for (int walk : {kWalkLocations, 0, 1, 1 << 30}) {
        CDelaunayWalk walker(p.data(), n, first, nextCopy, delaunay);
        const EPairCheck verdict = CheckPairsOutsideTree(p.data(), n, trees[t].edges,
                                                         trees[t].fourth, walker, walk, 1ll << 40);
        EXPECT_EQ(verdict, expected ? EPairCheck::kPairNotLonger : EPairCheck::kAllLonger)
            << "round " << round << " tree " << t << " walk " << walk;
      }
    }
  }
  // Both verdicts came up often enough to mean something.
  EXPECT_GT(found, 30);
  EXPECT_GT(clean, 30);
}

std::vector<std::pair<int, int>> Normalised(std::vector<std::pair<int, int>> edges) {
  for (auto& [a, b] : edges) {
    if (a > b) std::swap(a, b);
  }
  std::sort(edges.begin(), edges.end());
  return edges;
}

// Sites taken in their own order triangulate as the library's sorted insertion does: the same
// edges where the triangulation is unique, as many edges (a triangulation of the same points)
// where cocircular points leave a choice, and a chain on a line.
TEST(Delaunay, SitesInTheirOwnOrderGiveTheLibrarysTriangulation) {
  CDraws draws(7);
  for (int kind = 0; kind < 4; ++kind) {
    const Points p = Field(kind, 300, draws);
    std::vector<std::pair<FPOINT, int>> sites;
    for (int i = 0; i < static_cast<int>(p.size()); ++i) sites.push_back({p[i], 1000 + i});
    const auto sorted = Normalised(DelaunayEdges(sites));
    const auto inOrder = Normalised(DelaunayEdgesInOrder(sites));
    EXPECT_EQ(inOrder.size(), sorted.size()) << "kind " << kind;
    EXPECT_TRUE(std::adjacent_find(inOrder.begin(), inOrder.end()) == inOrder.end());
    EXPECT_GE(inOrder.front().first, 1000);
    EXPECT_LT(inOrder.back().second, 1300);
    if (kind == 2) {
      EXPECT_EQ(inOrder, sorted);  // jittered: no four points on a circle
    }
  }
  std::vector<std::pair<FPOINT, int>> line;
  for (int i = 0; i < 40; ++i) line.push_back({{0.25f * static_cast<float>(i), 3.0f}, i});
  std::reverse(line.begin() + 10, line.end());
  EXPECT_EQ(Normalised(DelaunayEdgesInOrder(line)).size(), 39u);
  EXPECT_EQ(Normalised(DelaunayEdgesInOrder(line)), Normalised(DelaunayEdges(line)));
  EXPECT_TRUE(DelaunayEdgesInOrder({{{1.0f, 2.0f}, 0}}).empty());
}

}  // namespace
