#include "solvers/Delaunay.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<int, Kernel>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase>;
using Triangulation = CGAL::Delaunay_triangulation_2<Kernel, Tds>;

Kernel::Point_2 ToPoint(const FPOINT& p) {
  return Kernel::Point_2(static_cast<double>(p.x), static_cast<double>(p.y));
}

std::vector<std::pair<int, int>> Edges(const Triangulation& triangulation) {
  std::vector<std::pair<int, int>> edges;
  edges.reserve(3 * triangulation.number_of_vertices());
  for (auto e = triangulation.finite_edges_begin(); e != triangulation.finite_edges_end(); ++e) {
    const auto face = e->first;
    const int a = face->vertex(Triangulation::cw(e->second))->info();
    const int b = face->vertex(Triangulation::ccw(e->second))->info();
    edges.emplace_back(a, b);
  }
  return edges;
}

}  // namespace

std::vector<std::pair<int, int>> DelaunayEdges(const std::vector<std::pair<FPOINT, int>>& sites) {
  std::vector<std::pair<Kernel::Point_2, int>> input;
  input.reserve(sites.size());
  for (const auto& [p, index] : sites) input.emplace_back(ToPoint(p), index);
  // The range insertion sorts the sites along a space-filling curve first.
  const Triangulation triangulation(input.begin(), input.end());
  return Edges(triangulation);
}

std::vector<std::pair<int, int>> DelaunayEdgesInOrder(
    const std::vector<std::pair<FPOINT, int>>& sites) {
  Triangulation triangulation;
  Triangulation::Vertex_handle last;
  for (const auto& [p, index] : sites) {
    // Each site's search for its triangle starts where the one before it went in.
    last = last == Triangulation::Vertex_handle() ? triangulation.insert(ToPoint(p))
                                                  : triangulation.insert(ToPoint(p), last->face());
    last->info() = index;
  }
  return Edges(triangulation);
}
