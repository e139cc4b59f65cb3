#include "spanning/PrunedSort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/Progress.h"
#include "spanning/StopScans.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

// Entries (or swaps) between two looks at the user's cancel, less one.
constexpr int kCancelRange = (1 << 20) - 1;

void SwapEntries(float* length, std::uint32_t* key, int a, int b) {
  std::swap(length[a], length[b]);
  std::swap(key[a], key[b]);
}

// The stop bits of n lengths (64 at most): bit k of `up` is !(at[k] < pivot), of `down`
// !(at[k] > pivot), both true for a length that is not a number.
void StopBits(const float* at, int n, float pivot, std::uint64_t& up, std::uint64_t& down) {
  for (int k = 0; k < n; ++k) {
    up |= static_cast<std::uint64_t>(!(at[k] < pivot)) << k;
    down |= static_cast<std::uint64_t>(!(at[k] > pivot)) << k;
  }
}

// The same for 64 lengths, four lanes at a time where the processor has them (the same
// comparisons, so the same bits).
void WholeWord(const float* at, float pivot, std::uint64_t& up, std::uint64_t& down) {
#if defined(__SSE__)
  const __m128 p = _mm_set1_ps(pivot);
  for (int k = 0; k < 64; k += 4) {
    const __m128 v = _mm_loadu_ps(at + k);
    up |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_cmpnlt_ps(v, p))) << k;
    down |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_cmpngt_ps(v, p))) << k;
  }
#else
  StopBits(at, 64, pivot, up, down);
#endif
}

// The median of three: lo, mid and hi put in order, then the median to hi - 1, where it is the
// pivot. Afterwards the entry at lo is not above the pivot, so the downward scan stops there at
// the latest, and the upward one stops at the pivot itself at the latest (even for a length that
// is not a number, which compares false both ways).
float MedianOfThree(float* length, std::uint32_t* key, int lo, int hi) {
  const int mid = (lo + hi) / 2;
  if (length[lo] > length[mid]) SwapEntries(length, key, lo, mid);
  if (length[lo] > length[hi]) SwapEntries(length, key, lo, hi);
  if (length[mid] > length[hi]) SwapEntries(length, key, mid, hi);
  SwapEntries(length, key, mid, hi - 1);
  return length[hi - 1];
}

// The two scans as written: the upward one stops at a length not below the pivot, the downward
// one at a length not above it, and the two stops swap until the scans cross.
void ScanAndSwap(float* length, std::uint32_t* key, int lo, int hi, float pivot, int& i, int& j) {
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
}

// The same scans from their stop sequences, without a branch per entry (whether an entry stops a
// scan is a coin toss for the branch predictor).
//
// Let u1 < u2 < ... be the positions where the upward scan would stop on the contents after the
// median of three, from lo + 1 on, and d1 > d2 > ... the downward scan's, from hi - 2 down. While
// uk < dk, round k of ScanAndSwap stops at exactly uk and dk and swaps them: the upward scan has
// met no swapped position yet (it stayed below d(k-1)), nor has the downward one (it stayed
// above u(k-1)). Let K be the last such round. In round K + 1 the upward scan stops at
// min(u(K+1), dK), the first stop or the content dK received (which is not below the pivot),
// and the downward one at max(d(K+1), uK); the scans end there, unless u(K+1) = d(K+1) = x, an
// entry equal to the pivot that swaps with itself, after which they end at min(u(K+2), dK) and
// max(d(K+2), uK). A stop sequence on the contents before any swap needs each position's bits
// only before a swap touches it: a 64-position word of both sequences is computed when the
// first scan reaches it, and a swap only ever touches stops already taken, in words a scan has
// reached.
class CBlockScans : public CStopScans<CBlockScans> {
 public:
  CBlockScans(const float* length, int lo, int hi, float pivot)
      : CStopScans(lo, static_cast<size_t>(hi - 1 - lo) / 64 + 1),
        m_length(length),
        m_hi(hi),
        m_pivot(pivot),
        m_large(hi - lo > kCancelRange) {
    m_downNext = static_cast<int>(m_up.size()) - 1;
    m_downWord = Word(hi - 2);
    m_upBits = Up(m_upWord) & ~std::uint64_t{1};  // the upward scan starts at lo + 1
    const int top = (hi - 2 - lo) & 63;
    m_downBits = Down(m_downWord) & (~std::uint64_t{0} >> (63 - top));  // and this at hi - 2
  }

 private:
  friend class CStopScans<CBlockScans>;
  // Word w of both sequences; positions lo to hi - 1 take part.
  void Compute(int w) {
    const int from = m_lo + 64 * w;
    const int n = std::min(64, m_hi - from);
    const float* at = m_length + from;
    std::uint64_t up = 0, down = 0;
    if (n == 64) {
      WholeWord(at, m_pivot, up, down);
    } else {
      StopBits(at, n, m_pivot, up, down);
    }
    m_up[w] = up;
    m_down[w] = down;
    if (m_large && (w & kCancelWords) == 0) fw::CheckCancel();
  }

  static constexpr int kCancelWords = (1 << 14) - 1;
  const float* m_length;
  int m_hi;
  float m_pivot;
  bool m_large;  // looks at the user's cancel on the way
};

void BlockScanAndSwap(float* length, std::uint32_t* key, int lo, int hi, float pivot, int& i,
                      int& j) {
  CBlockScans scans(length, lo, hi, pivot);
  int lastUp = lo, lastDown = hi - 1;  // uK and dK, with u0 = lo and d0 = hi - 1
  // A word of upward stops all below a word of downward stops pairs off as many of each as the
  // smaller word holds.
  while (scans.HighestUp() < scans.LowestDown()) {
    scans.SwapWordPairs([&](int u, int d) { SwapEntries(length, key, u, d); }, nullptr, lastUp,
                        lastDown);
  }
  CrossScans([&scans] { return scans.TakeUp(); }, [&scans] { return scans.TakeDown(); },
             [&](int u, int d) { SwapEntries(length, key, u, d); }, lastUp, lastDown, i, j);
}

// Below this many entries the scans as written are as fast.
constexpr int kBlockScanEntries = 256;

}  // namespace

// The tie order among equal lengths is part of the result: both scans stop at a length equal to
// the pivot (the entry at lo and the pivot at hi - 1 bound them).
float PartitionEdgeRange(float* length, std::uint32_t* key, int lo, int hi, int& i, int& j) {
  const float pivot = MedianOfThree(length, key, lo, hi);
  // One partition of a big table takes seconds: the user's cancel is looked at on the way.
  if (hi - lo > kCancelRange) fw::CheckCancel();
  if (hi - lo < kBlockScanEntries) {
    ScanAndSwap(length, key, lo, hi, pivot, i, j);
  } else {
    BlockScanAndSwap(length, key, lo, hi, pivot, i, j);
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
