#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/Progress.h"
#include "geometry/Types.h"
#include "spanning/EdgeTable.h"

// The candidate table of the replayed ordering, computed from the node positions instead of
// stored, and the readers of one stage of that ordering (see ReplaySort.cpp).
namespace replay {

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

// Entries lo to hi of `reader` in order, a block of 4096 at a time, to `take`(first position,
// block) until it returns false; whether it never did.
template <class Take>
bool ReadBlocks(CReader& reader, long long lo, long long hi, Take&& take) {
  constexpr long long kBlock = 4096;
  std::vector<CEntry> block;
  for (long long from = lo; from <= hi; from += kBlock) {
    fw::CheckCancel();
    block.resize(static_cast<size_t>(std::min(kBlock, hi - from + 1)));
    reader.ReadRun(static_cast<int>(from), 1, static_cast<int>(block.size()), block.data());
    if (!take(from, block)) return false;
  }
  return true;
}

// Entries lo to hi of `reader` split into their lengths and keys, from length[0] and key[0] on.
inline void ReadLengthsAndKeys(CReader& reader, long long lo, long long hi, float* length,
                               std::uint32_t* key) {
  ReadBlocks(reader, lo, hi, [&](long long from, const std::vector<CEntry>& block) {
    for (size_t k = 0; k < block.size(); ++k) {
      length[from - lo + k] = block[k].length;
      key[from - lo + k] = block[k].key;
    }
    return true;
  });
}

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

}  // namespace replay
