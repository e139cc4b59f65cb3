#include "geometry/PlaneHull.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/convex_hull_2.h>

#include <iterator>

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
