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

// Without a hardware instruction to rely on, the portable bit count.
inline int CountBits(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// The end of a partition step's scans from their stop sequences, once no more whole words of
// stops pair off: the rounds that still swap (`pair` is told each), the crossing, and the stop
// equal to the pivot that may swap with itself. `takeUp` and `takeDown` give the next stops;
// lastUp and lastDown are the last pair swapped (lo and hi - 1 before any). Sets i to the
// pivot's place and j to the left part's end (see PartitionEdgeRange's scans for why).
template <class TakeUp, class TakeDown, class Pair>
void CrossScans(TakeUp&& takeUp, TakeDown&& takeDown, Pair&& pair, int lastUp, int lastDown, int& i,
                int& j) {
  int u = takeUp();
  int d = takeDown();
  while (u < d) {
    pair(u, d);
    lastUp = u;
    lastDown = d;
    u = takeUp();
    d = takeDown();
  }
  if (u == d) {
    u = takeUp();
    d = takeDown();
  }
  i = u < lastDown ? u : lastDown;
  j = d > lastUp ? d : lastUp;
}
