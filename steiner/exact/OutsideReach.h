#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "geometry/SteinerTree.h"
#include "steiner/exact/BottleneckDistance.h"
#include "steiner/exact/TerminalGrid.h"

// How far a subtree's Steiner point can lie from the terminals outside the subtree.
//
// Let a construction step join the terminals of a set S below its Steiner point s, and let it be
// part of a full component F of a Steiner minimal tree. The rest of F, its edges outside the
// step, is a full tree over the other terminals R of F and s (a leaf there: s keeps one edge
// up). Every edge f of it cuts F so that all of S lies on s's side (the step is connected and
// holds no such edge), so f is no longer than the bottleneck distance from any terminal y beyond
// it to any terminal of S, at most beta(y), the least of those. Hung from s, the rest of F is s,
// its edge up and a full binary tree with |R| <= n - |S| leaves, so some leaf y is at most
// 1 + floor(log2(n - |S|)) edges from s, each with y beyond it: |s - y| <= hops * beta(y).
// A stretch of the step's arc where no terminal outside S is that close holds no Steiner point
// of a step that can be in a Steiner minimal tree. The bound holds in every Steiner minimal tree
// (no edge is longer than a bottleneck distance across it, ties included).
//
// It cuts where the spanning tree's edges fall into groups far apart: a step whose terminals lie
// in every group of a level has every outside terminal within that level's largest edge, so its
// Steiner point lies among the groups' terminals, not in the gaps between them. Terminals in a
// group the step does not touch have one bound for the group: the bottleneck distance is an
// ultrametric, so from inside the group it is at most the larger of the group's largest edge and
// the distance to one of its terminals.
//
// Levels are kept only where their groups are so far apart that the searches stay near the
// step; on sets without such gaps (uniform fields, lattices) there is none and nothing is done.
class OutsideReach {
 public:
  OutsideReach(const std::vector<DPOINT>& points, const BottleneckDistance& bottleneck);

  bool Active() const { return !levels_.empty(); }

  // Whether some point within `reach` of `middle` can be the Steiner point of a step over the
  // sorted `set`; `terminals` holds every point, for the search near `middle`.
  bool MayHold(std::span<const int> set, DPOINT middle, double reach,
               const TerminalGrid& terminals) const;
  // The largest edge inside a group of the finest level: a search about the groups cannot tell
  // apart places much closer than this. 0 when there is no level.
  double Resolution() const { return levels_.empty() ? 0.0 : levels_.front().within; }
  // Whether some disc of radius `reach` whose centre lies within `spread` of `middle` can pass
  // MayHold: false only where, at some level, every such disc fails the test of the root by far
  // more than the rounding of either computation, so that MayHold fails for each. One test for
  // the pieces of a long arc far from the root's group, each of which MayHold would fail.
  bool RootMayBeNear(std::span<const int> set, DPOINT middle, double spread, double reach) const;
  // The terminals of each group of the finest level; none when there is no level.
  std::vector<std::vector<int>> Groups() const;

 private:
  // The spanning tree without its groups - 1 longest edges.
  struct Level {
    int groups = 0;
    double within = 0.0;            // the longest edge left in a group
    std::vector<int> groupOf;       // per point
    std::vector<int> firstOf;       // a point of each group
    std::vector<DPOINT> low, high;  // each group's bounding box
  };
  bool LevelMayHold(const Level& level, std::span<const int> set, DPOINT middle, double reach,
                    double hops, const TerminalGrid& terminals) const;
  double LeastBottleneck(std::span<const int> set, int y) const;

  const std::vector<DPOINT>& pts_;
  const BottleneckDistance& bsd_;
  std::vector<Level> levels_;
};
