#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>

class CQuelvoDoc;
struct FPOINT;
struct SteinerTree;
struct OptimalSteinerTree;

// The document's results as the dictionaries the package turns into its result objects:
// "length", "steiner_points" ((s, 2) array), "edges" ((m, 2) int32 array over the points then the
// Steiner points), "time" (seconds) and, for the optimum, "lower_bound", "optimal", "full_trees".
// Called with the GIL held, on data no other thread changes meanwhile.

// The minimum spanning network of the document (it has one).
pybind11::dict MstNetwork(const CQuelvoDoc& doc);
// The Steiner network of the random search or of Steiner A1 (the document has one).
pybind11::dict SteinerNetwork(const CQuelvoDoc& doc);
pybind11::dict TreeNetwork(const SteinerTree& tree);
pybind11::dict OptimalNetwork(const OptimalSteinerTree& tree);

// The points as an (n, 2) float32 array.
pybind11::array PointArray(const FPOINT* points, int count);
