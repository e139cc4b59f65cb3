#include "spanning/ReplayStage.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <utility>
#include <vector>

#include "framework/Progress.h"
#include "spanning/PrunedSort.h"

namespace replay {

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
    // Through a reader of this one's own, so that readers of one stage may run side by side.
    for (int k = 0; k < other; ++k) m_direct[k] = s.SourceBefore(positions[m_other[k]]);
    Gather(m_otherReader, m_direct.data(), m_other.data(), other, out);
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
  std::unique_ptr<CReader> m_otherReader;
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

int CStage::SourceBefore(int p) const {
  int q = p;
  if (p == m_i) {
    q = m_hi - 1;
  } else if (p == m_hi - 1) {
    q = m_i;
  }
  if (Marked(q)) q = Select(2 * m_marks - 1 - MarksBefore(q));
  return MedianSource(q);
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
  const std::unique_ptr<CReader> random = before.Reader();
  // The median of three on the contents before the step, followed by position.
  const int at[4] = {lo, mid, hi - 1, hi};
  int from[4] = {lo, mid, hi - 1, hi};
  CEntry value[4];
  for (int k = 0; k < 4; ++k) value[k] = random->At(at[k]);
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
  Finish();
}

CStage::CStage(const CStage& before, CStepMarks&& marks)
    : m_before(&before),
      m_lo(marks.lo),
      m_mid((marks.lo + marks.hi) / 2),
      m_hi(marks.hi),
      m_i(marks.i),
      m_j(marks.j),
      m_pivot(marks.pivot),
      m_bits(std::move(marks.bits)) {
  std::copy(std::begin(marks.medianAt), std::end(marks.medianAt), m_medianAt);
  std::copy(std::begin(marks.medianFrom), std::end(marks.medianFrom), m_medianFrom);
  Finish();
}

void CStage::Finish() {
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

}  // namespace replay
