#pragma once

#include <atomic>
#include <cstdint>

#include "geometry/SteinerTree.h"
#include "geometry/Types.h"

// How the greedy concatenation ranks the candidate full trees.
enum class EFstRanking {
  kGain,   // the length it saves over the spanning edges it replaces
  kRatio,  // that saving per unit of its own length
};

struct FstOptions {
  int maxTerminals = 4;  // candidates of 3 to this many terminals (3 to 5)
  EFstRanking ranking = EFstRanking::kRatio;
  bool improve = true;         // Steiner points inserted where two edges meet under 120 degrees
  int bothRankingsUpTo = 256;  // sets of at most this many points are built both ways
};

// A worker thread's hold on a solve: `cancel` is read now and then and stops the solve when
// set; `progress` counts units of work done (candidates built, then candidates taken).
struct FstControl {
  const std::atomic<bool>* cancel = nullptr;
  std::atomic<std::int64_t>* progress = nullptr;
};

enum class EFstStatus { kDone, kTooManyPoints, kCancelled };

// What a solve holds per point at its peak (triangulation, candidates, dynamic tree, network):
// its caller reserves it up front, so a set too big for the memory fails before it starts.
inline constexpr std::uint64_t kFstNetworkBytesPerPoint = 1024;

// A Steiner tree over the `count` points by greedy concatenation of small full Steiner trees:
// candidates of a few terminals from neighbouring Delaunay triangles of the distinct
// locations, taken in order of what they save over the bottleneck edges of the spanning tree
// they replace, as long as each joins separate components; the spanning edges left close the
// tree. Points at one location are one terminal, the copies joined to the first by edges of
// length zero. Only kDone fills `tree`; an allocation failure throws std::bad_alloc and leaves
// it alone. More than kMaxNodes points are refused.
EFstStatus BuildFstNetwork(const FPOINT* points, int count, SteinerTree& tree,
                           const FstOptions& options = {}, const FstControl& control = {});
