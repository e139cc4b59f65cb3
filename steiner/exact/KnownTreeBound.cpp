#include "steiner/exact/KnownTreeBound.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/SteinerGeometry.h"
#include "steiner/fst/FstNetwork.h"

KnownTreeBound::KnownTreeBound(const std::vector<DPOINT>& points, std::size_t most)
    : pts_(points), floats_(true), most_(most) {
  for (DPOINT p : points)
    floats_ = floats_ && static_cast<double>(static_cast<float>(p.x)) == p.x &&
              static_cast<double>(static_cast<float>(p.y)) == p.y;
}

std::size_t KnownTreeBound::Hash(std::span<const int> set) {
  std::size_t h = 1469598103934665603ull;
  for (int v : set) h = (h ^ static_cast<std::size_t>(v)) * 1099511628211ull;
  return h;
}

double KnownTreeBound::Known::DistanceTo(DPOINT x, const std::vector<DPOINT>& points,
                                         std::span<const int> set) const {
  const int k = static_cast<int>(set.size());
  auto at = [&](int v) { return v < k ? points[set[v]] : steinerPoints[v - k]; };
  double best2 = std::numeric_limits<double>::infinity();
  for (const auto& [u, v] : edges) {
    const DPOINT a = at(u), b = at(v);
    const double ux = b.x - a.x, uy = b.y - a.y, wx = x.x - a.x, wy = x.y - a.y;
    const double u2 = ux * ux + uy * uy;
    const double t = u2 > 0.0 ? std::clamp((wx * ux + wy * uy) / u2, 0.0, 1.0) : 0.0;
    const double dx = wx - t * ux, dy = wy - t * uy;
    best2 = std::min(best2, dx * dx + dy * dy);
  }
  return std::sqrt(best2);
}

const KnownTreeBound::Known& KnownTreeBound::Of(std::span<const int> set, Known& scratch,
                                                std::size_t& added) {
  added = 0;
  const std::size_t hash = Hash(set);
  Shard& shard = shards_[(hash >> 32) % kShards];
  {
    const std::lock_guard<std::mutex> hold(shard.lock);
    if (const auto it = shard.known.find(set); it != shard.known.end()) return it->second;
  }
  // Built outside the lock; a thread that built the same set meanwhile has the same tree.
  Known known = Build(set);
  const std::size_t bytes = set.size() * sizeof(int) + sizeof(std::vector<int>) + sizeof(Known) +
                            known.steinerPoints.capacity() * sizeof(DPOINT) +
                            known.edges.capacity() * sizeof(known.edges[0]) + 48;
  if (held_.load(std::memory_order_relaxed) + bytes > most_) {
    scratch = std::move(known);
    return scratch;
  }
  const std::lock_guard<std::mutex> hold(shard.lock);
  const auto [it, fresh] =
      shard.known.emplace(std::vector<int>(set.begin(), set.end()), std::move(known));
  // A node of the table: the key's and the tree's storage, the entry and the bucket's share.
  if (fresh) {
    added = bytes;
    held_.fetch_add(bytes, std::memory_order_relaxed);
  }
  return it->second;
}

KnownTreeBound::Known KnownTreeBound::Build(std::span<const int> set) const {
  constexpr double kNone = std::numeric_limits<double>::infinity();
  if (!floats_ || set.size() < 3) return {kNone, false, {}, {}};
  std::vector<FPOINT> points;
  for (int t : set)
    points.push_back({static_cast<float>(pts_[t].x), static_cast<float>(pts_[t].y)});
  const int k = static_cast<int>(points.size());
  SteinerTree tree;
  if (BuildFstNetwork(points.data(), k, tree) != EFstStatus::kDone) return {kNone, false, {}, {}};
  // Measured here in double from the tree's own nodes: the bound must be the length of a tree
  // that exists.
  Known known;
  std::vector<int> degree(k, 0);
  for (auto [a, b] : tree.edges) {
    auto at = [&](int v) {
      return v < k ? DPOINT{points[v].x, points[v].y} : tree.steinerPoints[v - k];
    };
    known.length += steiner_geometry::Distance(at(a), at(b));
    if (a < k) ++degree[a];
    if (b < k) ++degree[b];
  }
  if (!std::isfinite(known.length)) return {kNone, false, {}, {}};
  bool leaves = true;
  for (int d : degree) leaves = leaves && d == 1;
  known.full = leaves && static_cast<int>(tree.steinerPoints.size()) == k - 2;
  known.steinerPoints = std::move(tree.steinerPoints);
  known.edges = std::move(tree.edges);
  known.steinerPoints.shrink_to_fit();
  known.edges.shrink_to_fit();
  return known;
}
