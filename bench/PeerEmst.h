#pragma once

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

#include "geometry/Delaunay.h"
#include "geometry/Types.h"
#include "spanning/EdgeTable.h"

// The peer: Delaunay edges, sorted by float squared length, then union-find.
inline float PlainDelaunayEmst(const std::vector<FPOINT>& p) {
  const int n = static_cast<int>(p.size());
  std::vector<std::pair<FPOINT, int>> sites(n);
  for (int i = 0; i < n; ++i) sites[i] = {p[i], i};
  const std::vector<std::pair<int, int>> edges = DelaunayEdges(sites);
  std::vector<std::pair<float, int>> order(edges.size());
  for (size_t k = 0; k < edges.size(); ++k) {
    order[k] = {static_cast<float>(SquaredDistance(p[edges[k].first], p[edges[k].second])),
                static_cast<int>(k)};
  }
  std::sort(order.begin(), order.end());
  std::vector<int> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&parent](int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  float total = 0.0f;
  for (auto [length, k] : order) {
    const int a = find(edges[k].first);
    const int b = find(edges[k].second);
    if (a == b) continue;
    parent[b] = a;
    total = static_cast<float>(total + std::sqrt(static_cast<double>(length)));
  }
  return total;
}
