#pragma once

#include <cstdint>

// The ordering of the candidate table, over plain arrays, with one shortcut: a right part whose
// pivot is above `bound` is left unsorted. Every entry from the first such part onwards is above
// the bound, and entries 0 to the returned prefix end - 1 come out exactly as the full ordering
// (quicksort, then one insertion pass over the whole table) puts them: the operations on a part
// never touch anything outside it, and the final insertion pass never moves an entry across a
// pivot. With an infinite bound this is the full ordering and the prefix is the whole table.
int SortEdgePrefix(float* length, std::uint32_t* key, int count, float bound);
