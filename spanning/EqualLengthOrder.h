#pragma once

#include <cstdint>
#include <functional>

#include "geometry/Types.h"

// Receives keys of the ordered table in order, a run at a time; returns false to stop.
using EqualKeySink = std::function<bool(const std::uint32_t* key, int count)>;

// The candidate table of `count` nodes when every entry has the same float length, in the order
// the table's quicksort and insertion pass leave it, delivered to `sink` without the table: a
// step of the quicksort over equal lengths depends on the positions of its range alone (see
// EqualLengthOrder.cpp), so the order is known without a comparison. Returns how many entries
// were delivered.
long long DeliverEqualLengthOrder(int count, const EqualKeySink& sink);

// Where that ordering of `entries` equal lengths takes the entry it leaves at position p from:
// its position in the table before the ordering.
long long EqualLengthSource(long long p, long long entries);

// Whether every entry of the candidate table of the `count` nodes has one float length: all the
// nodes are finite and the squared diagonal of their bounding box, the longest any pair can
// have, rounds to zero (the nodes coincide, or lie closer than floats can tell apart squared).
bool AllLengthsEqualZero(const FPOINT* nodes, int count);
