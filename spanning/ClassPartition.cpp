#include "spanning/ClassPartition.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/Progress.h"
#include "spanning/PrunedSort.h"
#include "spanning/SideBySide.h"
#include "spanning/StopScans.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// How the scans of a step are found (the proof of the stop sequences is beside CBlockScans in
// PrunedSort.cpp). Let U1 < U2 < ... be the upward scan's stops on the contents after the median
// of three, from lo + 1 on (a class not below the pivot's), and D1 > D2 > ... the downward one's
// from hi - 2 down (a class not above it). While Uk < Dk, round k swaps Uk and Dk; let K be the
// last such round. Since U rises and D falls, U1 ... UK all lie below DK ... D1, so the K swaps
// touch 2K distinct positions and may be made in any order, by several threads at once, each
// finding its stops on contents no other thread touches: a thread that takes rounds k0 to k1
// reads only positions from Uk0 to Uk1 and from Dk1 to Dk0, and only the swaps of those rounds
// change them. K itself follows from the counts of stops per block of positions (a binary
// search over k for the last Uk < Dk).
// What is left after round K' (K' = K here, or 0 for a short range) is the same scans over the
// positions strictly between UK' and DK', none of which a swap has touched, with UK' and DK'
// themselves as stops of the other scan: the swap there gave DK' a class not below the pivot's
// and UK' one not above it, and the scans end at the first of them they meet (the upward scan
// stops at min(U(K+1), DK) in CBlockScans' words). For K' = 0 these are lo and hi - 1, a stop of
// each scan already (the median of three leaves an entry not above the pivot at lo and the pivot
// at hi - 1).

namespace {

// Stop bits of n classes (64 at most): bit k of `up` is !(at[k] < pivot), of `down`
// !(at[k] > pivot).
void ClassStopBits(const std::uint8_t* at, int n, std::uint8_t pivot, std::uint64_t& up,
                   std::uint64_t& down) {
  for (int k = 0; k < n; ++k) {
    up |= static_cast<std::uint64_t>(!(at[k] < pivot)) << k;
    down |= static_cast<std::uint64_t>(!(at[k] > pivot)) << k;
  }
}

// The same for 64 classes, sixteen lanes at a time where the processor has them (classes are
// below 128, so the signed comparison of bytes is theirs).
void ClassWholeWord(const std::uint8_t* at, std::uint8_t pivot, std::uint64_t& up,
                    std::uint64_t& down) {
#if defined(__SSE2__)
  const __m128i p = _mm_set1_epi8(static_cast<char>(pivot));
  for (int k = 0; k < 64; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k));
    const auto below = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(p, v)));
    const auto above = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, p)));
    up |= static_cast<std::uint64_t>(~below & 0xFFFFu) << k;
    down |= static_cast<std::uint64_t>(~above & 0xFFFFu) << k;
  }
#else
  ClassStopBits(at, 64, pivot, up, down);
#endif
}

// The scans over the positions strictly between a and b, with b a stop of the upward scan and a
// one of the downward scan, from their stop sequences as CBlockScans takes them: a word of both
// sequences is computed when the first scan reaches it, before any swap touches it, from the
// positions between a and b alone. Words count positions from lo, as the marks do.
class CClassScans : public CStopScans<CClassScans> {
 public:
  CClassScans(const std::uint8_t* classes, int lo, int hi, std::uint8_t pivot, int a, int b)
      : CStopScans(lo, static_cast<size_t>(hi - lo) / 64 + 1),
        m_classes(classes),
        m_a(a),
        m_b(b),
        m_pivot(pivot) {
    // The words of the scans' ends and starts now, those between when a scan reaches them.
    const int ends[4] = {Word(a), Word(a + 1), Word(b - 1), Word(b)};
    for (int k = 0; k < 4; ++k) {
      if (k == 0 || ends[k] != ends[k - 1]) Compute(ends[k]);
    }
    m_upNext = Word(a + 1) + 1;
    m_downNext = Word(b - 1) - 1;
    m_upWord = Word(a + 1);
    m_downWord = Word(b - 1);
    m_upBits = m_up[m_upWord] & (~std::uint64_t{0} << ((a + 1 - lo) & 63));
    m_downBits = m_down[m_downWord] & (~std::uint64_t{0} >> (63 - ((b - 1 - lo) & 63)));
  }

 private:
  friend class CStopScans<CClassScans>;
  // Word w of both sequences: the classes strictly between a and b, and the two end stops.
  void Compute(int w) {
    const int from = std::max(m_lo + 64 * w, m_a + 1);
    const int to = std::min(m_lo + 64 * w + 63, m_b - 1);
    std::uint64_t up = 0, down = 0;
    if (to - from == 63) {
      ClassWholeWord(m_classes + from, m_pivot, up, down);
    } else if (from <= to) {
      ClassStopBits(m_classes + from, to - from + 1, m_pivot, up, down);
      const int shift = (from - m_lo) & 63;
      up <<= shift;
      down <<= shift;
    }
    if (Word(m_b) == w) up |= std::uint64_t{1} << ((m_b - m_lo) & 63);
    if (Word(m_a) == w) down |= std::uint64_t{1} << ((m_a - m_lo) & 63);
    m_up[w] = up;
    m_down[w] = down;
    if ((w & kCancelWords) == 0) fw::CheckCancel();
  }

