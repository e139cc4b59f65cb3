#pragma once

#include <functional>

#include "geometry/Types.h"
#include "spanning/PlaceClasses.h"
#include "spanning/ReplaySort.h"

// Asked before and while a part of the ordering that holds one length alone is delivered:
// true when the sink would refuse every entry of that length from now on, so that the rest of
// the part may be passed over unread.
using LengthRefusal = std::function<bool(float length)>;

// Bytes the ordering below holds for `count` nodes at most places: a class per entry of the
// candidate table and the bitsets of its steps.
std::uint64_t ClassSortBytes(int count);

// The whole ordered candidate table of nodes at a few places, as ReplaySortedPrefix gives it
// with an infinite bound, to `sink`, except the rest of each part of one length from where
// `refuses` says that the sink would refuse it (see ClassSort.cpp). Ends when the sink stops.
void ReplayByPlaceClasses(const FPOINT* nodes, int count, const CPlaceClasses& places,
                          const LengthRefusal& refuses, const EdgeRunSink& sink);
