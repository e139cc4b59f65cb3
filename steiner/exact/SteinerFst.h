#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

#include "geometry/SteinerTree.h"

// A full Steiner tree: its terminals are its leaves, its Steiner points have degree 3 at 120
// degrees. Local nodes: i < terminals.size() is terminals[i], then the Steiner points.
struct FullSteinerTree {
  std::vector<int> terminals;  // sorted indices into the generator's points
  std::vector<DPOINT> steinerPoints;
  std::vector<std::pair<int, int>> edges;
  double length = 0.0;
};

// kStopped: the clock or the cancel flag ended it; kSizeLimit: its lists reached maxBytes;
// kCancelled: the cancel flag stopped even the spanning tree, so there is nothing to fall back on.
enum class FstStatus { kComplete, kStopped, kCancelled, kSizeLimit };

// What the generation may hold at most: its construction steps, their terminal sets, the lists
// the pairing reads, the full trees and the known trees' tables, each at its capacity.
inline constexpr std::size_t kFstGenerationBytes = std::size_t{1536} << 20;

struct FstMemory;

struct FstLimits {
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  const std::atomic<bool>* cancel = nullptr;
  std::atomic<int>* kept = nullptr;  // full trees kept so far, for a progress display
  std::size_t maxBytes = kFstGenerationBytes;
  int threads = 0;  // 0: every core; the full trees are the same with any number
  // The generation before, over the same points with a few moved (see FstReuse.h), and where a
  // complete generation leaves what the next one can reuse.
  const FstMemory* previous = nullptr;
  FstMemory* remember = nullptr;
  // Fewer points than this start from scratch all the same: the parts near a moved point are
  // then most of the field, and the reuse measured no faster at 100 points, a fifth faster at
  // 250.
  int reuseFrom = 200;
  // The cut of steps whose Steiner point lies too far from every terminal outside them for a
  // full tree to reach one (OutsideReach.h); off only to check a generation against one without.
  bool outsideReach = true;
  // Of that cut, the halving of the arc's pieces where they reach far beyond the groups' largest
  // edge (ShrinkByHalvingPieces); off only to check a generation against one without.
  bool outsideHalving = true;
  // The cut of subtrees no shorter than the known tree over their terminals with one of its edges
  // laid through their Steiner point (KnownTreeBound::Known::JoinCost); off only to check a
  // generation against one without.
  bool knownTreeJoin = true;
  // The cut of the feasible arcs back to the terminals' convex hull (TerminalHull.h); off only to
  // check a generation against one without.
  bool hullClip = true;
  // The cut of pairings whose parts do not lie in the faces of the hull the other's subtree
  // leaves for them (TerminalHull.h); off only to check a generation against one without.
  bool hullFaces = true;
};

struct FstSet {
  FstStatus status = FstStatus::kComplete;
  std::vector<FullSteinerTree> fsts;  // the first n - 1 are the minimum spanning tree's edges
  double mstLength = 0.0;
  std::size_t equilateralPoints = 0;  // built, up to a stop
  std::size_t takenOver = 0;          // of them, taken over from the generation before
  std::size_t peakBytes = 0;          // the most the generation's lists held, as maxBytes counts it
};

// Every full tree over distinct `points` that can be a full component of a Steiner minimal tree
// and survives the pruning tests: the minimum spanning tree's edges, and the full trees of three
// or more terminals built by Melzak's construction, bottom-up over equilateral points.
FstSet GenerateFsts(const std::vector<DPOINT>& points, const FstLimits& limits);
