#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "spanning/PairTable.h"
#include "spanning/PrunedSort.h"

namespace replay {

class CStageReader;

// A partition step of [lo, hi] found without reading the stage before it (from the classes of
// its lengths, say): the median of three's four positions and where each took its entry from,
// the pivot, the positions the scans swapped with a partner elsewhere (bit p - lo, over
// (hi - lo + 64) / 64 + 1 words) and where the scans ended.
struct CStepMarks {
  int lo = 0, hi = -1, i = 0, j = -1;
  float pivot = 0.0f;
  int medianAt[4] = {-1, -1, -1, -1};
  int medianFrom[4] = {-1, -1, -1, -1};
  std::vector<std::uint64_t> bits;
};

// A stage of the ordering after one partition step of the range [lo, hi] (see the proof in
// ReplaySort.cpp).
class CStage {
 public:
  // The table itself.
  explicit CStage(const CPairTable& table);
  // The step of [lo, hi] over `before`.
  CStage(const CStage& before, int lo, int hi);
  // The step `marks` describes over `before`.
  CStage(const CStage& before, CStepMarks&& marks);
  ~CStage();

  std::unique_ptr<CReader> Reader() const;
  // The table itself, for the stage before every step; null for a step.
  const CPairTable* Table() const { return m_table; }
  CEntry At(int p) const { return m_random->At(p); }

  // Bytes held for the step's bitset and its rank directory.
  std::uint64_t Bytes() const {
    return m_bits.size() * sizeof(std::uint64_t) + m_directory.size() * sizeof(int);
  }
  int LeftEnd() const { return m_j; }
  int PivotAt() const { return m_i; }
  float Pivot() const { return m_pivot; }

 private:
  friend class CStageReader;
  static constexpr int kBlockWords = 8;  // the rank directory counts the marks per 512 bits

  bool Marked(int p) const {
    const int t = p - m_lo;
    return (m_bits[t >> 6] >> (t & 63)) & 1u;
  }
  // Marks at positions from to to - 1.
  int MarksBetween(int from, int to) const {
    int count = 0;
    for (int t = from - m_lo, end = to - m_lo; t < end;) {
      const int bit = t & 63;
      const int take = std::min(64 - bit, end - t);
      std::uint64_t word = m_bits[t >> 6] >> bit;
      if (take < 64) word &= (std::uint64_t{1} << take) - 1;
      count += CountBits(word);
      t += take;
    }
    return count;
  }
  // Marks at positions lo to p - 1.
  int MarksBefore(int p) const {
    const int t = p - m_lo;
    const int block = (t >> 6) / kBlockWords;
    return m_directory[block] + MarksBetween(m_lo + 64 * kBlockWords * block, p);
  }
  // Position of mark number m, counted from 0 at the bottom.
  int Select(int m) const {
    const int block = static_cast<int>(std::upper_bound(m_directory.begin(), m_directory.end(), m) -
                                       m_directory.begin() - 1);
    int left = m - m_directory[block];
    for (int w = block * kBlockWords;; ++w) {
      std::uint64_t bits = m_bits[w];
      const int here = CountBits(bits);
      if (left < here) {
        for (; left > 0; --left) bits &= bits - 1;
        return m_lo + 64 * w + std::countr_zero(bits);
      }
      left -= here;
    }
  }
  // The first marked position at or above p, the last at or below p; there must be one.
  int NextMark(int p) const {
    const int t = p - m_lo;
    int w = t >> 6;
    std::uint64_t bits = m_bits[w] & (~std::uint64_t{0} << (t & 63));
    while (bits == 0) bits = m_bits[++w];
    return m_lo + 64 * w + std::countr_zero(bits);
  }
  int PreviousMark(int p) const {
    const int t = p - m_lo;
    int w = t >> 6;
    std::uint64_t bits = m_bits[w] & (~std::uint64_t{0} >> (63 - (t & 63)));
    while (bits == 0) bits = m_bits[--w];
    return m_lo + 64 * w + 63 - std::countl_zero(bits);
  }
  // Positions whose content the median of three or the pivot's swap moved: lo, mid, i, hi - 1
  // and hi.
  bool Moved(int p) const { return p == m_mid || p == m_i || p <= m_lo || p >= m_hi - 1; }
  int MedianSource(int p) const {
    for (int k = 0; k < 4; ++k) {
      if (m_medianAt[k] == p) return m_medianFrom[k];
    }
    return p;
  }
  // The position of the stage before whose content p holds, by rank and select, for the few
  // positions a reader does not follow.
  int SourceBefore(int p) const;
  // The rank directory and the readers, once the marks are set.
  void Finish();

  const CPairTable* m_table = nullptr;  // set for the table itself
  const CStage* m_before = nullptr;
  int m_lo = 0, m_mid = 0, m_hi = -1, m_i = 0, m_j = -1;
  float m_pivot = 0.0f;
  int m_medianAt[4] = {-1, -1, -1, -1};
  int m_medianFrom[4] = {-1, -1, -1, -1};
  int m_marks = 0;  // swaps: half the marks
  std::vector<std::uint64_t> m_bits;
  std::vector<int> m_directory;       // marks before each block, then the total
  std::unique_ptr<CReader> m_random;  // for At, from one thread
};

}  // namespace replay
