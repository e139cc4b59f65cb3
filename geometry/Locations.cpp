#include "geometry/Locations.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <numeric>

namespace {

// The first node at each node's location, by an open-addressing hash table over the coordinate
// bits (at most half full, linear probing).
std::vector<int> FirstAtLocation(const FPOINT* nodes, int count) {
  auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v == 0.0f ? 0.0f : v); };
  size_t capacity = 16;
  while (capacity < 2 * static_cast<size_t>(count)) capacity *= 2;
  std::vector<int> table(capacity, -1);
  std::vector<int> first(count);
  for (int i = 0; i < count; ++i) {
    const std::uint64_t key =
        (static_cast<std::uint64_t>(bits(nodes[i].x)) << 32) | bits(nodes[i].y);
    size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (capacity - 1);
    for (;; slot = (slot + 1) & (capacity - 1)) {
      const int other = table[slot];
      if (other < 0) {
        table[slot] = i;
        first[i] = i;
        break;
      }
      if (nodes[other].x == nodes[i].x && nodes[other].y == nodes[i].y) {
        first[i] = other;
        break;
      }
    }
  }
  return first;
}

}  // namespace

CLocations GroupLocations(const FPOINT* nodes, int count) {
  CLocations locations;
  locations.first = FirstAtLocation(nodes, count);
  locations.nextCopy.assign(count, -1);
  std::vector<int> last(count);
  for (int i = 0; i < count; ++i) {
    const int f = locations.first[i];
    if (f == i) {
      locations.sites.emplace_back(nodes[i], i);
      last[i] = i;
    } else {
      locations.nextCopy[last[f]] = i;
      last[f] = i;
    }
  }
  return locations;
}

namespace {

// Whether a - b is exact in double: Knuth's two-sum gives the rounding error of a + (-b)
// exactly, in round-to-nearest and without overflow (floats are far from double's range).
bool ExactDifference(double a, double b) {
  const double sum = a - b;
  const double back = sum - a;
  return (a - (sum - back)) + (-b - back) == 0.0;
}

}  // namespace

DPOINT ExactOrigin(const FPOINT* points, int count, DPOINT lowest) {
  for (int i = 0; i < count; ++i) {
    if (!ExactDifference(points[i].x, lowest.x) || !ExactDifference(points[i].y, lowest.y)) {
      return {0.0, 0.0};
    }
  }
  return lowest;
}

CRelativeLocations RelativeLocations(const FPOINT* points, int count) {
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    if (points[a].x != points[b].x) return points[a].x < points[b].x;
    if (points[a].y != points[b].y) return points[a].y < points[b].y;
    return a < b;
  });
  CRelativeLocations loc;
  loc.ofPoint.resize(count);
  if (count > 0) {
    const FPOINT& lowest = points[order[0]];
    loc.origin = ExactOrigin(points, count, DPOINT{lowest.x, lowest.y});
  }
  for (int k = 0; k < count; ++k) {
    const FPOINT& p = points[order[k]];
    const bool same = k > 0 && p.x == points[order[k - 1]].x && p.y == points[order[k - 1]].y;
    if (!same) {
      loc.position.push_back({p.x - loc.origin.x, p.y - loc.origin.y});
      loc.firstPoint.push_back(order[k]);
    }
    loc.ofPoint[order[k]] = static_cast<int>(loc.position.size()) - 1;
  }
  return loc;
}