  static constexpr int kCancelWords = (1 << 16) - 1;
  const std::uint8_t* m_classes;
  int m_a, m_b;
  std::uint8_t m_pivot;
};

// The stops of one scan from a position on, read a word at a time from the classes between
// `from` and `to` alone, and marked as they are taken. A word at either end of the stretch may
// hold another thread's marks too, so each word's marks are added at once when the scan leaves
// it.
class CStopRun {
 public:
  CStopRun(const std::uint8_t* classes, int lo, int from, int to, std::uint8_t pivot, bool up,
           std::uint64_t* marks)
      : m_classes(classes),
        m_lo(lo),
        m_low(std::min(from, to)),
        m_high(std::max(from, to)),
        m_pivot(pivot),
        m_up(up),
        m_marks(marks),
        m_word((from - lo) >> 6) {
    Load();
  }
  ~CStopRun() { Flush(); }
  int Take() {
    while (m_bits == 0) {
      Flush();
      m_word += m_up ? 1 : -1;
      Load();
    }
    const int bit = m_up ? std::countr_zero(m_bits) : 63 - std::countl_zero(m_bits);
    const std::uint64_t one = std::uint64_t{1} << bit;
    m_bits &= ~one;
    m_taken |= one;
    return m_lo + 64 * m_word + bit;
  }

 private:
  void Load() {
    const int start = m_lo + 64 * m_word;
    const int from = std::max(start, m_low), to = std::min(start + 63, m_high);
    std::uint64_t up = 0, down = 0;
    if (to - from == 63) {
      ClassWholeWord(m_classes + from, m_pivot, up, down);
    } else if (from <= to) {
      ClassStopBits(m_classes + from, to - from + 1, m_pivot, up, down);
    }
    m_bits = from <= to ? (m_up ? up : down) << (from - start) : 0;
  }
  void Flush() {
    if (m_taken == 0) return;
    std::atomic_ref<std::uint64_t>(m_marks[m_word]).fetch_or(m_taken, std::memory_order_relaxed);
    m_taken = 0;
  }

  const std::uint8_t* m_classes;
  int m_lo, m_low, m_high;
  std::uint8_t m_pivot;
  bool m_up;
  std::uint64_t* m_marks;
  int m_word;
  std::uint64_t m_bits = 0, m_taken = 0;
};

// The stops of both scans over [lo, hi] counted per block of positions, to find the k-th of
// either.
class CStopCounts {
 public:
  CStopCounts(const std::uint8_t* classes, int lo, int hi, std::uint8_t pivot, int threads)
      : m_classes(classes), m_lo(lo), m_hi(hi), m_pivot(pivot) {
    const int blocks = (hi - lo) / kBlock + 1;
    m_up.assign(blocks + 1, 0);
    m_down.assign(blocks + 1, 0);
    const int share = (blocks + threads - 1) / threads;
    SideBySide(threads, [&](int t) {
      for (int b = t * share; b < std::min(blocks, (t + 1) * share); ++b) {
        int up = 0, down = 0;
        const int end = std::min(Start(b) + kBlock, hi + 1);
        int p = Start(b);
        // Whole words away from the ends of the range, where both scans look at every position.
        for (; p + 64 <= end && p + 64 <= hi - 1; p += 64) {
          std::uint64_t upBits = 0, downBits = 0;
          ClassWholeWord(classes + p, pivot, upBits, downBits);
          if (p == lo) {
            upBits &= ~std::uint64_t{1};  // the upward scan starts at lo + 1
          }
          up += CountBits(upBits);
          down += CountBits(downBits);
        }
        for (; p < end; ++p) {
          up += IsUp(p);
          down += IsDown(p);
        }
        m_up[b + 1] = up;
        m_down[b + 1] = down;
      }
    });
    for (int b = 0; b < blocks; ++b) {
      m_up[b + 1] += m_up[b];
      m_down[b + 1] += m_down[b];
    }
  }
  int Ups() const { return m_up.back(); }
  int Downs() const { return m_down.back(); }
  // Uk and Dk, k from 1.
  int Up(int k) const {
    int b = static_cast<int>(std::lower_bound(m_up.begin(), m_up.end(), k) - m_up.begin()) - 1;
    int left = k - m_up[b];
    for (int p = Start(b);; ++p) {
      if (IsUp(p) && --left == 0) return p;
    }
  }
  int Down(int k) const {
    const int total = Downs();
    // The k-th from the top is the (total - k + 1)-th from the bottom.
    const int m = total - k + 1;
    int b =
        static_cast<int>(std::lower_bound(m_down.begin(), m_down.end(), m) - m_down.begin()) - 1;
    int left = m - m_down[b];
    for (int p = Start(b);; ++p) {
      if (IsDown(p) && --left == 0) return p;
    }
  }

