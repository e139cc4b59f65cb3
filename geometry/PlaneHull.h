#pragma once

#include <vector>

#include "geometry/SteinerTree.h"

// The corners of the convex hull of `points`, counterclockwise, by exact predicates; points in
// the middle of an edge are left out. Fewer than three when the points lie on one line.
std::vector<DPOINT> PlaneHullCorners(const std::vector<DPOINT>& points);

// Each point's place along the boundary of the hull with these `corners`: 0 up, counterclockwise
// from the first corner, for the points on it (corners and points exactly on an edge, by exact
// predicates); -1 for the points inside.
std::vector<int> PlaneHullPlaces(const std::vector<DPOINT>& points,
                                 const std::vector<DPOINT>& corners);
