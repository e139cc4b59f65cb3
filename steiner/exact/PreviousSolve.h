#pragma once

#include <memory>
#include <vector>

#include "geometry/SteinerTree.h"
#include "steiner/exact/FstReuse.h"
#include "steiner/exact/SteinerFst.h"

// What a solve leaves for the next one when the points change a little between them (a drag
// step moves one point): the tree it found and what its full-tree generation built.
//
// The tree: any spanning tree in the hypergraph of the new full trees is a feasible solution of
// the concatenation, so a first solution made from it can only let the search discard sooner
// what its bounds already rule out; the optimum the search proves does not depend on where it
// started.
//
// The generation: nearly all of a solve. Its construction steps that the move cannot have
// changed are taken over, so the new generation keeps exactly the full trees a generation from
// scratch keeps (see FstReuse.h for why).
struct PreviousSolve {
  int points = 0;                               // the document's points it was over
  SteinerTree tree;                             // its nodes below `points` are those points
  std::shared_ptr<const FstMemory> generation;  // none when the generation did not complete
};

// The previous tree's full components whose terminal sets are generated full trees (each as the
// shortest such tree), then the spanning tree's edges, shortest first, joining what is left
// apart: a spanning tree in the hypergraph of `fsts`, as indices into it. `terminalOf` maps the
// document's points to the distinct points the full trees are over. Empty when the previous
// solve was over another number of points.
std::vector<int> StartFromPrevious(const PreviousSolve& previous,
                                   const std::vector<int>& terminalOf, int distinct,
                                   const std::vector<FullSteinerTree>& fsts);
