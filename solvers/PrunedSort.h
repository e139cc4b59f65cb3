#pragma once

#include <cstdint>

// The ordering of the candidate table, over plain arrays, with one shortcut: a right part whose
// pivot is above `bound` is left unsorted. Every entry from the first such part onwards is above
// the bound, and entries 0 to the returned prefix end - 1 come out exactly as the full ordering
// (quicksort, then one insertion pass over the whole table) puts them: the operations on a part
// never touch anything outside it, and the final insertion pass never moves an entry across a
// pivot. With an infinite bound this is the full ordering and the prefix is the whole table.
int SortEdgePrefix(float* length, std::uint32_t* key, int count, float bound);

// The two passes of the ordering over entries lo to hi. The quicksort stops before a right part
// whose pivot is above `bound` and lowers `prefixEnd` to that part's start; an infinite bound
// never stops it.
void QuickSortEdgeRange(float* length, std::uint32_t* key, int lo, int hi, float bound,
                        int& prefixEnd);
void InsertionSortEdgeRange(float* length, std::uint32_t* key, int lo, int hi);

// One partition step of the quicksort over entries lo to hi (six or more): the median of three,
// the two scans, and the pivot to its place. Sets i to the pivot's place and j to the end of the
// left part, and returns the pivot.
float PartitionEdgeRange(float* length, std::uint32_t* key, int lo, int hi, int& i, int& j);
