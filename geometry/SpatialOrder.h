#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Types.h"

// Sorts by the upper 32 bits: a radix sort, stable, so items with equal upper halves keep their
// order. The lower half usually carries an index.
void SortByUpperHalf(std::vector<std::uint64_t>& items);

// The nodes along a Z-order curve over their bounding box: near nodes get near numbers, so the
// fast path's walks stay within a few cache lines. Entry r is the node of rank r; nodes on one
// cell of the 65536 x 65536 grid keep their order. `count` is at least 1.
std::vector<int> SpatialOrder(const FPOINT* nodes, int count);
