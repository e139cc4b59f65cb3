#pragma once

#include <utility>
#include <vector>

#include "geometry/Types.h"
#include "steiner/exact/SteinerFst.h"

// Pairs (a, b), a < b, of full trees that no Steiner minimal tree holds both of, so that
// x_a + x_b <= 1 is valid for every optimum: they share two or more terminals (a cycle), two of
// their edges meet at a shared terminal at less than 120 degrees, or an edge of one crosses an
// edge of the other. A union of full trees as short as the optimum is itself a Steiner minimal
// tree, where no edges cross and every angle is at least 120 degrees. Each test allows for the
// rounding of the Steiner points: a pair is listed only when the fault is plain. `terminals` are
// the points the trees' terminal indices refer to; `extent` their largest coordinate, `spanning`
// the length of their spanning tree (the scale of the generation's ties).
using FstPairs = std::vector<std::pair<int, int>>;
FstPairs IncompatibleFsts(const std::vector<DPOINT>& terminals,
                          const std::vector<FullSteinerTree>& fsts, double extent, double spanning);
