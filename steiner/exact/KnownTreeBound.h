#pragma once

#include <cstddef>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/SteinerTree.h"

// A tree known over a set of terminals bounds every part of a Steiner minimal tree that joins
// them: the FST network over the set (a good heuristic tree, several times stronger on a lattice
// than a spanning tree under bottleneck distances), remembered per set, since the construction
// meets one set many times. The network takes float points, so a set holding a point that is no
// float has no known tree.
class KnownTreeBound {
 public:
  explicit KnownTreeBound(const std::vector<DPOINT>& points);

  struct Known {
    double length = 0.0;  // infinite when there is no known tree
    bool full = false;    // the tree is a single full tree over the whole set
    // Its Steiner points and edges; a node i below the set's size is its i-th terminal.
    std::vector<DPOINT> steinerPoints;
    std::vector<std::pair<int, int>> edges;
    // How far x is from the tree over `set` of `points`: the shortest way to join x to it, at a
    // terminal or at a point of an edge. Infinite when there is no known tree.
    double DistanceTo(DPOINT x, const std::vector<DPOINT>& points, std::span<const int> set) const;
  };
  // The known tree over the sorted `set` (three or more terminals); the reference stays valid
  // for the bound's lifetime.
  const Known& Of(std::span<const int> set);
  // What the remembered sets hold, for the generation's size limit.
  std::size_t Bytes() const { return bytes_; }

 private:
  struct SetHash {
    std::size_t operator()(const std::vector<int>& set) const;
  };
  Known Build(std::span<const int> set) const;

  const std::vector<DPOINT>& pts_;
  bool floats_;  // every point is exactly a float
  std::unordered_map<std::vector<int>, Known, SetHash> known_;
  std::vector<int> key_;
  std::size_t bytes_ = 0;
};
