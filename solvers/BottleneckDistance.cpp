#include "solvers/BottleneckDistance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "solvers/Delaunay.h"

namespace {

// Kruskal's method over the Delaunay edges, which hold a minimum spanning tree.
std::vector<std::pair<int, int>> MstByDelaunay(const std::vector<DPOINT>& points) {
  std::vector<std::pair<FPOINT, int>> sites;
  for (int i = 0; i < static_cast<int>(points.size()); ++i)
    sites.push_back({{static_cast<float>(points[i].x), static_cast<float>(points[i].y)}, i});
  std::vector<std::pair<int, int>> edges = DelaunayEdges(sites);
  auto length = [&](const std::pair<int, int>& e) {
    return std::hypot(points[e.first].x - points[e.second].x,
                      points[e.first].y - points[e.second].y);
  };
  std::vector<double> lengths;
  for (const auto& e : edges) lengths.push_back(length(e));
  std::vector<int> order(edges.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return lengths[a] < lengths[b]; });
  std::vector<int> parent(points.size());
  for (std::size_t k = 0; k < parent.size(); ++k) parent[k] = static_cast<int>(k);
  auto find = [&](int v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  std::vector<std::pair<int, int>> tree;
  for (int k : order) {
    const int a = find(edges[k].first), b = find(edges[k].second);
    if (a != b) parent[a] = b, tree.push_back(edges[k]);
  }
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
  // Root the tree at point 0: parents before their children.
  std::vector<std::vector<std::pair<int, double>>> adj(n);
  for (auto [a, b] : mstEdges_) {
    const double d = std::hypot(points[a].x - points[b].x, points[a].y - points[b].y);
    adj[a].push_back({b, d});
    adj[b].push_back({a, d});
    mstLength_ += d;
    longestEdge_ = std::max(longestEdge_, d);
  }
  std::vector<int> parent(n, -1), order{0};
  std::vector<double> parentEdge(n, 0.0);
  std::vector<char> seen(n, 0);
  seen[0] = 1;
  for (std::size_t k = 0; k < order.size(); ++k)
    for (auto [w, d] : adj[order[k]])
      if (!seen[w]) seen[w] = 1, parent[w] = order[k], parentEdge[w] = d, order.push_back(w);
  int levels = 1;
  while ((1 << levels) < n) ++levels;
  depth_.assign(n, 0);
  up_.assign(levels, std::vector<int>(n, 0));
  upLongest_.assign(levels, std::vector<double>(n, 0.0));
  for (int v : order) {
    if (parent[v] >= 0) {
      depth_[v] = depth_[parent[v]] + 1;
      up_[0][v] = parent[v];
      upLongest_[0][v] = parentEdge[v];
    }
  }
  for (int j = 1; j < levels; ++j)
    for (int v = 0; v < n; ++v) {
      const int mid = up_[j - 1][v];
      up_[j][v] = up_[j - 1][mid];
      upLongest_[j][v] = std::max(upLongest_[j - 1][v], upLongest_[j - 1][mid]);
    }
  if (n <= kMatrixPoints) FillMatrix(n, parent, parentEdge);
  complete_ = true;
}

// Every distance at once, by a walk over the tree from each point; floats rounded up, since the
// distances only ever bound what may be kept.
void BottleneckDistance::FillMatrix(int n, const std::vector<int>& parent,
                                    const std::vector<double>& parentEdge) {
  std::vector<std::vector<std::pair<int, double>>> adj(n);
  for (int v = 0; v < n; ++v)
    if (parent[v] >= 0) {
      adj[v].push_back({parent[v], parentEdge[v]});
      adj[parent[v]].push_back({v, parentEdge[v]});
    }
  matrix_.assign(static_cast<std::size_t>(n) * n, 0.0f);
  std::vector<int> stack, from(n);
  for (int a = 0; a < n; ++a) {
    float* row = &matrix_[static_cast<std::size_t>(a) * n];
    stack.assign(1, a);
    from[a] = -1;
    while (!stack.empty()) {
      const int v = stack.back();
      stack.pop_back();
      for (auto [w, len] : adj[v]) {
        if (w == from[v]) continue;
        from[w] = v;
        float up = static_cast<float>(len);
        if (up < len) up = std::nextafter(up, std::numeric_limits<float>::infinity());
        row[w] = std::max(row[v], up);
        stack.push_back(w);
      }
    }
  }
  n_ = n;
}

double BottleneckDistance::ByLifting(int a, int b) const {
  double longest = 0.0;
  if (depth_[a] < depth_[b]) std::swap(a, b);
  const int levels = static_cast<int>(up_.size());
  for (int j = levels - 1; j >= 0; --j)
    if (depth_[a] - (1 << j) >= depth_[b]) {
      longest = std::max(longest, upLongest_[j][a]);
      a = up_[j][a];
    }
  if (a == b) return longest;
  for (int j = levels - 1; j >= 0; --j)
    if (up_[j][a] != up_[j][b]) {
      longest = std::max({longest, upLongest_[j][a], upLongest_[j][b]});
      a = up_[j][a];
      b = up_[j][b];
    }
  return std::max({longest, upLongest_[0][a], upLongest_[0][b]});
}
