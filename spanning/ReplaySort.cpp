#include "spanning/ReplaySort.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <utility>
#include <vector>

#include "framework/Progress.h"
#include "spanning/EdgeTable.h"
#include "spanning/PrunedSort.h"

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
//    position the last swap gave the other side (which then bounds it); so the scans follow from
//    the two scans' stop sequences on the contents before them (CBlockScans in PrunedSort.cpp
//    says how).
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
//    The bits are stored rather than found again. Whether a position is marked is known from its
//    content before the step (an upward stop in [lo + 1, uK] or a downward one in [dK, hi - 2],
//    uK and dK the last pair swapped), but its partner needs the number of marks below it, and
//    the entries of a later, smaller part lie spread over the whole range of every step above
//    it. So counting the marks again costs every later step a pass over those whole ranges,
//    where the bits cost it only the entries it reads: at the largest node count, with the first
//    step's marks recomputed from the table, every later step recomputed some 600 million
//    lengths, and a falling-back solve took half as long again although it stored five steps
//    instead of eight.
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
  // First position of row a, the pairs (a, a + 1) to (a, count - 1).
  long long RowStart(int a) const {
    return static_cast<long long>(a) * m_count - static_cast<long long>(a) * (a + 1) / 2;
  }
  int RowLength(int a) const { return m_count - 1 - a; }
  int RowOf(long long t) const {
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
  const FPOINT& Node(int i) const { return m_nodes[i]; }
  // Positions from to from + count - 1 into two arrays, a row at a time.
  void Fill(int from, int count, float* length, std::uint32_t* key) const {
    int a = RowOf(from);
    int b = a + 1 + static_cast<int>(from - RowStart(a));
    for (int t = 0; t < count; b = ++a + 1) {
      fw::CheckCancel();
      const FPOINT& pa = m_nodes[a];
      const int run = std::min(count - t, m_count - b);
      for (int k = 0; k < run; ++k) {
        length[t + k] = static_cast<float>(SquaredDistance(pa, m_nodes[b + k]));
        key[t + k] = PackEdgeKey(a, b + k);
      }
      t += run;
    }
  }

 private:
  const FPOINT* m_nodes;
  int m_count;
};

// Reads the contents of one stage of the ordering at positions that run one way, fastest when
// each list starts near where the last one ended.
class CReader {
 public:
  virtual ~CReader() = default;
  virtual void Read(const int* positions, int count, CEntry* out) = 0;
  // Positions from, from + step, ... (step 1 or -1).
  virtual void ReadRun(int from, int step, int count, CEntry* out) {
    m_run.resize(count);
    for (int k = 0; k < count; ++k) m_run[k] = from + k * step;
    Read(m_run.data(), count, out);
  }
  CEntry At(int p) {
    CEntry e;
    Read(&p, 1, &e);
    return e;
  }

 private:
  std::vector<int> m_run;
};

class CTableReader final : public CReader {
 public:
  explicit CTableReader(const CPairTable& table) : m_table(table) {}
  void Read(const int* positions, int count, CEntry* out) override {
    for (int t = 0; t < count; ++t) {
      const int p = positions[t];
      if (p < m_rowStart || p >= m_rowEnd) Locate(p);
      out[t] = m_table.At(m_row, m_row + 1 + static_cast<int>(p - m_rowStart));
    }
  }
  // A row at a time: one end fixed, the other stepping.
  void ReadRun(int from, int step, int count, CEntry* out) override {
    for (int t = 0, p = from; t < count;) {
      if (p < m_rowStart || p >= m_rowEnd) Locate(p);
      const int a = m_row;
      const FPOINT& pa = m_table.Node(a);
      const int b = a + 1 + static_cast<int>(p - m_rowStart);
      const int run = std::min<long long>(count - t, step > 0 ? m_rowEnd - p : p - m_rowStart + 1);
      for (int k = 0; k < run; ++k) {
        const int c = b + k * step;
        out[t + k] = {static_cast<float>(SquaredDistance(pa, m_table.Node(c))), PackEdgeKey(a, c)};
      }
      t += run;
      p += run * step;
    }
  }

 private:
  void Locate(int p) {
    if (m_row >= 0 && p >= m_rowEnd && p - m_rowEnd < m_table.RowLength(m_row + 1)) {
      ++m_row;
      m_rowStart = m_rowEnd;
    } else if (m_row > 0 && p < m_rowStart && m_rowStart - p <= m_table.RowLength(m_row - 1)) {
      --m_row;
      m_rowStart -= m_table.RowLength(m_row);
    } else {
      m_row = m_table.RowOf(p);
      m_rowStart = m_table.RowStart(m_row);
    }
    m_rowEnd = m_rowStart + m_table.RowLength(m_row);
  }

