#include "solvers/PrunedSort.h"

#include <algorithm>
#include <utility>

namespace {

struct EdgeArrays {
  float* length;
  std::uint32_t* key;
  float bound;
  int prefixEnd;

  void Swap(int a, int b) {
    std::swap(length[a], length[b]);
    std::swap(key[a], key[b]);
  }

  // The table's quicksort step for step, stopping before a right part whose pivot is above the
  // bound.
  void QuickSort(int lo, int hi) {
    while (hi - lo > 4) {
      const int mid = (lo + hi) / 2;
      if (length[lo] > length[mid]) Swap(lo, mid);
      if (length[lo] > length[hi]) Swap(lo, hi);
      if (length[mid] > length[hi]) Swap(mid, hi);
      Swap(mid, hi - 1);
      const float pivot = length[hi - 1];
      int i = lo;
      int j = hi - 1;
      for (;;) {
        while (length[++i] < pivot) {
        }
        while (length[--j] > pivot) {
        }
        if (j < i) break;
        Swap(i, j);
      }
      Swap(i, hi - 1);
      QuickSort(lo, j);
      if (pivot > bound) {
        prefixEnd = std::min(prefixEnd, i + 1);
        return;
      }
      lo = i + 1;
    }
  }

  void InsertionSort(int lo, int hi) {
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
};

}  // namespace

int SortEdgePrefix(float* length, std::uint32_t* key, int count, float bound) {
  EdgeArrays table{length, key, bound, count};
  table.QuickSort(0, count - 1);
  table.InsertionSort(0, table.prefixEnd - 1);
  return table.prefixEnd;
}
