#include "steiner/exact/TerminalHull.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "geometry/PlaneHull.h"

using namespace steiner_geometry;

namespace {

// The longest edges of a hull with more corners than this stand for it: fewer half-planes hold
// more, so the cut stays sound, and a step's test stays short on a set whose hull has hundreds of
// corners (points on a circle).
constexpr std::size_t kMostSides = 32;

}  // namespace

TerminalHull::TerminalHull(const std::vector<DPOINT>& points)
    : corners_(PlaneHullCorners(points)), places_(PlaneHullPlaces(points, corners_)) {
  for (DPOINT p : points) extent_ = std::max({extent_, std::abs(p.x), std::abs(p.y)});
  for (int place : places_) boundary_ += place >= 0 ? 1 : 0;
  onBoundary_.resize(boundary_);
  for (std::size_t t = 0; t < points.size(); ++t)
    if (places_[t] >= 0) onBoundary_[places_[t]] = points[t];
  const std::size_t n = corners_.size();
  if (n < 3) return;
  std::vector<double> length(n);
  for (std::size_t i = 0; i < n; ++i) length[i] = Distance(corners_[i], corners_[(i + 1) % n]);
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return length[a] > length[b]; });
  order.resize(std::min(n, kMostSides));
  std::sort(order.begin(), order.end());
  for (std::size_t i : order) {
    // Counterclockwise corners: the inside is to the left of each edge.
    const DPOINT a = corners_[i], b = corners_[(i + 1) % n];
    const DPOINT normal{-(b.y - a.y) / length[i], (b.x - a.x) / length[i]};
    sides_.push_back({normal, normal.x * a.x + normal.y * a.y, std::atan2(normal.y, normal.x)});
  }
}

bool TerminalHull::SameAs(const TerminalHull& other) const {
  auto same = [](const std::vector<DPOINT>& a, const std::vector<DPOINT>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](DPOINT u, DPOINT v) { return u.x == v.x && u.y == v.y; });
  };
  return same(corners_, other.corners_) && same(onBoundary_, other.onBoundary_);
}

bool TerminalHull::Clip(ArcStep& step) const {
  // The arc's points are computed to a few units in the last place of the coordinates and the
  // radius; the hull's sides to a few of the coordinates.
  const double margin = kSlack * (extent_ + step.r);
  // Each side moves an end at most once (the ends only move inwards, out of that side's
  // stretch), so the last pass moves nothing; the count only guards against rounding.
  bool moved = true;
  for (std::size_t pass = 0; moved && pass <= sides_.size(); ++pass) {
    moved = false;
    for (const Side& side : sides_)
      if (!CutOutside(side, step, margin, moved)) return false;
  }
  return true;
}

// The arc's point at t is c + r (cos(phiP - t), sin(phiP - t)), so its height over the side is
// d + r cos(phiP - t - angle), d the centre's. It is below -margin on a stretch of the circle
// centred on t = phiP - angle - pi, `half` either side, with cos(pi - half) = -(d + margin) / r.
bool TerminalHull::CutOutside(const Side& side, ArcStep& step, double margin, bool& moved) const {
  const double d = side.normal.x * step.c.x + side.normal.y * step.c.y - side.offset;
  if (d + margin >= step.r) return true;   // the whole circle is inside
  if (d + margin < -step.r) return false;  // the whole circle is outside
  const double half = kPi - std::acos(-(d + margin) / step.r) - kSlack;
  if (!(half > 0.0)) return true;
  const double centre = step.phiP - side.angle - kPi;
  const double from0 = Normalize(centre - step.t0), from1 = Normalize(centre - step.t1);
  if (std::abs(from0) < half) step.t0 += from0 + half, moved = true;
  if (std::abs(from1) < half) step.t1 += from1 - half, moved = true;
  return step.t0 <= step.t1;
}