  const CPairTable& m_table;
  int m_row = -1;  // the row of positions m_rowStart to m_rowEnd - 1
  long long m_rowStart = 0;
  long long m_rowEnd = 0;
};

// A stage of the ordering after one partition step of the range [lo, hi] (see the proof above).
class CStage {
 public:
  // The table itself.
  explicit CStage(const CPairTable& table);
  // The step of [lo, hi] over `before`.
  CStage(const CStage& before, int lo, int hi);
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
  // Content at p by rank and select, for the few positions a reader does not follow.
  CEntry Resolve(int p) const;

  const CPairTable* m_table = nullptr;  // set for the table itself
  const CStage* m_before = nullptr;
  int m_lo = 0, m_mid = 0, m_hi = -1, m_i = 0, m_j = -1;
  float m_pivot = 0.0f;
  int m_medianAt[4] = {-1, -1, -1, -1};
  int m_medianFrom[4] = {-1, -1, -1, -1};
  int m_marks = 0;  // swaps: half the marks
  std::vector<std::uint64_t> m_bits;
  std::vector<int> m_directory;  // marks before each block, then the total
  std::unique_ptr<CReader> m_random;
  std::unique_ptr<CReader> m_randomBefore;
};

// Reads a stage through two readers of the stage before: one for the positions that kept their
// content and one for the partners of the swapped ones, which run the other way.
class CStageReader final : public CReader {
 public:
  explicit CStageReader(const CStage& stage) : m_stage(stage) {}

  // In chunks, so that the lists every reader keeps stay bounded however deep the stages. A
  // chunk is split between the readers of the stage below, so the lists at each depth add up to
  // about a chunk; long chunks keep the lists that reach the deepest readers from being a few
  // entries each, where a call costs more than the entries it reads.
  void Read(const int* positions, int count, CEntry* out) override {
    for (int from = 0; from < count; from += kChunk) {
      ReadChunk(positions + from, std::min(kChunk, count - from), out + from);
    }
  }

 private:
  static constexpr int kChunk = 4096;

  void ReadChunk(const int* positions, int count, CEntry* out) {
    const CStage& s = m_stage;
    Reserve(count);
    int direct = 0, partner = 0, other = 0;
    // Written both ways and counted one way: whether a position was swapped is a coin toss for
    // the branch predictor.
    for (int t = 0; t < count; ++t) {
      const int p = positions[t];
      if (s.Moved(p)) {
        m_other[other++] = t;
        continue;
      }
      const bool swapped = s.Marked(p);
      m_direct[direct] = p;
      m_directSlot[direct] = t;
      m_partner[partner] = p;
      m_partnerSlot[partner] = t;
      direct += !swapped;
      partner += swapped;
    }
    int kept = 0;
    for (int k = 0; k < partner; ++k) {
      const int r = PartnerOf(m_partner[k]);
      if (s.Moved(r)) {
        m_other[other++] = m_partnerSlot[k];
      } else {
        m_partner[kept] = r;
        m_partnerSlot[kept++] = m_partnerSlot[k];
      }
    }
    partner = kept;
    Gather(m_directReader, m_direct.data(), m_directSlot.data(), direct, out);
    Gather(m_partnerReader, m_partner.data(), m_partnerSlot.data(), partner, out);
    for (int k = 0; k < other; ++k) out[m_other[k]] = s.Resolve(positions[m_other[k]]);
  }

  void Reserve(int count) {
    if (static_cast<int>(m_direct.size()) >= count) return;
    for (auto* v : {&m_direct, &m_directSlot, &m_partner, &m_partnerSlot, &m_other})
      v->resize(count);
    m_values.resize(count);
  }
  void Gather(std::unique_ptr<CReader>& reader, const int* positions, const int* slots, int count,
              CEntry* out) {
    if (count == 0) return;
    if (!reader) reader = m_stage.m_before->Reader();
    reader->Read(positions, count, m_values.data());
    for (int k = 0; k < count; ++k) out[slots[k]] = m_values[k];
  }

