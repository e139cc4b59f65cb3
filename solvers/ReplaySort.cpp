#include "solvers/ReplaySort.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <utility>
#include <vector>

#include "solvers/EdgeTable.h"
#include "solvers/PrunedSort.h"

// Why the replay gives the table method's order, entry for entry.
//
// The ordering is the quicksort of QuickSortEdgeRange over the table in (i, j) order, then one
// insertion pass over the prefix. The replay runs the same quicksort, range by range in the same
// order, with the same comparisons on the same float lengths; it only changes where the contents
// of a range come from.
//
// 1. The table itself needs no storage: entry t is the pair (i, j) at position t, and its length
//    is a function of the two positions.
// 2. One partition step of a range [lo, hi] permutes the contents of that range only. It is the
//    composition of three permutations: the median of three (the conditional swaps of lo, mid and
//    hi, then mid with hi - 1; four positions), the Hoare scans' swaps, and the swap of the pivot
//    from hi - 1 to i. Let l1 < l2 < ... be the positions where the upward scan stopped and a
//    swap followed, r1 > r2 > ... the downward scan's. Swap k exchanges lk and rk, so after the
//    scans position lk holds what rk held before them and the other way round. Between two swaps
//    a scan reads only positions no swap has touched yet, except that it may stop at the
//    position the last swap gave the other side (which then bounds it); so the scans, and with
//    them the whole step, are replayed from the contents before the step plus that last swap.
//    Every swapped position with lk < rk is marked in a bitset over the range. Every lk lies at
//    or below the left part's end j and every rk at or above the pivot's place i (each scan stops
//    at the latest at the position the last swap gave the other side); a swap with lk = rk changes
//    nothing and is left unmarked. So the marks in [lo, j] are l1, l2, ... in order and those in
//    [i, hi] are ..., r2, r1: with the marks numbered 0 to 2K - 1 from the bottom, mark m pairs
//    with mark 2K - 1 - m, and a rank over the bitset finds any position's partner.
// 3. So a range after its step is described by the range before it, the four median positions,
//    i, j, the pivot and the bitset: one bit per entry instead of eight bytes. The content at a
//    position is found by undoing the pivot swap, then the scans' swap (the partner if marked),
//    then the median of three, and asking the range before the step for the position reached.
//    Readers walk these descriptions in step with the scans that use them, so a sweep over a
//    range costs a few bit operations per description below it.
// 4. A range that fits the budget is read out once into arrays and sorted there by the table's
//    own code: the steps on it touch nothing outside it, and the midpoint (lo + hi) / 2 equals
//    lo + (hi - lo) / 2, so the local run takes the same steps. The insertion pass never moves
//    an entry across a pivot or into an earlier range (every entry before a range is not longer
//    than any entry in it, and the pass moves an entry only past strictly longer ones), so the
//    pass over the prefix is the pass over each range that was read out, and the few entries
//    left between two parts (the pivot, and at most one entry equal to it that the scans left
//    between j and i) stay where they are.
// 5. The order of delivery is the order of positions: the left part of a step before its pivot,
//    the pivot before the right part. A right part whose pivot is above the bound ends the
//    prefix, and then so does every step around it, as in QuickSortEdgeRange.

namespace {

struct CEntry {
  float length;
  std::uint32_t key;
};

// The candidate table as a function of the position.
class CPairTable {
 public:
  CPairTable(const FPOINT* nodes, int count) : m_nodes(nodes), m_count(count) {}
  int Count() const { return m_count; }
  // First position of row a, the pairs (a, a + 1) to (a, count - 1).
  long long RowStart(int a) const {
    return static_cast<long long>(a) * m_count - static_cast<long long>(a) * (a + 1) / 2;
  }
  int RowOf(int t) const {
    int low = 0, high = m_count - 2;
    while (low < high) {
      const int middle = (low + high + 1) / 2;
      if (RowStart(middle) <= t) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    return low;
  }
  CEntry At(int a, int b) const {
    return {static_cast<float>(SquaredDistance(m_nodes[a], m_nodes[b])), PackEdgeKey(a, b)};
  }

 private:
  const FPOINT* m_nodes;
  int m_count;
};

// Reads the contents of one stage of the ordering, fastest when each position asked is near the
// one before.
class CReader {
 public:
  virtual ~CReader() = default;
  virtual CEntry At(int p) = 0;
};

class CTableReader final : public CReader {
 public:
  explicit CTableReader(const CPairTable& table) : m_table(table) {}
  CEntry At(int p) override {
    if (m_a < 0 || p < m_rowStart || p - m_rowStart >= RowLength(m_a)) {
      const long long rowEnd = m_rowStart + (m_a < 0 ? 0 : RowLength(m_a));
      if (m_a >= 0 && p >= rowEnd && p - rowEnd < RowLength(m_a + 1)) {
        m_rowStart = rowEnd;
        ++m_a;
      } else {
        m_a = m_table.RowOf(p);
        m_rowStart = m_table.RowStart(m_a);
      }
    }
    return m_table.At(m_a, m_a + 1 + static_cast<int>(p - m_rowStart));
  }

