#include "geometry/Delaunay.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<int, Kernel>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase>;
using Triangulation = CGAL::Delaunay_triangulation_2<Kernel, Tds>;
// Faces that carry their index, for the mesh's neighbour table.
using FaceBase = CGAL::Triangulation_face_base_with_info_2<int, Kernel>;
using MeshTds = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using MeshTriangulation = CGAL::Delaunay_triangulation_2<Kernel, MeshTds>;

Kernel::Point_2 ToPoint(const FPOINT& p) {
  return Kernel::Point_2(static_cast<double>(p.x), static_cast<double>(p.y));
}

template <class T>
std::vector<std::pair<int, int>> Edges(const T& triangulation) {
  std::vector<std::pair<int, int>> edges;
  edges.reserve(3 * triangulation.number_of_vertices());
  for (auto e = triangulation.finite_edges_begin(); e != triangulation.finite_edges_end(); ++e) {
    const auto face = e->first;
    const int a = face->vertex(T::cw(e->second))->info();
    const int b = face->vertex(T::ccw(e->second))->info();
    edges.emplace_back(a, b);
  }
  return edges;
}

// Whether every site lies on one line, by the exact orientation test.
bool AllCollinear(const std::vector<std::pair<Kernel::Point_2, int>>& sites) {
  if (sites.size() < 3) return true;
  const Kernel::Point_2& a = sites[0].first;
  size_t far = 1;
  while (far < sites.size() && sites[far].first == a) ++far;
  if (far == sites.size()) return true;
  const Kernel::Point_2& b = sites[far].first;
  for (const auto& site : sites)
    if (CGAL::orientation(a, b, site.first) != CGAL::COLLINEAR) return false;
  return true;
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

DelaunayMesh DelaunayTriangulation(const std::vector<std::pair<FPOINT, int>>& sites) {
  std::vector<std::pair<Kernel::Point_2, int>> input;
  input.reserve(sites.size());
  for (const auto& [p, index] : sites) input.emplace_back(ToPoint(p), index);
  MeshTriangulation triangulation;
  if (AllCollinear(input)) {
    // The library's one-dimensional insertion walks along the line from where it starts; in
    // their order along the line each site goes in next to the one before.
    std::sort(input.begin(), input.end());
    MeshTriangulation::Vertex_handle last;
    for (const auto& [p, index] : input) {
      last = last == MeshTriangulation::Vertex_handle() ? triangulation.insert(p)
                                                        : triangulation.insert(p, last->face());
      last->info() = index;
    }
  } else {
    triangulation.insert(input.begin(), input.end());
  }
  DelaunayMesh mesh;
  mesh.edges = Edges(triangulation);
  if (triangulation.dimension() < 2) return mesh;
  for (auto f = triangulation.all_faces_begin(); f != triangulation.all_faces_end(); ++f)
    f->info() = -1;
  int next = 0;
  for (auto f = triangulation.finite_faces_begin(); f != triangulation.finite_faces_end(); ++f) {
    f->info() = next++;
    mesh.triangles.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
  }
  mesh.neighbours.reserve(mesh.triangles.size());
  for (auto f = triangulation.finite_faces_begin(); f != triangulation.finite_faces_end(); ++f)
    mesh.neighbours.push_back(
        {f->neighbor(0)->info(), f->neighbor(1)->info(), f->neighbor(2)->info()});
  return mesh;
}
