#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/SteinerTree.h"

// A tree known over a set of terminals bounds every part of a Steiner minimal tree that joins
// them: the FST network over the set (a good heuristic tree, several times stronger on a lattice
// than a spanning tree under bottleneck distances), remembered per set, since the construction
// meets one set many times. The network takes float points, so a set holding a point that is no
// float has no known tree. The threads of the generation share one: what a set's tree is depends
// on the set alone, so it does not matter which thread builds it first.
//
// A lattice meets the same shape many times over, shifted: where every point of a set less its
// first one is exactly a float, the tree is built over those differences and kept per shape, and
// serves each shift of it. Distances do not change under a shift, so that tree laid at the first
// point (its Steiner points moved by the same real vector) is a tree over the set just as long,
// and whether it is one full tree is a matter of its edges alone. Which shift asks first makes
// no difference: every shift of a shape gets the same tree.
class KnownTreeBound {
 public:
  // Remembers trees while they hold at most `most` bytes.
  KnownTreeBound(const std::vector<DPOINT>& points, std::size_t most);

  struct Known {
    double length = 0.0;   // infinite when there is no known tree
    bool full = false;     // the tree is a single full tree over the whole set
    bool shifted = false;  // its nodes are relative to the set's first terminal
    // Its Steiner points and edges; a node i below the set's size is its i-th terminal.
    std::vector<DPOINT> steinerPoints;
    std::vector<std::pair<int, int>> edges;
    // What joining x to the tree over `set` of `points` adds at least: of its edges ab, the
    // Steiner tree of a, b and x less |ab| (no more than a segment from x to the edge or to a
    // terminal, since that too joins the three). Infinite when there is no known tree.
    double JoinCost(DPOINT x, const std::vector<DPOINT>& points, std::span<const int> set) const;
  };
  // The known tree over the sorted `set` (three or more terminals): in the table, where the
  // reference stays valid for the bound's lifetime, or when the table is full in `scratch`, until
  // the next call with it. `added` is what remembering it took, 0 when it was known already or
  // not remembered (for the generation's size limit).
  const Known& Of(std::span<const int> set, Known& scratch, std::size_t& added);

 private:
  // A set's key: its shape (a 0, then each point less the first one), or where a difference is
  // no float its own points (a 1, then the points), all exact floats.
  void KeyOf(std::span<const int> set, std::vector<float>& key) const;
  static std::size_t Hash(std::span<const float> key);
  // Looked up by a span of the key, stored under a copy of it.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::span<const float> key) const { return Hash(key); }
  };
  struct KeyEqual {
    using is_transparent = void;
    bool operator()(std::span<const float> a, std::span<const float> b) const {
      return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
  };
  // The tree over the key's points.
  static Known Build(std::span<const float> key);

  const std::vector<DPOINT>& pts_;
  bool floats_;  // every point is exactly a float
  const std::size_t most_;
  std::atomic<std::size_t> held_{0};
  // The sets by their hash in shards, each under its own lock, so that threads seldom wait.
  struct Shard {
    std::mutex lock;
    std::unordered_map<std::vector<float>, Known, KeyHash, KeyEqual> known;
  };
  static constexpr std::size_t kShards = 64;
  std::array<Shard, kShards> shards_;
};