  // The partner of the marked position p: mark number m pairs with mark 2K - 1 - m. Ranks and
  // partners are stepped from the last ones when they are near.
  int PartnerOf(int p) {
    const CStage& s = m_stage;
    // Marks before p: those before its word, kept for the last word asked, and those in it.
    const int t = p - s.m_lo;
    const int word = t >> 6;
    if (m_rankWord < 0 || word < m_rankWord - 8 || word > m_rankWord + 8) {
      m_rankWord = word;
      m_rankBase = s.MarksBefore(s.m_lo + 64 * word);
    }
    for (; m_rankWord < word; ++m_rankWord) m_rankBase += CountBits(s.m_bits[m_rankWord]);
    for (; m_rankWord > word;) m_rankBase -= CountBits(s.m_bits[--m_rankWord]);
    const int rank = m_rankBase + CountBits(s.m_bits[word] & ((std::uint64_t{1} << (t & 63)) - 1));
    const int mark = 2 * s.m_marks - 1 - rank;
    if (m_partnerMark >= 0 && mark > m_partnerMark && mark - m_partnerMark <= kStepMarks) {
      for (; m_partnerMark < mark; ++m_partnerMark) m_partnerAt = s.NextMark(m_partnerAt + 1);
    } else if (m_partnerMark >= 0 && mark < m_partnerMark && m_partnerMark - mark <= kStepMarks) {
      for (; m_partnerMark > mark; --m_partnerMark) m_partnerAt = s.PreviousMark(m_partnerAt - 1);
    } else if (mark != m_partnerMark) {
      m_partnerAt = s.Select(mark);
    }
    m_partnerMark = mark;
    return m_partnerAt;
  }

  static constexpr int kStepMarks = 64;  // beyond this a select is cheaper than stepping
  const CStage& m_stage;
  std::unique_ptr<CReader> m_directReader;
  std::unique_ptr<CReader> m_partnerReader;
  std::vector<int> m_direct, m_directSlot, m_partner, m_partnerSlot, m_other;
  std::vector<CEntry> m_values;
  int m_rankWord = -1;  // the marks before word m_rankWord of the bitset are m_rankBase
  int m_rankBase = 0;
  int m_partnerMark = -1;  // the mark number of m_partnerAt
  int m_partnerAt = 0;
};

std::unique_ptr<CReader> CStage::Reader() const {
  if (m_table) return std::make_unique<CTableReader>(*m_table);
  return std::make_unique<CStageReader>(*this);
}

CStage::CStage(const CPairTable& table) : m_table(&table), m_random(Reader()) {}
CStage::~CStage() = default;

CEntry CStage::Resolve(int p) const {
  int q = p;
  if (p == m_i) {
    q = m_hi - 1;
  } else if (p == m_hi - 1) {
    q = m_i;
  }
  if (Marked(q)) q = Select(2 * m_marks - 1 - MarksBefore(q));
  return m_randomBefore->At(MedianSource(q));
}

// The positions where one of the scans stops on the contents after the median of three, in the
// scan's order: the upward scan stops at a length not below the pivot, the downward one at a
// length not above it. Read a block at a time and kept as bit masks, 64 positions a word.
class CStops {
 public:
  CStops(CReader& reader, int step, int first, int last, float pivot, const int* at,
         const CEntry* value)
      : m_reader(reader),
        m_step(step),
        m_next(first),
        m_left(step > 0 ? last - first + 1 : first - last + 1),
        m_pivot(pivot),
        m_at(at),
        m_value(value) {}

  // The remaining stops of the current word, bit k for position Base() + k * step; refilled
  // when empty. Every scan meets a stop before its range ends (the pivot, or the entry at lo).
  std::uint64_t& Word() {
    while (m_word == 0) Refill();
    return m_word;
  }
  int Position(int bit) const { return m_base + bit * m_step; }
  // Takes the next stop.
  int Take() {
    std::uint64_t& word = Word();
    const int bit = std::countr_zero(word);
    word &= word - 1;
    return Position(bit);
  }

 private:
  static constexpr int kWordsPerBlock = 64;
  void Refill() {
    if (m_wordsLeft == 0) Fetch();
    const int taken = static_cast<int>(m_blockPosition - m_blockStart) * m_step;
    const int n = std::min(64, m_blockSize - taken);
    std::uint64_t word = 0;
    if (m_step > 0) {
      for (int k = 0; k < n; ++k)
        word |= static_cast<std::uint64_t>(!(m_block[taken + k].length < m_pivot)) << k;
    } else {
      for (int k = 0; k < n; ++k)
        word |= static_cast<std::uint64_t>(!(m_block[taken + k].length > m_pivot)) << k;
    }
    m_base = m_blockPosition;
    m_blockPosition += n * m_step;
    --m_wordsLeft;
    m_word = word;
  }
  void Fetch() {
    fw::CheckCancel();  // a step over a large part takes a while
    const int n = std::min(64 * kWordsPerBlock, m_left);
    m_block.resize(n);
    m_reader.ReadRun(m_next, m_step, n, m_block.data());
    for (int k = 0; k < 4; ++k) {
      const int offset = (m_at[k] - m_next) * m_step;
      if (offset >= 0 && offset < n) m_block[offset] = m_value[k];
    }
    m_blockStart = m_blockPosition = m_next;
    m_blockSize = n;
    m_wordsLeft = (n + 63) / 64;
    m_next += n * m_step;
    m_left -= n;
  }