 private:
  int RowLength(int a) const { return m_table.Count() - 1 - a; }

  const CPairTable& m_table;
  int m_a = -1;  // row of the last position asked, which starts at m_rowStart
  long long m_rowStart = 0;
};

// A stage of the ordering after one partition step of the range [lo, hi] (see the proof above).
class CStage {
 public:
  // The table itself.
  explicit CStage(const CPairTable& table) : m_table(&table), m_random(Reader()) {}
  // The step of [lo, hi] over `before`.
  CStage(const CStage& before, int lo, int hi);

  std::unique_ptr<CReader> Reader() const;
  CEntry At(int p) const { return m_random->At(p); }

  int Lo() const { return m_lo; }
  int Hi() const { return m_hi; }
  int LeftEnd() const { return m_j; }
  int PivotAt() const { return m_i; }
  float Pivot() const { return m_pivot; }

 private:
  friend class CStageReader;
  static constexpr int kBlockWords = 8;  // rank directory: one count per 512 bits

  bool Marked(int p) const {
    const int t = p - m_lo;
    return (m_bits[t >> 6] >> (t & 63)) & 1u;
  }
  // Marks at positions lo to p - 1.
  int MarksBefore(int p) const {
    const int t = p - m_lo;
    const int word = t >> 6;
    const int block = word / kBlockWords;
    int count = m_directory[block];
    for (int w = block * kBlockWords; w < word; ++w) count += std::popcount(m_bits[w]);
    if (t & 63) count += std::popcount(m_bits[word] & ((std::uint64_t{1} << (t & 63)) - 1));
    return count;
  }
  // Position of mark number m, counted from 0 at the bottom.
  int Select(int m) const {
    const int block = static_cast<int>(std::upper_bound(m_directory.begin(), m_directory.end(), m) -
                                       m_directory.begin() - 1);
    int left = m - m_directory[block];
    for (int w = block * kBlockWords;; ++w) {
      std::uint64_t bits = m_bits[w];
      const int here = std::popcount(bits);
      if (left < here) {
        for (; left > 0; --left) bits &= bits - 1;
        return m_lo + 64 * w + std::countr_zero(bits);
      }
      left -= here;
    }
  }
  // Where the median of three took the content of p from, or p.
  int MedianSource(int p) const {
    for (int k = 0; k < 4; ++k) {
      if (m_medianAt[k] == p) return m_medianFrom[k];
    }
    return p;
  }

  const CPairTable* m_table = nullptr;  // set for the table itself
  const CStage* m_before = nullptr;
  int m_lo = 0, m_hi = -1, m_i = 0, m_j = -1;
  float m_pivot = 0.0f;
  int m_medianAt[4] = {-1, -1, -1, -1};
  int m_medianFrom[4] = {-1, -1, -1, -1};
  int m_marks = 0;
  std::vector<std::uint64_t> m_bits;
  std::vector<int> m_directory;  // marks before each block, then the total
  std::unique_ptr<CReader> m_random;
};

// Reads a stage through readers of the stage before: one following the positions themselves and
// one following their partners, made when first needed.
class CStageReader final : public CReader {
 public:
  explicit CStageReader(const CStage& stage) : m_stage(stage) {}

  CEntry At(int p) override {
    const CStage& s = m_stage;
    int q = p;
    if (s.m_i != s.m_hi - 1) {
      if (p == s.m_i) {
        q = s.m_hi - 1;
      } else if (p == s.m_hi - 1) {
        q = s.m_i;
      }
    }
    if (!s.Marked(q)) return FromBefore(s.MedianSource(q), Direct());
    return FromBefore(s.MedianSource(PartnerOf(q)), Partner());
  }

 private:
  CReader& Direct() {
    if (!m_direct) m_direct = m_stage.m_before->Reader();
    return *m_direct;
  }
  CReader& Partner() {
    if (!m_partner) m_partner = m_stage.m_before->Reader();
    return *m_partner;
  }
  static CEntry FromBefore(int p, CReader& reader) { return reader.At(p); }

