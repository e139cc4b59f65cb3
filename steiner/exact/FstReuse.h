#pragma once

#include <vector>

#include "geometry/SteinerGeometry.h"
#include "geometry/SteinerTree.h"
#include "steiner/exact/BottleneckDistance.h"

// The full-tree generation of a drag step from the generation before it, where one point (or a
// few) moved a little. The generation builds the construction steps (the subtrees of Melzak's
// construction, as equilateral points with feasible arcs) bottom-up by pairing two smaller
// parts, and most of its time goes into those pairings. A pairing of two parts that did not
// change is taken over from the generation before when the move cannot have changed its
// outcome; every other pairing is made anew, and every full tree is tried anew from the steps.
//
// Why a pairing can be taken over. What Combine and the pairing's filters decide about two
// parts p and q depends on (a) the parts themselves, (b) the bottleneck distances among the
// terminals of p and q, and (c) through the lune tests, on which terminals lie in the regions
// they look at. No other terminal and no other figure takes part: the clock's, the size limit's
// and the per-list maxima of the filters only bound what the exact tests decide per pair. So
// the outcome is the same as before when
//   - neither part changed: a terminal that did not move, or a step taken over itself;
//   - no terminal of either part moved or has a bottleneck distance to another terminal that
//     changed (the move changes the spanning tree, and with it distances anywhere along its
//     changed paths): such terminals are marked changed, the steps over them are made anew;
//   - no lune test of the pairing can see a moved point at its old or new place. Every such
//     test asks whether a terminal lies close to two points of the subtree being built, each
//     edge no longer than B, the largest bottleneck distance among the parts' terminals (so
//     no longer than the spanning tree's longest edge L): the edge from the new Steiner point
//     s to a child's Steiner point (s lies within B plus the child's Far of its equilateral
//     point e, and the child's point on the segment from s to e), the edges below the child,
//     the front of the child's Steiner point (within B of it) and the edge to a terminal child
//     (within B of it). Every point those tests look at is within Far + 2B of the child's
//     equilateral point (a terminal child: its own place, Far 0). A part is `near` when a moved
//     point's old or new place is within Far + 2L of its equilateral point; a pairing with no
//     near part sees the same terminals as before.
// A part that changed, a changed terminal and a near part are `must` parts: every pairing with
// one is made anew, the others are taken over (as the steps they made, relabelled to the new
// order of the points). The steps at each size are then exactly those a generation from
// scratch makes, and since the full trees are tried anew over them with the same tests, the
// full trees are those it keeps.

// What a generation leaves for the next.
struct FstMemory {
  std::vector<DPOINT> points;  // the distinct points it was over
  bool floats = false;         // every point was exactly a float (the known trees need it)
  std::vector<steiner_geometry::ArcStep> steps;
  std::vector<int> pool;                 // 0 to n - 1, then the steps' sorted terminal sets
  std::vector<std::vector<int>> bySize;  // the codes of the steps over k terminals
};

// How the points moved since the generation before.
struct FstMove {
  std::vector<int> newOfOld;   // each old terminal's index now, -1 for one that moved
  std::vector<int> oldOfNew;   // each terminal's index before, -1 for one that moved
  std::vector<DPOINT> places;  // where the moved points were and are
  std::vector<char> changed;   // per terminal now: moved, or a bottleneck distance changed
};

// More moved points than this and the generation starts from scratch.
inline constexpr int kMostMovedPoints = 4;

// Whether `points` can reuse `before`: as many points, at most kMostMovedPoints of them moved,
// the same exactness of floats; then the move, with the changes of the bottleneck distances
// (`now` over `points`).
bool PlanFstReuse(const FstMemory& before, const std::vector<DPOINT>& points,
                  const BottleneckDistance& now, FstMove& move);

// Every point is exactly a float.
bool AllFloats(const std::vector<DPOINT>& points);
