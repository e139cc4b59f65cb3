#include "steiner/exact/KnownTreeBound.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/SteinerGeometry.h"
#include "steiner/exact/ConnectionBound.h"
#include "steiner/fst/FstNetwork.h"

KnownTreeBound::KnownTreeBound(const std::vector<DPOINT>& points, std::size_t most)
    : pts_(points), floats_(true), most_(most) {
  for (DPOINT p : points)
    floats_ = floats_ && static_cast<double>(static_cast<float>(p.x)) == p.x &&
              static_cast<double>(static_cast<float>(p.y)) == p.y;
}

void KnownTreeBound::KeyOf(std::span<const int> set, std::vector<float>& key) const {
  const DPOINT o = pts_[set.front()];
  key.assign(1, 0.0f);
  for (std::size_t i = 1; i < set.size(); ++i) {
    const double dx = pts_[set[i]].x - o.x, dy = pts_[set[i]].y - o.y;
    const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
    if (static_cast<double>(fx) != dx || static_cast<double>(fy) != dy) {
      key.assign(1, 1.0f);
      for (int t : set) {
        key.push_back(static_cast<float>(pts_[t].x));
        key.push_back(static_cast<float>(pts_[t].y));
      }
      return;
    }
    key.push_back(fx);
    key.push_back(fy);
  }
}

std::size_t KnownTreeBound::Hash(std::span<const float> key) {
  std::size_t h = 1469598103934665603ull;
  // Adding 0 makes a -0 a 0, which the keys' comparison takes as equal.
  for (float v : key) h = (h ^ std::bit_cast<std::uint32_t>(v + 0.0f)) * 1099511628211ull;
  return h;
}

double KnownTreeBound::Known::JoinCost(DPOINT x, const std::vector<DPOINT>& points,
                                       std::span<const int> set) const {
  const int k = static_cast<int>(set.size());
  const DPOINT o = shifted ? points[set.front()] : DPOINT{0.0, 0.0};
  // The terminals less o are exact; x less o is rounded once, far below the tests' margins.
  auto at = [&](int v) {
    return v < k ? DPOINT{points[set[v]].x - o.x, points[set[v]].y - o.y} : steinerPoints[v - k];
  };
  const DPOINT y{x.x - o.x, x.y - o.y};
  double best = std::numeric_limits<double>::infinity();
  for (const auto& [u, v] : edges) {
    const DPOINT a = at(u), b = at(v);
    // The plain square root: a last bit either way is far below the tests' margins.
    const double ab = std::sqrt(steiner_geometry::SquaredDistance(a, b));
    // The Steiner tree of a, b and y is no shorter than y is from a or from b: where that alone
    // exceeds the best so far by far more than rounding, the edge would not lower it.
    const double farther =
        std::max(steiner_geometry::SquaredDistance(a, y), steiner_geometry::SquaredDistance(b, y));
    if (best >= 0.0 && farther > (best + ab) * (best + ab) * (1.0 + 1e-6)) continue;
    best = std::min(best, SteinerLength3(a, b, y) - ab);
  }
  return std::max(best, 0.0);
}

const KnownTreeBound::Known& KnownTreeBound::Of(std::span<const int> set, Known& scratch,
                                                std::size_t& added) {
  added = 0;
  constexpr double kNone = std::numeric_limits<double>::infinity();
  if (!floats_ || set.size() < 3) {
    scratch = {kNone, false, false, {}, {}};
    return scratch;
  }
  thread_local std::vector<float> key;
  KeyOf(set, key);
  const std::size_t hash = Hash(key);
  Shard& shard = shards_[(hash >> 32) % kShards];
  {
    const std::lock_guard<std::mutex> hold(shard.lock);
    if (const auto it = shard.known.find(std::span<const float>(key)); it != shard.known.end())
      return it->second;
  }
  // Built outside the lock; a thread that built the same key meanwhile has the same tree.
  Known known = Build(key);
  const std::size_t bytes = key.size() * sizeof(float) + sizeof(std::vector<float>) +
                            sizeof(Known) + known.steinerPoints.capacity() * sizeof(DPOINT) +
                            known.edges.capacity() * sizeof(known.edges[0]) + 48;
  if (held_.load(std::memory_order_relaxed) + bytes > most_) {
    scratch = std::move(known);
    return scratch;
  }
  const std::lock_guard<std::mutex> hold(shard.lock);
  const auto [it, fresh] = shard.known.emplace(key, std::move(known));
  // A node of the table: the key's and the tree's storage, the entry and the bucket's share.
  if (fresh) {
    added = bytes;
    held_.fetch_add(bytes, std::memory_order_relaxed);
  }
  return it->second;
}

KnownTreeBound::Known KnownTreeBound::Build(std::span<const float> key) {
  constexpr double kNone = std::numeric_limits<double>::infinity();
  const bool shifted = key.front() == 0.0f;
  std::vector<FPOINT> points;
  if (shifted) points.push_back({0.0f, 0.0f});
  for (std::size_t i = 1; i + 1 < key.size(); i += 2) points.push_back({key[i], key[i + 1]});
  const int k = static_cast<int>(points.size());
  SteinerTree tree;
  if (BuildFstNetwork(points.data(), k, tree) != EFstStatus::kDone)
    return {kNone, false, false, {}, {}};
  // Measured here in double from the tree's own nodes: the bound must be the length of a tree
  // that exists.
  Known known;
  known.shifted = shifted;
  std::vector<int> degree(k, 0);
  for (auto [a, b] : tree.edges) {
    auto at = [&](int v) {
      return v < k ? DPOINT{points[v].x, points[v].y} : tree.steinerPoints[v - k];
    };
    known.length += steiner_geometry::Distance(at(a), at(b));
    if (a < k) ++degree[a];
    if (b < k) ++degree[b];
  }
  if (!std::isfinite(known.length)) return {kNone, false, false, {}, {}};
  bool leaves = true;
  for (int d : degree) leaves = leaves && d == 1;
  known.full = leaves && static_cast<int>(tree.steinerPoints.size()) == k - 2;
  known.steinerPoints = std::move(tree.steinerPoints);
  known.edges = std::move(tree.edges);
  known.steinerPoints.shrink_to_fit();
  known.edges.shrink_to_fit();
  return known;
}