  // The partner of the marked position q: mark number m pairs with mark 2K - 1 - m.
  int PartnerOf(int q) {
    const CStage& s = m_stage;
    // Marks before q, counted from the last position asked when it is near.
    if (m_rankAt >= 0 && q >= m_rankAt && q - m_rankAt < 4096) {
      for (int t = m_rankAt; t < q;) {
        const int offset = t - s.m_lo;
        const int bit = offset & 63;
        const int take = std::min(64 - bit, q - t);
        std::uint64_t word = s.m_bits[offset >> 6] >> bit;
        if (take < 64) word &= (std::uint64_t{1} << take) - 1;
        m_rank += std::popcount(word);
        t += take;
      }
    } else if (m_rankAt >= 0 && q < m_rankAt && m_rankAt - q < 4096) {
      for (int t = q; t < m_rankAt;) {
        const int offset = t - s.m_lo;
        const int bit = offset & 63;
        const int take = std::min(64 - bit, m_rankAt - t);
        std::uint64_t word = s.m_bits[offset >> 6] >> bit;
        if (take < 64) word &= (std::uint64_t{1} << take) - 1;
        m_rank -= std::popcount(word);
        t += take;
      }
    } else {
      m_rank = s.MarksBefore(q);
    }
    m_rankAt = q;
    const int mark = 2 * s.m_marks - 1 - m_rank;
    // The partner's position, stepped from the last partner when it is near.
    if (m_partnerMark >= 0 && mark == m_partnerMark + 1) {
      m_partnerAt = NextMark(m_partnerAt + 1);
    } else if (m_partnerMark >= 0 && mark == m_partnerMark - 1) {
      m_partnerAt = PreviousMark(m_partnerAt - 1);
    } else if (mark != m_partnerMark) {
      m_partnerAt = s.Select(mark);
    }
    m_partnerMark = mark;
    return m_partnerAt;
  }
  // The first marked position at or above p, and the last at or below p (there is one).
  int NextMark(int p) const {
    const CStage& s = m_stage;
    int t = p - s.m_lo;
    int w = t >> 6;
    std::uint64_t bits = s.m_bits[w] & (~std::uint64_t{0} << (t & 63));
    while (bits == 0) bits = s.m_bits[++w];
    return s.m_lo + 64 * w + std::countr_zero(bits);
  }
  int PreviousMark(int p) const {
    const CStage& s = m_stage;
    int t = p - s.m_lo;
    int w = t >> 6;
    std::uint64_t bits = s.m_bits[w] & (~std::uint64_t{0} >> (63 - (t & 63)));
    while (bits == 0) bits = s.m_bits[--w];
    return s.m_lo + 64 * w + 63 - std::countl_zero(bits);
  }

  const CStage& m_stage;
  std::unique_ptr<CReader> m_direct;
  std::unique_ptr<CReader> m_partner;
  int m_rankAt = -1;  // marks before m_rankAt are m_rank
  int m_rank = 0;
  int m_partnerMark = -1;  // mark number at m_partnerAt
  int m_partnerAt = 0;
};

std::unique_ptr<CReader> CStage::Reader() const {
  if (m_table) return std::make_unique<CTableReader>(*m_table);
  return std::make_unique<CStageReader>(*this);
}

CStage::CStage(const CStage& before, int lo, int hi) : m_before(&before), m_lo(lo), m_hi(hi) {
  const int mid = (lo + hi) / 2;
  // The median of three on the contents before the step, followed by position.
  int at[4] = {lo, mid, hi - 1, hi};
  int from[4] = {lo, mid, hi - 1, hi};
  CEntry value[4];
  for (int k = 0; k < 4; ++k) value[k] = before.At(at[k]);
  auto swap = [&](int a, int b) {
    std::swap(value[a], value[b]);
    std::swap(from[a], from[b]);
  };
  if (value[0].length > value[1].length) swap(0, 1);
  if (value[0].length > value[3].length) swap(0, 3);
  if (value[1].length > value[3].length) swap(1, 3);
  swap(1, 2);
  std::copy(std::begin(at), std::end(at), m_medianAt);
  std::copy(std::begin(from), std::end(from), m_medianFrom);
  m_pivot = value[2].length;

  // The scans, on the contents after the median of three and the last swap.
  m_bits.assign((static_cast<size_t>(hi - lo) + 64) / 64 + 1, 0);
  std::unique_ptr<CReader> up = before.Reader();
  std::unique_ptr<CReader> down = before.Reader();
  int swappedLeft = -1, swappedRight = -1;
  CEntry leftNow{}, rightNow{};
  auto read = [&](int p, CReader& reader) -> CEntry {
    if (p == swappedLeft) return leftNow;
    if (p == swappedRight) return rightNow;
    for (int k = 0; k < 4; ++k) {
      if (at[k] == p) return value[k];
    }
    return reader.At(p);
  };
  auto mark = [&](int p) {
    const int t = p - lo;
    m_bits[t >> 6] |= std::uint64_t{1} << (t & 63);
  };
  const float pivot = m_pivot;
  int i = lo;
  int j = hi - 1;
  for (;;) {
    CEntry atI, atJ;
    do {
      atI = read(++i, *up);
    } while (atI.length < pivot);
    do {
      atJ = read(--j, *down);
    } while (atJ.length > pivot);
    if (j < i) break;
    if (i != j) {
      mark(i);
      mark(j);
      swappedLeft = i;
      swappedRight = j;
      leftNow = atJ;
      rightNow = atI;
    }
  }
  m_i = i;
  m_j = j;

  const int blocks = static_cast<int>(m_bits.size() + kBlockWords - 1) / kBlockWords;
  m_directory.assign(blocks + 1, 0);
  for (int b = 0; b < blocks; ++b) {
    int count = 0;
    for (int w = b * kBlockWords; w < std::min<int>((b + 1) * kBlockWords, m_bits.size()); ++w) {
      count += std::popcount(m_bits[w]);
    }
    m_directory[b + 1] = m_directory[b] + count;
  }
  m_marks = m_directory[blocks] / 2;
  m_random = Reader();
}

// The quicksort's order of visits, over stages instead of a stored table.
class CReplay {
 public:
  CReplay(const CPairTable& table, float bound, int capacity, const EdgeRunSink& sink)
      : m_table(table), m_bound(bound), m_capacity(capacity), m_sink(sink) {}

