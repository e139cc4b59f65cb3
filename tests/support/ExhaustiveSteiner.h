#pragma once

#include <vector>

#include "geometry/SteinerTree.h"
#include "geometry/Types.h"

// The length of a Steiner minimal tree over at most 8 points, by exhaustive search: for every
// subset, every full topology in both orientations of each Melzak step (each construction walked
// back into a real tree and measured edge by edge, so every candidate is a tree that exists), then
// the best union of full trees joined at shared points. Slow and plain on purpose: it checks the
// solvers. Returns 0 for fewer than two points.
double ExhaustiveSteinerLength(const std::vector<DPOINT>& points);
double ExhaustiveSteinerLength(const std::vector<FPOINT>& points);
