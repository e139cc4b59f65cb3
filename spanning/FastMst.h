#pragma once

#include <cstdint>

#include "geometry/Types.h"
#include "spanning/Certificate.h"
#include "spanning/Kruskal.h"
#include "spanning/PlaceClasses.h"
#include "spanning/SpanningOptions.h"

// The table method's result without the table: its Kruskal pass over the replayed ordering (see
// ReplaySortedPrefix), holding at most the options' budget at once. Exact for every set of
// finite lengths: the table method's pass joins every node before the ordered table runs out
// (two components left apart at the end would each hold a node with a free slot, and the pair
// of those two was offered while both were free and apart), and once every node is joined it
// refuses every later entry (KruskalOverTable), so the pass stops there.
void ReplayedSpanningNetwork(const FPOINT* nodes, int count, const CReplayOptions& options,
                             CSpanningNetwork& net);

// The same for nodes at a few places (see ReplayByPlaceClasses), holding a byte per entry of the
// table besides the bitsets of its steps.
void PlacedSpanningNetwork(const FPOINT* nodes, int count, const CPlaceClasses& places,
                           CSpanningNetwork& net);

enum class ESpanningMethod { kFast, kReplayed, kFull };

// The cascade every spanning pass takes: the certified fast path, then the replayed method
// (kReplayed), which needs no table; kFull only for lengths that are not finite (or when forced),
// and the caller then runs the table method itself. Coincident nodes, and nodes at a few places
// in a numbering that changes place often, go to the replayed method (of one length, or by
// classes) at once. Counts the way taken in `options.counters`.
ESpanningMethod SolveSpanningNetwork(const FPOINT* nodes, int count,
                                     const CSpanningOptions& options, CSpanningNetwork& net);
