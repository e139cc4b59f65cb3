#include "geometry/ConvexHull.h"

#include <algorithm>
#include <cmath>

namespace {

// a + b = s + err exactly (round to nearest, no fused operations).
void TwoSum(double a, double b, double& s, double& err) {
  s = a + b;
  const double bv = s - a;
  err = (a - (s - bv)) + (b - bv);
}

// The sign of a sum of doubles, exactly: the terms are merged into a non-overlapping expansion
// whose largest component carries the sign.
int ExactSumSign(const double* terms, int count) {
  double expansion[8];
  int length = 0;
  for (int t = 0; t < count; ++t) {
    double q = terms[t];
    int kept = 0;
    for (int i = 0; i < length; ++i) {
      double h;
      TwoSum(q, expansion[i], q, h);
      if (h != 0.0) expansion[kept++] = h;
    }
    if (q != 0.0) expansion[kept++] = q;
    length = kept;
  }
  if (length == 0) return 0;
  return expansion[length - 1] > 0.0 ? 1 : -1;
}

bool SamePlace(const FPOINT& a, const FPOINT& b) {
  return a.x == b.x && a.y == b.y;
}

}  // namespace

int Orientation(const FPOINT& a, const FPOINT& b, const FPOINT& c) {
  // (b - a) x (c - a) expanded into six products of two floats, each exact in double.
  const double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
  const double terms[6] = {bx * cy, -(bx * ay), -(ax * cy), -(by * cx), by * ax, ay * cx};
  double sum = 0.0;
  double magnitude = 0.0;
  for (double t : terms) {
    sum += t;
    magnitude += std::fabs(t);
  }
  // Six additions err by far less than this; only near-collinear triples take the exact path.
  if (std::fabs(sum) > 1e-15 * magnitude) return sum > 0.0 ? 1 : -1;
  return ExactSumSign(terms, 6);
}

std::vector<int> HullCorners(const FPOINT* points, int n) {
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [points](int a, int b) {
    if (points[a].x != points[b].x) return points[a].x < points[b].x;
    if (points[a].y != points[b].y) return points[a].y < points[b].y;
    return a < b;
  });
  // One index per place, the lowest.
  order.erase(std::unique(order.begin(), order.end(),
                          [points](int a, int b) { return SamePlace(points[a], points[b]); }),
              order.end());
  if (order.size() <= 1) return order;

  // Monotone chain, counter-clockwise; a turn that is not strictly to the left drops the middle
  // point, so points on an edge are left out.
  std::vector<int> hull;
  hull.reserve(2 * order.size());
  auto add = [&](int p, size_t floor) {
    while (hull.size() >= floor + 2 &&
           Orientation(points[hull[hull.size() - 2]], points[hull.back()], points[p]) <= 0) {
      hull.pop_back();
    }
    hull.push_back(p);
  };
  for (int p : order) add(p, 0);
  const size_t lower = hull.size() - 1;
  for (size_t i = order.size() - 1; i-- > 0;) add(order[i], lower);
  hull.pop_back();  // the first point again

  std::reverse(hull.begin(), hull.end());
  const auto top = std::min_element(hull.begin(), hull.end(), [points](int a, int b) {
    if (points[a].y != points[b].y) return points[a].y > points[b].y;
    return points[a].x < points[b].x;
  });
  std::rotate(hull.begin(), top, hull.end());
  return hull;
}

bool HullHasNoTies(const FPOINT* points, int n, const std::vector<int>& corners) {
  if (corners.empty()) return true;
  const FPOINT& top = points[corners[0]];
  for (int i = 0; i < n; ++i) {
    if (points[i].y == top.y && points[i].x != top.x) return false;
  }
  const size_t h = corners.size();
  if (h < 2) return true;
  for (int i = 0; i < n; ++i) {
    const FPOINT& p = points[i];
    for (size_t e = 0; e < h; ++e) {
      const FPOINT& a = points[corners[e]];
      const FPOINT& b = points[corners[(e + 1) % h]];
      if (SamePlace(p, a) || SamePlace(p, b)) continue;
      // Every point lies on the inner side of each edge or on it; on it means on the segment.
      if (Orientation(a, b, p) == 0) return false;
    }
  }
  return true;
}
