#pragma once

#include <vector>

#include "geometry/SteinerTree.h"
#include "steiner/exact/SteinerFst.h"

// A first solution of the concatenation from a Steiner tree found another way (the FST
// network): each of its full components that has the terminals of a generated full tree is
// replaced by the shortest such tree, and the spanning tree's edges, shortest first, join what
// is left apart. The result is a spanning tree in the hypergraph of `fsts`, as indices into it.
// `terminalOf` maps the tree's terminals (its nodes below terminalOf.size()) to the distinct
// points the full trees are over; the first distinct - 1 full trees are the spanning tree's edges.
std::vector<int> StartFromTree(const SteinerTree& tree, const std::vector<int>& terminalOf,
                               int distinct, const std::vector<FullSteinerTree>& fsts);

// A spanning tree in the hypergraph of `fsts` over `terminals` terminals rounded from a fractional
// solution `x` of the concatenation: the trees taken greedily by decreasing x (then by length per
// pair joined) whenever they join separate parts, then the rest the same way by length per pair
// until everything is joined. Empty when the trees cannot span the terminals.
std::vector<int> RoundToTree(int terminals, const std::vector<FullSteinerTree>& fsts,
                             const std::vector<double>& x);
