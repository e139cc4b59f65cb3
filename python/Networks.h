#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/SteinerTree.h"
#include "geometry/Types.h"

class CQuelvoDoc;

// A network of the document, copied out of it: what the package's result objects hold.
struct NetworkData {
  double length = 0.0;
  std::vector<DPOINT> steinerPoints;
  std::vector<std::pair<int, int>> edges;  // over the points, then the Steiner points
  std::optional<std::uint32_t> timeMs;     // none where the document keeps no time
  // The exact optimum's proof.
  bool exact = false;
  double lowerBound = 0.0;
  bool optimal = false;
  int fullTrees = 0;
};

// The minimum spanning network of the document (it has one).
NetworkData MstData(const CQuelvoDoc& doc);
// The Steiner network of the random search or of Steiner A1 (the document has one).
NetworkData SteinerData(const CQuelvoDoc& doc);
NetworkData TreeData(const SteinerTree& tree);
NetworkData OptimalData(const OptimalSteinerTree& tree);

// The dictionary the package turns into a result object: "length", "steiner_points" ((s, 2)
// float64 array), "edges" ((m, 2) int32 array), "time" (seconds or None) and, for the
// optimum, "lower_bound", "optimal", "full_trees". Needs the GIL.
pybind11::dict NetworkDict(const NetworkData& network);

// The points as an (n, 2) float32 array. Needs the GIL.
pybind11::array PointArray(const std::vector<FPOINT>& points);
