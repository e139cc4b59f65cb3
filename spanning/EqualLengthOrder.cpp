#include "spanning/EqualLengthOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "framework/Progress.h"
#include "spanning/EdgeTable.h"

namespace {

// One partition step of the table's quicksort over a range [lo, hi] of six or more equal
// lengths. Every comparison is between equal values, so the step depends on lo and hi alone:
// the median of three swaps nothing (only a strictly greater length swaps), mid goes to hi - 1,
// both scans stop at once at every position (neither length is below nor above the pivot), so
// the swaps pair lo + t with hi - 1 - t for t = 1, 2, ... and reverse [lo + 1, hi - 2] whole,
// the scans cross at i = lo + t* and j = hi - 1 - t* with t* = (hi - 1 - lo) / 2 + 1, and the
// pivot goes from hi - 1 to i. The left part is [lo, j], the right part [i + 1, hi]; the one or
// two positions between stay where the step left them.
struct CEqualStep {
  long long lo, hi, mid, i, j;
  CEqualStep(long long low, long long high) : lo(low), hi(high), mid((low + high) / 2) {
    const long long t = (hi - 1 - lo) / 2 + 1;
    i = lo + t;
    j = hi - 1 - t;
  }
  // Where the entry at position p after the step stood before it: the three exchanges undone
  // in the opposite order.
  long long Before(long long p) const {
    if (p == i) {
      p = hi - 1;
    } else if (p == hi - 1) {
      p = i;
    }
    if (p >= lo + 1 && p <= hi - 2) p = lo + hi - 1 - p;
    if (p == mid) {
      p = hi - 1;
    } else if (p == hi - 1) {
      p = mid;
    }
    return p;
  }
};

// A range of five or fewer entries is left to the insertion pass, which moves no equal length.
constexpr long long kUntouched = 4;

}  // namespace

long long EqualLengthSource(long long p, long long entries) {
  long long lo = 0, hi = entries - 1;
  std::vector<CEqualStep> path;
  while (hi - lo > kUntouched) {
    const CEqualStep step(lo, hi);
    path.push_back(step);
    if (p <= step.j) {
      hi = step.j;
    } else if (p > step.i) {
      lo = step.i + 1;
    } else {
      break;
    }
  }
  for (auto s = path.rbegin(); s != path.rend(); ++s) p = s->Before(p);
  return p;
}

namespace {

// A stretch of a range whose entries came from table positions base + dir * p.
struct CPiece {
  long long start, end;  // positions of the range, inclusive
  long long base;
  int dir;
  long long Source(long long p) const { return base + dir * p; }
};
using Pieces = std::vector<CPiece>;

long long SourceOf(const Pieces& pieces, long long p) {
  auto it = std::upper_bound(pieces.begin(), pieces.end(), p,
                             [](long long v, const CPiece& c) { return v < c.start; });
  return (it - 1)->Source(p);
}

// `inner` maps positions of a part to positions of its range before the step, `outer` those to
// the table; the result maps the part to the table, split where `outer` splits.
Pieces Compose(const Pieces& outer, const Pieces& inner) {
  Pieces out;
  for (const CPiece& in : inner) {
    long long p = in.start;
    while (p <= in.end) {
      const long long q = in.Source(p);
      auto it = std::upper_bound(outer.begin(), outer.end(), q,
                                 [](long long v, const CPiece& c) { return v < c.start; });
      const CPiece& o = *(it - 1);
      // How far p may run with q inside o.
      const long long room = in.dir > 0 ? o.end - q : q - o.start;
      const long long last = std::min(in.end, p + room);
      out.push_back({p, last, o.base + o.dir * in.base, o.dir * in.dir});
      p = last + 1;
    }
  }
  return out;
}

// The step's undo over the part [c0, c1]: the reversal, and single positions where an exchange
// of the step comes in.
Pieces StepPieces(const CEqualStep& s, long long c0, long long c1) {
  long long special[5] = {s.lo, s.hi, s.i, s.hi - 1, s.lo + s.hi - 1 - s.mid};
  std::sort(special, special + 5);
  Pieces out;
  long long p = c0;
  for (long long x : special) {
    if (x < p || x > c1) continue;
    if (p < x) out.push_back({p, x - 1, s.lo + s.hi - 1, -1});
    out.push_back({x, x, s.Before(x), 0});
    p = x + 1;
  }
  if (p <= c1) out.push_back({p, c1, s.lo + s.hi - 1, -1});
  return out;
}

// Ranges up to this many entries are read out whole through their cached local order.
constexpr long long kCachedLength = 4096;

class CEqualWalk {
 public:
  CEqualWalk(replay::CReader& reader, const EdgeRunSink& sink) : m_reader(reader), m_sink(sink) {}

