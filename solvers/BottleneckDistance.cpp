#include "solvers/BottleneckDistance.h"

#include <algorithm>
#include <cmath>
#include <limits>

BottleneckDistance::BottleneckDistance(const std::vector<DPOINT>& points,
                                       const std::function<bool()>& stop) {
  const int n = static_cast<int>(points.size());
  if (n == 0) {
    complete_ = true;
    return;
  }
  std::vector<double> best(n, std::numeric_limits<double>::infinity());
  std::vector<int> from(n, 0), parent(n, -1);
  std::vector<double> parentEdge(n, 0.0);
  std::vector<char> inTree(n, 0);
  std::vector<int> order;
  order.reserve(n);
  best[0] = 0.0;
  for (int step = 0; step < n; ++step) {
    if ((step & 255) == 0 && stop && stop()) return;
    int v = -1;
    for (int i = 0; i < n; ++i)
      if (!inTree[i] && (v < 0 || best[i] < best[v])) v = i;
    inTree[v] = 1;
    order.push_back(v);
    if (step > 0) {
      parent[v] = from[v];
      parentEdge[v] = best[v];
      mstEdges_.push_back({from[v], v});
      mstLength_ += best[v];
      longestEdge_ = std::max(longestEdge_, best[v]);
    }
    const DPOINT p = points[v];
    for (int i = 0; i < n; ++i) {
      if (inTree[i]) continue;
      const double d = std::hypot(points[i].x - p.x, points[i].y - p.y);
      if (d < best[i]) {
        best[i] = d;
        from[i] = v;
      }
    }
  }
  int levels = 1;
  while ((1 << levels) < n) ++levels;
  depth_.assign(n, 0);
  up_.assign(levels, std::vector<int>(n, 0));
  upLongest_.assign(levels, std::vector<double>(n, 0.0));
  for (int v : order) {  // parents come before their children in Prim's order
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

double BottleneckDistance::operator()(int a, int b) const {
  if (n_ > 0) return matrix_[static_cast<std::size_t>(a) * n_ + b];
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
