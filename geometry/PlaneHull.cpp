#include "geometry/PlaneHull.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/convex_hull_2.h>

#include <algorithm>
#include <iterator>
#include <tuple>

std::vector<DPOINT> PlaneHullCorners(const std::vector<DPOINT>& points) {
  using Point = CGAL::Exact_predicates_inexact_constructions_kernel::Point_2;
  std::vector<Point> sites;
  sites.reserve(points.size());
  for (DPOINT p : points) sites.emplace_back(p.x, p.y);
  std::vector<Point> corners;
  CGAL::convex_hull_2(sites.begin(), sites.end(), std::back_inserter(corners));
  std::vector<DPOINT> out;
  out.reserve(corners.size());
  for (const Point& c : corners) out.push_back({c.x(), c.y()});
  return out;
}

std::vector<int> PlaneHullPlaces(const std::vector<DPOINT>& points,
                                 const std::vector<DPOINT>& corners) {
  using Point = CGAL::Exact_predicates_inexact_constructions_kernel::Point_2;
  const std::size_t n = corners.size();
  std::vector<int> places(points.size(), -1);
  if (n < 3) return places;
  // (edge, how far along it, point): a point on an edge lies between its ends, and along the edge
  // a coordinate that changes orders them exactly. A corner starts its edge, not the one before.
  std::vector<std::tuple<std::size_t, double, int>> on;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point x(points[i].x, points[i].y);
    for (std::size_t c = 0; c < n; ++c) {
      const DPOINT a = corners[c], b = corners[(c + 1) % n];
      if (CGAL::orientation(Point(a.x, a.y), Point(b.x, b.y), x) != CGAL::COLLINEAR) continue;
      const bool alongX = a.x != b.x;
      const double from = alongX ? a.x : a.y, to = alongX ? b.x : b.y;
      const double at = alongX ? points[i].x : points[i].y;
      if (from < to ? !(from <= at && at < to) : !(to < at && at <= from)) continue;
      on.emplace_back(c, from < to ? at : -at, static_cast<int>(i));
      break;
    }
  }
  std::sort(on.begin(), on.end());
  for (std::size_t k = 0; k < on.size(); ++k) places[std::get<2>(on[k])] = static_cast<int>(k);
  return places;
}