 private:
  static constexpr int kBlock = 1 << 16;
  int Start(int b) const { return m_lo + b * kBlock; }
  bool IsUp(int p) const { return p >= m_lo + 1 && p <= m_hi - 1 && !(m_classes[p] < m_pivot); }
  bool IsDown(int p) const { return p >= m_lo && p <= m_hi - 2 && !(m_classes[p] > m_pivot); }

  const std::uint8_t* m_classes;
  int m_lo, m_hi;
  std::uint8_t m_pivot;
  std::vector<int> m_up, m_down;  // stops before each block
};

// Rounds 1 to K of the scans (all of them that swap an upward stop below a downward one) shared
// out over the threads; sets a and b to UK and DK (lo and hi - 1 for no round).
void SwapRoundsSideBySide(std::uint8_t* classes, int lo, int hi, std::uint8_t pivot,
                          std::uint64_t* marks, int threads, int& a, int& b) {
  const CStopCounts stops(classes, lo, hi, pivot, threads);
  // The last k with Uk < Dk.
  int low = 0, high = std::min(stops.Ups(), stops.Downs());
  while (low < high) {
    const int k = (low + high + 1) / 2;
    if (stops.Up(k) < stops.Down(k)) {
      low = k;
    } else {
      high = k - 1;
    }
  }
  const int rounds = low;
  a = rounds > 0 ? stops.Up(rounds) : lo;
  b = rounds > 0 ? stops.Down(rounds) : hi - 1;
  if (rounds == 0) return;
  // Every thread's stretches, found before any swap.
  const int share = (rounds + threads - 1) / threads;
  std::vector<int> ends;
  for (int t = 0; t < threads; ++t) {
    const int first = 1 + t * share, last = std::min(rounds, (t + 1) * share);
    if (first > last) break;
    for (int k : {first, last}) {
      ends.push_back(stops.Up(k));
      ends.push_back(stops.Down(k));
    }
  }
  SideBySide(static_cast<int>(ends.size() / 4), [&](int t) {
    const int* at = ends.data() + 4 * t;
    CStopRun up(classes, lo, at[0], at[2], pivot, true, marks);
    CStopRun down(classes, lo, at[1], at[3], pivot, false, marks);
    const int count = std::min(rounds, (t + 1) * share) - t * share;
    for (int k = 0; k < count; ++k) std::swap(classes[up.Take()], classes[down.Take()]);
  });
}

// Ranges from this many entries on share their swaps out.
constexpr int kSharedScans = 1 << 22;

}  // namespace

replay::CStepMarks PartitionClasses(std::uint8_t* classes, int lo, int hi,
                                    const CPlaceClasses& places, int threads) {
  replay::CStepMarks step;
  step.lo = lo;
  step.hi = hi;
  const int mid = (lo + hi) / 2;
  const int at[4] = {lo, mid, hi - 1, hi};
  int from[4] = {lo, mid, hi - 1, hi};
  std::uint8_t value[4];
  for (int k = 0; k < 4; ++k) value[k] = classes[at[k]];
  auto swap = [&](int x, int y) {
    std::swap(value[x], value[y]);
    std::swap(from[x], from[y]);
  };
  if (value[0] > value[1]) swap(0, 1);
  if (value[0] > value[3]) swap(0, 3);
  if (value[1] > value[3]) swap(1, 3);
  swap(1, 2);
  for (int k = 0; k < 4; ++k) {
    classes[at[k]] = value[k];
    step.medianAt[k] = at[k];
    step.medianFrom[k] = from[k];
  }
  const std::uint8_t pivot = value[2];
  step.pivot = places.Length(pivot);

  step.bits.assign((static_cast<size_t>(hi - lo) + 64) / 64 + 1, 0);
  std::uint64_t* marks = step.bits.data();
  int a = lo, b = hi - 1;
  if (hi - lo + 1 >= kSharedScans && threads > 1)
    SwapRoundsSideBySide(classes, lo, hi, pivot, marks, threads, a, b);
  auto mark = [&](int p) {
    const int t = p - lo;
    marks[t >> 6] |= std::uint64_t{1} << (t & 63);
  };
  CClassScans scans(classes, lo, hi, pivot, a, b);
  int lastUp = a, lastDown = b;
  while (scans.HighestUp() < scans.LowestDown()) {
    scans.SwapWordPairs([&](int u, int d) { std::swap(classes[u], classes[d]); }, marks, lastUp,
                        lastDown);
  }
  CrossScans([&scans] { return scans.TakeUp(); }, [&scans] { return scans.TakeDown(); },
             [&](int u, int d) {
               std::swap(classes[u], classes[d]);
               mark(u);
               mark(d);
             },
             lastUp, lastDown, step.i, step.j);
  std::swap(classes[step.i], classes[hi - 1]);
  return step;
}