  CReader& m_reader;
  int m_step;
  int m_next;  // first position not yet read
  int m_left;  // positions not yet read
  float m_pivot;
  const int* m_at;
  const CEntry* m_value;
  std::vector<CEntry> m_block;
  int m_blockStart = 0, m_blockPosition = 0, m_blockSize = 0, m_wordsLeft = 0;
  int m_base = 0;
  std::uint64_t m_word = 0;
};

CStage::CStage(const CStage& before, int lo, int hi)
    : m_before(&before), m_lo(lo), m_mid((lo + hi) / 2), m_hi(hi) {
  const int mid = m_mid;
  m_randomBefore = before.Reader();
  // The median of three on the contents before the step, followed by position.
  const int at[4] = {lo, mid, hi - 1, hi};
  int from[4] = {lo, mid, hi - 1, hi};
  CEntry value[4];
  for (int k = 0; k < 4; ++k) value[k] = m_randomBefore->At(at[k]);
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

  // The scans, from the two stop sequences on the contents after the median of three, as the
  // block scans of a stored table take them (the proof is beside CBlockScans in PrunedSort.cpp):
  // whole words of upward stops all below a word of downward stops pair off as many of each as
  // the smaller word holds, and CrossScans ends the step.
  m_bits.assign((static_cast<size_t>(hi - lo) + 64) / 64 + 1, 0);
  std::unique_ptr<CReader> upReader = before.Reader();
  std::unique_ptr<CReader> downReader = before.Reader();
  CStops up(*upReader, 1, lo + 1, hi - 1, m_pivot, at, value);
  CStops down(*downReader, -1, hi - 2, lo, m_pivot, at, value);
  auto mark = [&](int p) {
    const int t = p - lo;
    m_bits[t >> 6] |= std::uint64_t{1} << (t & 63);
  };
  int lastUp = lo, lastDown = hi - 1;  // uK and dK, with u0 = lo and d0 = hi - 1
  for (;;) {
    std::uint64_t& upWord = up.Word();
    std::uint64_t& downWord = down.Word();
    const int highestUp = up.Position(63 - std::countl_zero(upWord));
    const int lowestDown = down.Position(63 - std::countl_zero(downWord));
    if (highestUp >= lowestDown) break;
    for (int n = std::min(CountBits(upWord), CountBits(downWord)); n > 0; --n) {
      lastUp = up.Take();
      lastDown = down.Take();
      mark(lastUp);
      mark(lastDown);
    }
  }
  int i = 0, j = 0;
  CrossScans([&up] { return up.Take(); }, [&down] { return down.Take(); },
             [&](int u, int d) {
               mark(u);
               mark(d);
             },
             lastUp, lastDown, i, j);
  m_i = i;
  m_j = j;

  const int blocks = static_cast<int>(m_bits.size() + kBlockWords - 1) / kBlockWords;
  m_directory.assign(blocks + 1, 0);
  for (int b = 0; b < blocks; ++b) {
    int count = 0;
    const int end = std::min<int>((b + 1) * kBlockWords, static_cast<int>(m_bits.size()));
    for (int w = b * kBlockWords; w < end; ++w) count += CountBits(m_bits[w]);
    m_directory[b + 1] = m_directory[b] + count;
  }
  m_marks = m_directory[blocks] / 2;
  m_random = Reader();
}

// The quicksort's order of visits, over stages instead of a stored table.
class CReplay {
 public:
  CReplay(float bound, std::uint64_t budget, const EdgeRunSink& sink)
      : m_bound(bound), m_budget(budget), m_sink(sink) {}

