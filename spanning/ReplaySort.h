#pragma once

#include <cstdint>
#include <functional>

#include "geometry/Types.h"

// How much of the candidate table the replayed ordering may hold at once.
struct CReplayOptions {
  // Bytes held at once. A part of the table is stored (its lengths and keys) only once it fits
  // next to the bitsets of the partition steps that led to it, a bit per entry of each part they
  // split; larger parts are replayed from the node positions. The bitsets count against the
  // budget but are not cut by it: they add up to the parts split on the way to the part in hand,
  // a bit per entry each. At the largest node count that is about 165 MB on a generated field
  // (the first left parts keep 0.4 to 0.7 of their range, so ten steps come before a part fits),
  // and the whole process stays under 190 MB on a generated field, on the whole lattice of
  // 256 x 128 points in rows and on points drawn on a small lattice. Only a run of steps that
  // each leave a right part almost as long as their range could take more; a bound for every
  // input would need another description of such steps.
  std::uint64_t budgetBytes = std::uint64_t{160} << 20;
  // A table up to this size is stored whole, which is faster than replaying it.
  std::uint64_t wholeTableBytes = std::uint64_t{512} << 20;
};

// Receives the ordered entries in order, a run at a time; returns false to stop the ordering.
using EdgeRunSink = std::function<bool(const float* length, const std::uint32_t* key, int count)>;

// The candidate table of `count` nodes as the table method fills it (pair (i, j) in (i, j) order,
// its squared length rounded to float, key (i << 16) + j), ordered exactly as SortEdgePrefix
// orders it with `bound`, and delivered to `sink` from entry 0 up to the prefix end, without
// holding more than the budget of entries at once. An infinite bound gives the whole ordered
// table. Returns how many entries were delivered: the prefix end, unless the sink stopped.
int ReplaySortedPrefix(const FPOINT* nodes, int count, float bound, const CReplayOptions& options,
                       const EdgeRunSink& sink);

// The most runs of one length each a part of `entries` entries may have for the replay to take
// its steps run by run: few enough that a step over them costs a small share of reading the part.
int MostLengthRuns(int entries);
