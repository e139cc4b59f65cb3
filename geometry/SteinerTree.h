#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// A point computed in double precision (Steiner points of the exact and FST networks).
struct DPOINT {
  double x;
  double y;
};

// A Steiner tree over the document's points. Node indices: 0 to n - 1 are the document's points
// (the terminals), n and up are entries of `steinerPoints`. Every Steiner point has exactly three
// neighbours meeting at 120 degrees; `length` is the sum of the edge lengths in double.
struct SteinerTree {
  std::vector<DPOINT> steinerPoints;
  std::vector<std::pair<int, int>> edges;
  double length = 0.0;
  std::uint32_t timeMs = 0;
};

// The exact optimum: the best tree found, with what is proven about it.
struct OptimalSteinerTree : SteinerTree {
  double lowerBound = 0.0;  // proven: no tree over the points is shorter
  bool optimal = false;     // lowerBound == length within the solver's tolerance
  int fsts = 0;             // full Steiner trees kept after pruning
  bool sizeLimit = false;   // not proven because the search reached its size limit
};
