#include "steiner/exact/BottleneckDistance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Delaunay.h"
#include "spanning/DisjointSets.h"

namespace {

// Kruskal's method over the Delaunay edges, which hold a minimum spanning tree.
std::vector<std::pair<int, int>> MstByDelaunay(const std::vector<DPOINT>& points) {
  std::vector<std::pair<FPOINT, int>> sites;
  for (int i = 0; i < static_cast<int>(points.size()); ++i)
    sites.push_back({{static_cast<float>(points[i].x), static_cast<float>(points[i].y)}, i});
  std::vector<std::pair<int, int>> edges = DelaunayEdges(sites);
  // Equal lengths (a lattice has many) by their ends, so the tree is a function of the points
  // alone, whatever order the triangulation lists its edges in.
  for (auto& [a, b] : edges)
    if (a > b) std::swap(a, b);
  auto length = [&](const std::pair<int, int>& e) {
    return std::hypot(points[e.first].x - points[e.second].x,
                      points[e.first].y - points[e.second].y);
  };
  std::vector<double> lengths;
  for (const auto& e : edges) lengths.push_back(length(e));
  std::vector<int> order(edges.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return lengths[a] < lengths[b] || (lengths[a] == lengths[b] && edges[a] < edges[b]);
  });
  CDisjointSets sets(static_cast<int>(points.size()));
  std::vector<std::pair<int, int>> tree;
  for (int k : order)
    if (sets.Join(edges[k].first, edges[k].second)) tree.push_back(edges[k]);
  return tree;
}

// Prim's method over the complete graph, for points that are not the document's floats.
std::vector<std::pair<int, int>> MstByPrim(const std::vector<DPOINT>& points,
                                           const std::function<bool()>& stop, bool& stopped) {
  const int n = static_cast<int>(points.size());
  std::vector<double> best(n, std::numeric_limits<double>::infinity());
  std::vector<int> from(n, 0);
  std::vector<char> inTree(n, 0);
  std::vector<std::pair<int, int>> tree;
  best[0] = 0.0;
  for (int step = 0; step < n; ++step) {
    if ((step & 255) == 0 && stop && stop()) {
      stopped = true;
      return tree;
    }
    int v = -1;
    for (int i = 0; i < n; ++i)
      if (!inTree[i] && (v < 0 || best[i] < best[v])) v = i;
    inTree[v] = 1;
    if (step > 0) tree.push_back({from[v], v});
    for (int i = 0; i < n; ++i) {
      if (inTree[i]) continue;
      const double d = std::hypot(points[i].x - points[v].x, points[i].y - points[v].y);
      if (d < best[i]) best[i] = d, from[i] = v;
    }
  }
  return tree;
}

}  // namespace

BottleneckDistance::BottleneckDistance(const std::vector<DPOINT>& points,
                                       const std::function<bool()>& stop) {
  const int n = static_cast<int>(points.size());
  if (n == 0) {
    complete_ = true;
    return;
  }
  bool floats = true;
  for (const DPOINT& p : points)
    floats = floats && static_cast<float>(p.x) == p.x && static_cast<float>(p.y) == p.y;
  bool stopped = false;
  mstEdges_ = floats ? MstByDelaunay(points) : MstByPrim(points, stop, stopped);
  if (stopped || (stop && stop())) return;
  // Kruskal's order, which the bottleneck table is built from.
  std::vector<double> lengths;
  shortestEdge_ = mstEdges_.empty() ? 0.0 : std::numeric_limits<double>::infinity();
  for (auto [a, b] : mstEdges_) {
    lengths.push_back(std::hypot(points[a].x - points[b].x, points[a].y - points[b].y));
    mstLength_ += lengths.back();
    longestEdge_ = std::max(longestEdge_, lengths.back());
    shortestEdge_ = std::min(shortestEdge_, lengths.back());
  }
  std::vector<int> order(mstEdges_.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return lengths[a] < lengths[b]; });
  std::vector<std::pair<int, int>> edges;
  std::vector<double> sorted;
  for (int k : order) {
    edges.push_back(mstEdges_[k]);
    sorted.push_back(lengths[k]);
  }
  bottleneck_.emplace(n, edges, sorted);
  complete_ = true;
}

void BottleneckDistance::Among(std::span<const int> set, std::vector<int>& places,
                               double* out) const {
  const std::size_t k = set.size();
  places.resize(k);
  for (std::size_t i = 0; i < k; ++i) places[i] = bottleneck_->Place(set[i]);
  for (std::size_t i = 0; i < k; ++i) {
    out[i * k + i] = 0.0;
    for (std::size_t j = i + 1; j < k; ++j)
      out[i * k + j] = out[j * k + i] = bottleneck_->BetweenPlaces(places[i], places[j]);
  }
}
