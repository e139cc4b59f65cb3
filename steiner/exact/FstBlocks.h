#pragma once

#include <vector>

#include "steiner/exact/SteinerFst.h"

// One independent part of the concatenation: the full trees of a block of the hypergraph and the
// terminals they touch.
struct FstBlock {
  std::vector<int> terminals;  // sorted
  std::vector<int> fsts;       // sorted indices into the full trees
};

// The blocks of the hypergraph of full trees over `terminals` terminals: its incidence graph
// (terminals on one side, full trees on the other) split at the terminals whose removal
// disconnects it. A full tree whose own removal disconnects it keeps the parts it joins in one
// block, so blocks meet in terminals only and every full tree is in exactly one block. A set of
// full trees is a spanning tree of the hypergraph exactly when its trees in every block span
// that block's terminals without a cycle: a cycle never leaves a block, and the blocks hang
// together as a tree, so their terminal counts less one add up to n - 1. The blocks are ordered
// by their smallest full tree.
std::vector<FstBlock> FstBlocks(int terminals, const std::vector<FullSteinerTree>& fsts);