  // Entries lo to hi of `stage` through the quicksort; false once the prefix has ended.
  bool Run(const CStage& stage, int lo, int hi) {
    std::vector<std::unique_ptr<CStage>> steps;  // each right part reads the step before it
    CHeld held(m_held);
    const CStage* current = &stage;
    while (hi - lo + 1 > Capacity()) {
      steps.push_back(std::make_unique<CStage>(*current, lo, hi));
      const CStage& step = *steps.back();
      held.Add(step.Bytes());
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
  // Bytes held by the steps in use, given back when a run of them ends.
  class CHeld {
   public:
    explicit CHeld(std::uint64_t& total) : m_total(total) {}
    ~CHeld() { m_total -= m_mine; }
    void Add(std::uint64_t bytes) {
      m_total += bytes;
      m_mine += bytes;
    }

   private:
    std::uint64_t& m_total;
    std::uint64_t m_mine = 0;
  };

  // Entries that may be read out next to the bitsets held; never fewer than a step needs.
  int Capacity() const {
    const std::uint64_t room = m_budget > m_held ? m_budget - m_held : 0;
    return static_cast<int>(std::clamp<std::uint64_t>(room / kEdgeEntryBytes, 8, 1u << 30));
  }

  bool ReadOutAndSort(const CStage& stage, int lo, int hi) {
    const int size = hi - lo + 1;
    if (size <= 0) return true;
    // Not cleared first: every entry is written below.
    m_length = std::make_unique_for_overwrite<float[]>(size);
    m_key = std::make_unique_for_overwrite<std::uint32_t[]>(size);
    if (const CPairTable* table = stage.Table()) {
      table->Fill(lo, size, m_length.get(), m_key.get());
      m_readyFrom = m_readyTo = 0;
      return SortAndDeliver(0, size - 1) && Flush();
    }
    std::unique_ptr<CReader> reader = stage.Reader();
    std::vector<CEntry> block;
    for (int from = lo; from <= hi; from += kReadBlock) {
      fw::CheckCancel();
      const int n = std::min(kReadBlock, hi - from + 1);
      block.resize(n);
      reader->ReadRun(from, 1, n, block.data());
      for (int k = 0; k < n; ++k) {
        m_length[from - lo + k] = block[k].length;
        m_key[from - lo + k] = block[k].key;
      }
    }
    m_readyFrom = m_readyTo = 0;
    return SortAndDeliver(0, size - 1) && Flush();
  }

  // QuickSortEdgeRange over the read-out range, each finished part delivered as soon as it is
  // in its place: the left part, the pivot (and the entry equal to it that the scans may leave
  // before it), then the right part; a short range after its insertion pass.
  // Finished entries of the read-out part wait in [m_readyFrom, m_readyTo) and go to the sink
  // in runs: before any long partition step (so that a sink that has seen enough stops it), and
  // at the end.
  bool SortAndDeliver(int lo, int hi) {
    float* length = m_length.get();
    std::uint32_t* key = m_key.get();
    while (hi - lo > 4) {
      if (hi - lo > kLongStep && !Flush()) return false;
      int i = 0, j = 0;
      const float pivot = PartitionEdgeRange(length, key, lo, hi, i, j);
      if (!SortAndDeliver(lo, j)) return false;
      m_readyTo = i + 1;  // the pivot, and the entry equal to it the scans may leave before it
      if (pivot > m_bound) return Flush() && false;
      lo = i + 1;
    }
    InsertionSortEdgeRange(length, key, lo, hi);
    m_readyTo = hi + 1;
    return m_readyTo - m_readyFrom < kReadBlock || Flush();
  }
  bool Flush() {
    const int from = m_readyFrom;
    m_readyFrom = m_readyTo;
    return Deliver(m_length.get() + from, m_key.get() + from, m_readyTo - from);
  }

  bool Deliver(const float* length, const std::uint32_t* key, int count) {
    if (count <= 0) return true;
    m_delivered += count;
    return m_sink(length, key, count);
  }

  static constexpr int kReadBlock = 4096;
  static constexpr int kLongStep = 1024;
  float m_bound;
  std::uint64_t m_budget;
  std::uint64_t m_held = 0;
  const EdgeRunSink& m_sink;
  int m_delivered = 0;
  std::unique_ptr<float[]> m_length;  // the part read out
  std::unique_ptr<std::uint32_t[]> m_key;
  int m_readyFrom = 0, m_readyTo = 0;
};

}  // namespace

int ReplaySortedPrefix(const FPOINT* nodes, int count, float bound, const CReplayOptions& options,
                       const EdgeRunSink& sink) {
  const int entries = EdgeCount(count);
  if (entries == 0) return 0;
  const CPairTable table(nodes, count);
  const CStage whole(table);
  const std::uint64_t tableBytes = kEdgeEntryBytes * static_cast<std::uint64_t>(entries);
  const std::uint64_t budget = tableBytes <= options.wholeTableBytes
                                   ? std::max(options.budgetBytes, tableBytes)
                                   : options.budgetBytes;
  CReplay replay(bound, budget, sink);
  replay.Run(whole, 0, entries - 1);
  return replay.Delivered();
}
