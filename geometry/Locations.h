#pragma once

#include <utility>
#include <vector>

#include "geometry/SteinerTree.h"
#include "geometry/Types.h"

// The distinct locations of a set of nodes and how the nodes share them: each location is named
// by its first node, and the further nodes at a location are chained behind it. Equal floats
// are one location, so 0 and -0 are.
struct CLocations {
  std::vector<int> first;                     // first node at each node's location
  std::vector<int> nextCopy;                  // next node at the same location, -1 after the last
  std::vector<std::pair<FPOINT, int>> sites;  // one per location in node order, with its first node
};

CLocations GroupLocations(const FPOINT* nodes, int count);

// The point to measure a set from: `lowest` when every point's offset from it is exact in
// double (so distinct points keep distinct offsets and the offsets add back to the points),
// else the origin. Offsets of floats whose exponents lie far apart (3e38 beside 1) round, and
// would merge points.
DPOINT ExactOrigin(const FPOINT* points, int count, DPOINT lowest);

// The distinct locations of a set of points, each relative to the lowest one (least x, then
// least y) or to the origin where those offsets would round (see ExactOrigin): a construction
// over them sees the same numbers wherever the field lies, so a set moved by an offset the
// floats hold exactly gets the moved result, and tolerances follow the set's own extent.
struct CRelativeLocations {
  DPOINT origin{0.0, 0.0};
  std::vector<DPOINT> position;  // each location, relative to origin, in (x, y) order
  std::vector<int> firstPoint;   // the lowest index of a point at each location
  std::vector<int> ofPoint;      // the location of each point
};

CRelativeLocations RelativeLocations(const FPOINT* points, int count);
