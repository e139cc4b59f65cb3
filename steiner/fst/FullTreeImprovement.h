#pragma once

#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/SteinerTree.h"
#include "steiner/fst/SmallFullTree.h"

// A Steiner network under construction: nodes 0 to terminals - 1 are the terminals, the
// Steiner points come after them; each node lists its neighbours.
struct CNetwork {
  explicit CNetwork(std::vector<DPOINT> terminalPositions);
  void AddEdge(int a, int b);
  void RemoveEdge(int a, int b);
  int AddSteinerPoint(DPOINT at);
  // Adds a full tree whose terminal i is node terminalNodes[i].
  void AddFullTree(const SmallFullTree& fst, std::span<const int> terminalNodes);
  // Every edge once, the lower node first.
  std::vector<std::pair<int, int>> Edges() const;
  bool IsTerminal(int v) const { return v < terminals; }

  int terminals;
  std::vector<DPOINT> position;
  std::vector<std::vector<int>> neighbours;
};

// Local improvement: wherever two edges at a terminal meet under 120 degrees, a Steiner point
// joined to the terminal and the two far ends takes their place, and the full component it
// lands in (its Steiner points and the terminals around them) is built anew by Melzak's
// construction on its topology. A change that does not give a valid, shorter component is
// undone, so every Steiner point keeps three edges at 120 degrees. `step` is called once per
// attempt; when it returns false the improvement stops (the network is still valid) and so
// does this, returning false.
bool ImproveNetwork(CNetwork& network, const std::function<bool()>& step);
