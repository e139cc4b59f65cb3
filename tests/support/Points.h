#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <vector>

#include "geometry/SteinerTree.h"
#include "geometry/Types.h"
#include "tests/support/Draws.h"

// `clusters` groups of `each` points in unit squares spread over a field 1000 times wider.
inline std::vector<FPOINT> TightClusters(int clusters, int each, std::uint32_t seed) {
  CDraws draws(seed);
  std::vector<FPOINT> points;
  for (int c = 0; c < clusters; ++c) {
    const float cx = 1000.0f * draws.Unit(), cy = 1000.0f * draws.Unit();
    for (int i = 0; i < each; ++i) points.push_back({cx + draws.Unit(), cy + draws.Unit()});
  }
  return points;
}

// `count` points drawn uniformly in the unit square.
inline std::vector<FPOINT> RandomPoints(CDraws& draws, int count) {
  std::vector<FPOINT> points;
  for (int i = 0; i < count; ++i) points.push_back({draws.Unit(), draws.Unit()});
  return points;
}

// `count` points on the integer lattice 0 to side - 1 in both directions, repeats allowed.
inline std::vector<FPOINT> IntegerLattice(int count, int side, std::uint32_t seed) {
  CDraws draws(seed);
  std::vector<FPOINT> p(count);
  for (FPOINT& q : p)
    q = {static_cast<float>(draws.Int(side)), static_cast<float>(draws.Int(side))};
  return p;
}

// The corners of the regular polygon of circumradius 1 centred on the origin, the first on the
// positive x axis, and the centre after them when asked for.
inline std::vector<FPOINT> RegularPolygon(int corners, bool withCentre) {
  std::vector<FPOINT> points;
  for (int i = 0; i < corners; ++i) {
    const double a = 2.0 * std::numbers::pi * i / corners;
    points.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))});
  }
  if (withCentre) points.push_back({0.0f, 0.0f});
  return points;
}

// The points followed by a copy of every one of them, the copies in a scrambled order: index
// (11 i + 5) mod n, or with the next stride coprime to n, so that each point is copied once.
inline std::vector<FPOINT> EveryPointDoubled(std::vector<FPOINT> p) {
  const size_t n = p.size();
  size_t stride = 11;
  while (n > 1 && std::gcd(stride, n) != 1) ++stride;
  for (size_t i = 0; i < n; ++i) p.push_back(p[(i * stride + 5) % n]);
  return p;
}

// The points as doubles, in their order.
inline std::vector<DPOINT> Doubles(const std::vector<FPOINT>& points) {
  std::vector<DPOINT> out;
  for (FPOINT p : points) out.push_back({p.x, p.y});
  return out;
}

// The distinct locations of `points` in (x, y) order, as the full-tree generation takes them.
inline std::vector<DPOINT> DistinctPoints(const std::vector<FPOINT>& points) {
  std::vector<FPOINT> sorted = points;
  std::sort(sorted.begin(), sorted.end(),
            [](FPOINT a, FPOINT b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<DPOINT> out;
  for (std::size_t i = 0; i < sorted.size(); ++i)
    if (i == 0 || sorted[i].x != sorted[i - 1].x || sorted[i].y != sorted[i - 1].y)
      out.push_back({sorted[i].x, sorted[i].y});
  return out;
}
