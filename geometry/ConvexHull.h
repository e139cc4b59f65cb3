#pragma once

#include <vector>

#include "geometry/Types.h"

// Sign of the turn a -> b -> c, computed exactly: 1 counter-clockwise, -1 clockwise, 0 when the
// three lie on one line (or two of them coincide).
int Orientation(const FPOINT& a, const FPOINT& b, const FPOINT& c);

// The corners of the convex hull, clockwise, starting at the highest point (the leftmost of
// several). Points in the middle of an edge are left out; of coincident points the lowest index
// stands for their place. A set with one place gives one entry, a set on one line its two ends.
std::vector<int> HullCorners(const FPOINT* points, int n);

// Whether the set has a single highest place and no point in the middle of a hull edge, given
// the corners from HullCorners.
bool HullHasNoTies(const FPOINT* points, int n, const std::vector<int>& corners);
