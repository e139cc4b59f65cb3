#pragma once

#include <optional>
#include <vector>

#include "geometry/SteinerGeometry.h"
#include "geometry/SteinerTree.h"
#include "steiner/exact/BottleneckDistance.h"
#include "steiner/exact/TerminalHull.h"

// The full-tree generation of a drag step from the generation before it, where one point (or a
// few) moved a little. The generation builds the construction steps (the subtrees of Melzak's
// construction, as equilateral points with feasible arcs) bottom-up by pairing two smaller
// parts, and most of its time goes into those pairings. A pairing of two parts that did not
// change is taken over from the generation before when the move cannot have changed its
// outcome; every other pairing is made anew, and every full tree is tried anew from the steps.
//
// Why a pairing can be taken over. What Combine and the pairing's filters decide about two
// parts p and q depends on (a) the parts themselves, (b) the bottleneck distances among their
// terminals, and (c) through the lune tests, on which terminals lie in the regions those look
// at. No other terminal and no other figure decides: the search radii from the spanning tree's
// longest edge and the per-list maxima of the filters only bound what the exact tests decide
// per pair. So the outcome is the one before when
//   - both parts are unchanged: a terminal that did not move, or a step taken over (or made
//     anew and found equal to the old one: the same children and the same feasible arc);
//   - no terminal of theirs moved or has a bottleneck distance to another terminal that
//     changed (the move changes the spanning tree, and the distances along its changed paths,
//     anywhere): such terminals are `changed`, and so is every step made anew;
//   - no lune test of the pairing can see a moved point at its old or new place. Let B be the
//     larger of the pairing's bound (the least bottleneck distance between the two sets) and
//     the largest bottleneck distance within either set. Each test asks whether a terminal lies
//     within an edge's length of points of the subtree being built, the edge no longer than B:
//     the new Steiner point s, within B + Far of a child's equilateral point e; the child's
//     feasible points, within Far of e; the child's Steiner point as seen from s, on the
//     child's circle through e (within two radii of e, and Far is at least the square root of
//     3 radii); a terminal child itself. The edges below a child are no longer than B either:
//     the bottleneck distance is an ultrametric, so from a grandchild's terminals to the other
//     side it is at most the larger of the child's own largest and the bound. So every point
//     those tests look at lies within 1.16 Far + 2B of a child's e (a terminal child: its own
//     place, Far 0), and a pairing none of whose children has a moved place that close sees
//     the same terminals as before.
// A changed part, and a part within 1.16 Far + 2L of a moved place (L, the spanning tree's
// longest edge, bounds every B), are `listed`: they start pairings with every part of the other
// size, and of those the pairings that must be made anew are. The steps over each number of
// terminals are then those a generation from scratch makes, and since the full trees are tried
// anew over them with the same tests, the full trees kept are those it keeps. (One thing can
// differ: the lune test of an edge to a terminal child cuts the arc terminal by terminal in the
// order the terminals' grid lists them, which moves with the points, and where two such cuts
// meet the arc may come out shorter in one order. What one order cuts more is where a terminal
// lies in that edge's lune, where no kept full tree has its Steiner point.)

// What a generation leaves for the next.
struct FstMemory {
  std::vector<DPOINT> points;        // the distinct points it was over
  bool floats = false;               // every point was exactly a float (the known trees need it)
  bool hullClip = false;             // its arcs were cut back to the terminals' hull
  bool hullFaces = false;            // its pairings were cut to the hull's faces
  std::optional<TerminalHull> hull;  // the hull it cut to, with either
  std::vector<steiner_geometry::ArcStep> steps;
  std::vector<int> pool;                         // 0 to n - 1, then the steps' sorted terminal sets
  std::vector<std::vector<int>> bySize;          // the codes of the steps over k terminals
  std::optional<BottleneckDistance> bottleneck;  // over `points`, as the generation had it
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
