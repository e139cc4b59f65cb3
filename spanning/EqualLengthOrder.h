#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Types.h"
#include "spanning/PairTable.h"
#include "spanning/ReplaySort.h"

// A range of the candidate table whose entries all have one float length, [lo, hi] of the
// stage `reader` reads, in the order the table's ordering (quicksort, then the insertion pass)
// leaves it, delivered to `sink` without a comparison: a partition step over equal lengths
// depends on the positions of its range alone (see EqualLengthOrder.cpp), and the insertion
// pass moves no equal length. False once the sink has said stop.
bool WalkEqualLengths(replay::CReader& reader, int lo, int hi, const EdgeRunSink& sink);

// That walk cut into segments of at most `most` entries (4096 or more) that read apart: each
// segment, walked through any reader of the stage, delivers what the whole walk delivers at its
// turn, so that segments may be read side by side and delivered in order.
class CEqualLengthSegments {
 public:
  CEqualLengthSegments(int lo, int hi, int most);
  ~CEqualLengthSegments();
  int Count() const;
  bool Walk(int segment, replay::CReader& reader, const EdgeRunSink& sink) const;

  struct CSegment;

 private:
  std::vector<CSegment> m_segments;
};

// The same for a range whose lengths come in at most `maxRuns` runs of one length each (points
// at few places numbered in runs): its partition steps are found run by run, with no more
// reads than its parts' final ones (see CRunWalk). Declined, before anything is delivered, for
// more runs or a length above `bound`; otherwise done, or stopped by the sink.
enum class LengthRunsWalk { kDone, kStopped, kDeclined };
LengthRunsWalk WalkLengthRuns(replay::CReader& reader, int lo, int hi, float bound, int maxRuns,
                              const EdgeRunSink& sink);

// Where that ordering of `entries` equal lengths takes the entry it leaves at position p from:
// its position before the ordering.
long long EqualLengthSource(long long p, long long entries);

// Whether every entry of the candidate table of the `count` nodes has one float length: all the
// nodes are finite and the squared diagonal of their bounding box, the longest any pair can
// have, rounds to zero (the nodes coincide, or lie closer than floats can tell apart squared).
bool AllLengthsEqualZero(const FPOINT* nodes, int count);
