#pragma once

#include <vector>

#include "geometry/SteinerTree.h"

// The corners of the convex hull of `points`, counterclockwise, by exact predicates; points in
// the middle of an edge are left out. Fewer than three when the points lie on one line.
std::vector<DPOINT> PlaneHullCorners(const std::vector<DPOINT>& points);
