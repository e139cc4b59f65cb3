#include "solvers/PrunedSort.h"

#include <algorithm>
#include <utility>

#include "framework/Progress.h"

namespace {

// Entries (or swaps) between two looks at the user's cancel, less one.
constexpr int kCancelRange = (1 << 20) - 1;

void SwapEntries(float* length, std::uint32_t* key, int a, int b) {
  std::swap(length[a], length[b]);
  std::swap(key[a], key[b]);
}

}  // namespace

// The tie order among equal lengths is part of the result: both scans stop at a length equal to
// the pivot (the entry at lo and the pivot at hi - 1 bound them).
float PartitionEdgeRange(float* length, std::uint32_t* key, int lo, int hi, int& i, int& j) {
  const int mid = (lo + hi) / 2;
  if (length[lo] > length[mid]) SwapEntries(length, key, lo, mid);
  if (length[lo] > length[hi]) SwapEntries(length, key, lo, hi);
  if (length[mid] > length[hi]) SwapEntries(length, key, mid, hi);
  SwapEntries(length, key, mid, hi - 1);
  const float pivot = length[hi - 1];
  // One partition of a big table takes seconds: the user's cancel is looked at on the way.
  if (hi - lo > kCancelRange) fw::CheckCancel();
  i = lo;
  j = hi - 1;
  int swaps = 0;
  for (;;) {
    while (length[++i] < pivot) {
    }
    while (length[--j] > pivot) {
    }
    if (j < i) break;
    SwapEntries(length, key, i, j);
    if ((++swaps & kCancelRange) == 0) fw::CheckCancel();
  }
  SwapEntries(length, key, i, hi - 1);
  return pivot;
}

// Ranges of five or fewer entries are left to the insertion pass.
void QuickSortEdgeRange(float* length, std::uint32_t* key, int lo, int hi, float bound,
                        int& prefixEnd) {
  while (hi - lo > 4) {
    int i = 0, j = 0;
    const float pivot = PartitionEdgeRange(length, key, lo, hi, i, j);
    QuickSortEdgeRange(length, key, lo, j, bound, prefixEnd);
    if (pivot > bound) {
      prefixEnd = std::min(prefixEnd, i + 1);
      return;
    }
    lo = i + 1;
  }
}

void InsertionSortEdgeRange(float* length, std::uint32_t* key, int lo, int hi) {
  for (int p = lo + 1; p <= hi; ++p) {
    const float v = length[p];
    const std::uint32_t k = key[p];
    int q = p;
    while (q > lo && length[q - 1] > v) {
      length[q] = length[q - 1];
      key[q] = key[q - 1];
      --q;
    }
    length[q] = v;
    key[q] = k;
  }
}

int SortEdgePrefix(float* length, std::uint32_t* key, int count, float bound) {
  int prefixEnd = count;
  QuickSortEdgeRange(length, key, 0, count - 1, bound, prefixEnd);
  InsertionSortEdgeRange(length, key, 0, prefixEnd - 1);
  return prefixEnd;
}
