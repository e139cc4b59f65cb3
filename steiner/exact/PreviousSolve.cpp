#include "steiner/exact/PreviousSolve.h"

#include "steiner/exact/FstStart.h"

std::vector<int> StartFromPrevious(const PreviousSolve& previous,
                                   const std::vector<int>& terminalOf, int distinct,
                                   const std::vector<FullSteinerTree>& fsts) {
  if (previous.points != static_cast<int>(terminalOf.size())) return {};
  return StartFromTree(previous.tree, terminalOf, distinct, fsts);
}
