#include "steiner/exact/KnownTreeBound.h"

#include <cmath>
#include <limits>

#include "geometry/SteinerGeometry.h"
#include "steiner/fst/FstNetwork.h"

KnownTreeBound::KnownTreeBound(const std::vector<DPOINT>& points) : pts_(points), floats_(true) {
  for (DPOINT p : points)
    floats_ = floats_ && static_cast<double>(static_cast<float>(p.x)) == p.x &&
              static_cast<double>(static_cast<float>(p.y)) == p.y;
}

std::size_t KnownTreeBound::SetHash::operator()(const std::vector<int>& set) const {
  std::size_t h = 1469598103934665603ull;
  for (int v : set) h = (h ^ static_cast<std::size_t>(v)) * 1099511628211ull;
  return h;
}

KnownTreeBound::Known KnownTreeBound::Of(std::span<const int> set) {
  key_.assign(set.begin(), set.end());
  if (const auto it = known_.find(key_); it != known_.end()) return it->second;
  const Known known = Build(set);
  // A node of the table: the key's storage, the entry and the bucket's share.
  bytes_ += set.size() * sizeof(int) + sizeof(std::vector<int>) + sizeof(Known) + 48;
  known_.emplace(key_, known);
  return known;
}

KnownTreeBound::Known KnownTreeBound::Build(std::span<const int> set) const {
  constexpr double kNone = std::numeric_limits<double>::infinity();
  if (!floats_ || set.size() < 3) return {kNone, false};
  std::vector<FPOINT> points;
  for (int t : set)
    points.push_back({static_cast<float>(pts_[t].x), static_cast<float>(pts_[t].y)});
  const int k = static_cast<int>(points.size());
  SteinerTree tree;
  if (BuildFstNetwork(points.data(), k, tree) != EFstStatus::kDone) return {kNone, false};
  // Measured here in double from the tree's own nodes: the bound must be the length of a tree
  // that exists.
  double length = 0.0;
  std::vector<int> degree(k, 0);
  for (auto [a, b] : tree.edges) {
    auto at = [&](int v) {
      return v < k ? DPOINT{points[v].x, points[v].y} : tree.steinerPoints[v - k];
    };
    length += steiner_geometry::Distance(at(a), at(b));
    if (a < k) ++degree[a];
    if (b < k) ++degree[b];
  }
  if (!std::isfinite(length)) return {kNone, false};
  bool leaves = true;
  for (int d : degree) leaves = leaves && d == 1;
  return {length, leaves && static_cast<int>(tree.steinerPoints.size()) == k - 2};
}
