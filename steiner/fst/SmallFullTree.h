#pragma once

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/SteinerTree.h"

// A full topology over k >= 2 terminals, rooted at terminal k - 1: merge j joins two earlier
// nodes into node k + j, which is Steiner point j. Nodes 0 to k - 2 are the other terminals;
// the last merge is joined to the root. Every Steiner point thus has its two merged nodes and
// the node above it as neighbours.
struct FullTopology {
  std::vector<std::array<int, 2>> merges;
};

// A full Steiner tree over terminals 0 to k - 1: Steiner point j is node k + j, every terminal
// is a leaf, every Steiner point has three edges meeting at 120 degrees, every edge has a
// positive length.
struct SmallFullTree {
  std::vector<DPOINT> steinerPoints;
  std::vector<std::pair<int, int>> edges;
  double length = 0.0;
};

// Every full topology over k terminals (1 for 3, 3 for 4, 15 for 5, ...).
std::vector<FullTopology> FullTopologies(int k);

// The full tree of `topology` over `terminals` by Melzak's construction, with the equilateral
// point of merge j on the left of its first node's point towards its second's when bit j of
// `leftSides` is set. Nothing when the construction does not close: some Steiner point would
// leave its arc (an angle of 120 degrees or more at a terminal forces it onto the terminal) or
// an edge would be too short for its direction to be known.
std::optional<SmallFullTree> BuildFullSteinerTree(std::span<const DPOINT> terminals,
                                                  const FullTopology& topology, unsigned leftSides);
// The same with the sides given merge by merge (non-zero: left), for topologies of any size.
std::optional<SmallFullTree> BuildFullSteinerTree(std::span<const DPOINT> terminals,
                                                  const FullTopology& topology,
                                                  std::span<const char> leftSides);

// The full tree of `topology`, whichever side each equilateral point lies on; the tree of a
// topology is unique when it exists. Tries every choice of sides, so it takes at most 22
// terminals.
std::optional<SmallFullTree> BuildFullSteinerTree(std::span<const DPOINT> terminals,
                                                  const FullTopology& topology);

// The shortest full tree over the terminals among all their full topologies, if any has one.
std::optional<SmallFullTree> ShortestFullSteinerTree(std::span<const DPOINT> terminals);

// Whether the three edges at `centre` towards a, b and c meet at 120 degrees: their unit vectors
// add up to nothing, to `tolerance`.
bool MeetsAt120(DPOINT centre, DPOINT a, DPOINT b, DPOINT c, double tolerance);
