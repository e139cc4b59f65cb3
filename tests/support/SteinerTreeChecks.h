#pragma once

#include <string>
#include <vector>

#include "geometry/SteinerTree.h"
#include "geometry/Types.h"

// Every broken property of `tree` as a Steiner tree over `terminals`, one line each; empty when
// it is sound: edges name existing nodes, n + s - 1 edges, connected and acyclic over all nodes,
// every Steiner point of degree 3 with each angle between its edges at 120 degrees (to
// `angleTolerance` radians), and the reported length equal to the one recomputed from the edges
// (to `lengthTolerance`, relative to the length).
std::vector<std::string> CheckSteinerTree(const std::vector<FPOINT>& terminals,
                                          const SteinerTree& tree, double angleTolerance = 1e-6,
                                          double lengthTolerance = 1e-9);

// Length of `tree` recomputed from its edges, in double.
double RecomputedLength(const std::vector<FPOINT>& terminals, const SteinerTree& tree);
