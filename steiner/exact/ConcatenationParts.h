#pragma once

#include <chrono>
#include <vector>

#include "steiner/exact/FstIncompatibility.h"
#include "steiner/exact/SteinerExact.h"
#include "steiner/exact/SteinerFst.h"

// The concatenation part by part: the blocks of the full trees' hypergraph (see FstBlocks.h) are
// independent problems, so the optimum is the union of their optima and the bound the sum of
// their bounds. The parts are solved on the threads the options give, each in its own program,
// and joined in block order, so `chosen`, `lowerBound` and the counts do not depend on the number
// of threads. A part stopped by the limit keeps its share of `start` and bounds its length by its
// last relaxation or by the Steiner ratio over its spanning tree's edges, the larger. `chosen`
// (one flag per full tree, all 0 on entry) receives the trees taken; `result` the counts, the
// times (summed over the parts) and `stopped`. Each part takes the `incompatible` pairs of its
// own trees (see Concatenate). False when the solver failed.
bool ConcatenateParts(int terminals, const std::vector<FullSteinerTree>& fsts,
                      const std::vector<int>& start, const SmtOptions& options,
                      std::chrono::steady_clock::time_point deadline, std::vector<char>& chosen,
                      double& lowerBound, SmtResult& result, const FstPairs& incompatible = {});
