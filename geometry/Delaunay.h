#pragma once

#include <array>
#include <utility>
#include <vector>

#include "geometry/Types.h"

// The edges of a Delaunay triangulation of the given locations, which must be pairwise
// distinct. Each location carries a node index; an edge is a pair of those indices. The
// predicates are exact on the float coordinates, so degenerate sets (collinear points,
// cocircular points, a single location) give a valid triangulation; among cocircular points
// the choice of diagonal is the library's.
std::vector<std::pair<int, int>> DelaunayEdges(const std::vector<std::pair<FPOINT, int>>& sites);

// The same for sites already ordered so that neighbours in the list lie near each other (along
// a space-filling curve): they go in in their order, skipping the library's own sort.
std::vector<std::pair<int, int>> DelaunayEdgesInOrder(
    const std::vector<std::pair<FPOINT, int>>& sites);

// A Delaunay triangulation of distinct sites: its edges as above, its finite triangles (node
// indices counter-clockwise) and, per triangle, the triangle across the edge opposite each
// corner (an index into `triangles`, -1 on the hull). Collinear sites have no triangles.
struct DelaunayMesh {
  std::vector<std::pair<int, int>> edges;
  std::vector<std::array<int, 3>> triangles;
  std::vector<std::array<int, 3>> neighbours;
};
DelaunayMesh DelaunayTriangulation(const std::vector<std::pair<FPOINT, int>>& sites);