  // Entries lo to hi of `stage` through the quicksort; false once the prefix has ended.
  bool Run(const CStage& stage, int lo, int hi) {
    std::vector<std::unique_ptr<CStage>> steps;  // each right part reads the step before it
    const CStage* current = &stage;
    while (hi - lo + 1 > m_capacity) {
      steps.push_back(std::make_unique<CStage>(*current, lo, hi));
      const CStage& step = *steps.back();
      if (!Run(step, lo, step.LeftEnd())) return false;
      for (int p = step.LeftEnd() + 1; p <= step.PivotAt(); ++p) {
        const CEntry e = step.At(p);
        if (!Deliver(&e.length, &e.key, 1)) return false;
      }
      if (step.Pivot() > m_bound) return false;
      current = &step;
      lo = step.PivotAt() + 1;
    }
    return ReadOutAndSort(*current, lo, hi);
  }

  int Delivered() const { return m_delivered; }

 private:
  bool ReadOutAndSort(const CStage& stage, int lo, int hi) {
    const int size = hi - lo + 1;
    if (size <= 0) return true;
    m_length.resize(size);
    m_key.resize(size);
    std::unique_ptr<CReader> reader = stage.Reader();
    for (int p = lo; p <= hi; ++p) {
      const CEntry e = reader->At(p);
      m_length[p - lo] = e.length;
      m_key[p - lo] = e.key;
    }
    int prefixEnd = size;
    QuickSortEdgeRange(m_length.data(), m_key.data(), 0, size - 1, m_bound, prefixEnd);
    InsertionSortEdgeRange(m_length.data(), m_key.data(), 0, prefixEnd - 1);
    if (!Deliver(m_length.data(), m_key.data(), prefixEnd)) return false;
    return prefixEnd == size;
  }

  bool Deliver(const float* length, const std::uint32_t* key, int count) {
    if (count == 0) return true;
    m_delivered += count;
    return m_sink(length, key, count);
  }

  const CPairTable& m_table;
  float m_bound;
  int m_capacity;
  const EdgeRunSink& m_sink;
  int m_delivered = 0;
  std::vector<float> m_length;
  std::vector<std::uint32_t> m_key;
};

}  // namespace

int ReplaySortedPrefix(const FPOINT* nodes, int count, float bound, const CReplayOptions& options,
                       const EdgeRunSink& sink) {
  const int entries = EdgeCount(count);
  if (entries == 0) return 0;
  // Ranges of five or fewer entries are never partitioned; the capacity stays above that.
  const int capacity = static_cast<int>(
      std::clamp<std::uint64_t>(options.budgetBytes / kEdgeEntryBytes, 8, entries));
  const CPairTable table(nodes, count);
  const CStage whole(table);
  CReplay replay(table, bound, capacity, sink);
  replay.Run(whole, 0, entries - 1);
  return replay.Delivered();
}