  bool Walk(long long lo, long long hi) { return Walk(lo, hi, {{lo, hi, 0, 1}}); }

 private:
  // The range [lo, hi] as the quicksort leaves it, where `pieces` say from which positions of
  // the reader's stage its entries come before the range's own steps.
  bool Walk(long long lo, long long hi, const Pieces& pieces) {
    if (hi - lo + 1 <= kCachedLength) return ReadOut(lo, hi, pieces);
    const CEqualStep step(lo, hi);
    if (!Walk(lo, step.j, Compose(pieces, StepPieces(step, lo, step.j)))) return false;
    for (long long p = step.j + 1; p <= step.i; ++p) {
      const replay::CEntry e = m_reader.At(static_cast<int>(SourceOf(pieces, step.Before(p))));
      if (!m_sink(&e.length, &e.key, 1)) return false;
    }
    return Walk(step.i + 1, hi, Compose(pieces, StepPieces(step, step.i + 1, hi)));
  }

  bool ReadOut(long long lo, long long hi, const Pieces& pieces) {
    fw::CheckCancel();
    const int len = static_cast<int>(hi - lo + 1);
    const std::vector<int>& local = LocalOrder(len);
    m_read.resize(len);
    for (const CPiece& c : pieces) {
      const int count = static_cast<int>(c.end - c.start + 1);
      m_reader.ReadRun(static_cast<int>(c.Source(c.start)), c.dir < 0 ? -1 : 1, count,
                       m_read.data() + (c.start - lo));
    }
    m_length.resize(len);
    m_key.resize(len);
    for (int q = 0; q < len; ++q) {
      m_length[q] = m_read[local[q]].length;
      m_key[q] = m_read[local[q]].key;
    }
    return m_sink(m_length.data(), m_key.data(), len);
  }

  // The final local order of `len` equal lengths: entry q comes from local position order[q].
  const std::vector<int>& LocalOrder(int len) {
    auto [it, fresh] = m_orders.try_emplace(len);
    if (fresh) {
      it->second.resize(len);
      for (int q = 0; q < len; ++q) it->second[q] = static_cast<int>(EqualLengthSource(q, len));
    }
    return it->second;
  }

  replay::CReader& m_reader;
  const EdgeRunSink& m_sink;
  std::unordered_map<int, std::vector<int>> m_orders;
  std::vector<replay::CEntry> m_read;
  std::vector<float> m_length;
  std::vector<std::uint32_t> m_key;
};

}  // namespace

bool WalkEqualLengths(replay::CReader& reader, int lo, int hi, const EdgeRunSink& sink) {
  if (hi < lo) return true;
  return CEqualWalk(reader, sink).Walk(lo, hi);
}

bool AllLengthsEqualZero(const FPOINT* nodes, int count) {
  if (count < 1) return false;
  float xmin = nodes[0].x, xmax = nodes[0].x, ymin = nodes[0].y, ymax = nodes[0].y;
  for (int i = 0; i < count; ++i) {
    const FPOINT& p = nodes[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  // A pair's squared distance is at most the diagonal's, and rounding keeps that order: when the
  // diagonal rounds to +0, so does every pair.
  return static_cast<float>(SquaredDistance(FPOINT{xmin, ymin}, FPOINT{xmax, ymax})) == 0.0f;
}
