#include "spanning/EqualLengthOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "framework/Progress.h"
#include "spanning/EdgeTable.h"
#include "spanning/PrunedSort.h"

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

// A stretch of a range whose entries came from table positions base + dir * p, all of one
// length where the range is told by its runs of lengths (see CRunWalk).
struct CPiece {
  long long start, end;  // positions of the range, inclusive
  long long base;
  int dir;
  float length = 0.0f;
  long long Source(long long p) const { return base + dir * p; }
};
using Pieces = std::vector<CPiece>;

const CPiece& PieceAt(const Pieces& pieces, long long p) {
  auto it = std::upper_bound(pieces.begin(), pieces.end(), p,
                             [](long long v, const CPiece& c) { return v < c.start; });
  return *(it - 1);
}

long long SourceOf(const Pieces& pieces, long long p) {
  return PieceAt(pieces, p).Source(p);
}

// `inner` maps positions of a part to positions of its range before the step, `outer` those to
// the table; the result maps the part to the table, split where `outer` splits.
Pieces Compose(const Pieces& outer, const Pieces& inner) {
  Pieces out;
  for (const CPiece& in : inner) {
    long long p = in.start;
    while (p <= in.end) {
      const long long q = in.Source(p);
      const CPiece& o = PieceAt(outer, q);
      // How far p may run with q inside o.
      const long long room = in.dir > 0 ? o.end - q : q - o.start;
      const long long last = std::min(in.end, p + room);
      out.push_back({p, last, o.base + o.dir * in.base, o.dir * in.dir, o.length});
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

// The entries of positions lo to hi of a range, in position order, from where `pieces` say.
void ReadPieces(replay::CReader& reader, long long lo, long long hi, const Pieces& pieces,
                std::vector<replay::CEntry>& out) {
  out.resize(static_cast<size_t>(hi - lo + 1));
  for (const CPiece& c : pieces) {
    const int count = static_cast<int>(c.end - c.start + 1);
    reader.ReadRun(static_cast<int>(c.Source(c.start)), c.dir < 0 ? -1 : 1, count,
                   out.data() + (c.start - lo));
  }
}

// Ranges up to this many entries are read out whole through their cached local order.
constexpr long long kCachedLength = 4096;

class CEqualWalk {
 public:
  CEqualWalk(replay::CReader& reader, const EdgeRunSink& sink) : m_reader(reader), m_sink(sink) {}

  bool Walk(long long lo, long long hi) { return Walk(lo, hi, {{lo, hi, 0, 1}}); }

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
    ReadPieces(m_reader, lo, hi, pieces, m_read);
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

// A range of the walk and where its entries come from.
struct CWalkRange {
  long long lo, hi;
  Pieces pieces;
};

}  // namespace

// Ranges of the walk that follow one another.
struct CEqualLengthSegments::CSegment {
  std::vector<CWalkRange> ranges;
  long long entries = 0;
};

namespace {

// The steps CEqualWalk::Walk takes above the segments, without a read: a range up to `most`
// entries (never fewer than the walk reads out whole) is a segment, which the walk would walk
// alone with the same pieces, and each entry a step leaves between its parts is a segment of one
// entry, whose one piece is where the walk reads it.
void PlanRanges(long long lo, long long hi, const Pieces& pieces, long long most,
                std::vector<CWalkRange>& out) {
  if (hi - lo + 1 <= most) {
    out.push_back({lo, hi, pieces});
    return;
  }
  const CEqualStep step(lo, hi);
  PlanRanges(lo, step.j, Compose(pieces, StepPieces(step, lo, step.j)), most, out);
  for (long long p = step.j + 1; p <= step.i; ++p)
    out.push_back({p, p, {{p, p, SourceOf(pieces, step.Before(p)), 0}}});
  PlanRanges(step.i + 1, hi, Compose(pieces, StepPieces(step, step.i + 1, hi)), most, out);
}

}  // namespace

// The ranges, then as many of them to a segment as `most` entries allow.
CEqualLengthSegments::CEqualLengthSegments(int lo, int hi, int most) {
  if (hi < lo) return;
  const long long limit = std::max<long long>(most, kCachedLength);
  std::vector<CWalkRange> ranges;
  PlanRanges(lo, hi, {{lo, hi, 0, 1}}, limit, ranges);
  for (CWalkRange& range : ranges) {
    const long long entries = range.hi - range.lo + 1;
    if (m_segments.empty() || m_segments.back().entries + entries > limit)
      m_segments.emplace_back();
    m_segments.back().entries += entries;
    m_segments.back().ranges.push_back(std::move(range));
  }
}
CEqualLengthSegments::~CEqualLengthSegments() = default;

int CEqualLengthSegments::Count() const {
  return static_cast<int>(m_segments.size());
}

bool CEqualLengthSegments::Walk(int segment, replay::CReader& reader,
                                const EdgeRunSink& sink) const {
  CEqualWalk walk(reader, sink);
  for (const CWalkRange& range : m_segments[segment].ranges) {
    if (!walk.Walk(range.lo, range.hi, range.pieces)) return false;
  }
  return true;
}

namespace {

// The positions where one scan of a partition step stops, over the runs of lengths the median
// of three left: the upward scan (from lo + 1) at a length not below the pivot, the downward
// one (from hi - 2) at a length not above it. A run of stops is a stretch of one piece.
class CStopCursor {
 public:
  CStopCursor(const Pieces& runs, long long from, bool up, float pivot)
      : m_runs(runs), m_up(up), m_pivot(pivot), m_pos(from) {
    m_piece = static_cast<int>(&PieceAt(runs, from) - runs.data());
    Settle();
  }
  long long Position() const { return m_pos; }
  // Stops from Position() on, one after the other, in this piece.
  long long RunLength() const {
    const CPiece& c = m_runs[m_piece];
    return m_up ? c.end - m_pos + 1 : m_pos - c.start + 1;
  }
  void Advance(long long count) {
    if (count < RunLength()) {
      m_pos += m_up ? count : -count;
      return;
    }
    Next();
    Settle();
  }

 private:
  bool Stops(const CPiece& c) const { return m_up ? !(c.length < m_pivot) : !(c.length > m_pivot); }
  void Next() {
    m_piece += m_up ? 1 : -1;
    const CPiece& c = m_runs[m_piece];
    m_pos = m_up ? c.start : c.end;
  }
  // Every scan meets a stop before its range ends: the pivot at hi - 1, the entry at lo.
  void Settle() {
    while (!Stops(m_runs[m_piece])) Next();
  }

  const Pieces& m_runs;
  bool m_up;
  float m_pivot;
  long long m_pos;
  int m_piece = 0;
};

// A range whose lengths come in few runs of one length each. A partition step over it is then
// found run by run: the median of three from four lengths, and the scans from their stop
// sequences on the contents after it (the proof is beside CBlockScans in PrunedSort.cpp): while
// the k-th upward stop lies below the k-th downward one the two swap, so two runs of stops pair
// off, position for position, as far as the shorter goes or the scans meet; the end of the scans
// follows CrossScans. The step is thus an exchange of positions made of a few reversed stretches
// and single positions, and the parts it leaves are again a few runs (each stretch of a part
// comes from one run). Parts of one run are walked as equal lengths; short parts are read out
// and sorted by the table's own code, which takes the same steps there (the midpoint of a range
// moves with it) and whose insertion pass moves nothing across a part.
class CRunWalk {
 public:
  CRunWalk(replay::CReader& reader, const EdgeRunSink& sink)
      : m_reader(reader), m_sink(sink), m_equal(reader, sink) {}

  bool Walk(long long lo, long long hi, Pieces runs) {
    for (;;) {
      if (OneLength(runs)) return m_equal.Walk(lo, hi, runs);
      if (hi - lo + 1 <= kCachedLength) return ReadOutAndSort(lo, hi, runs);
      long long i = 0, j = 0;
      const Pieces moved = Step(lo, hi, runs, i, j);
      if (!Walk(lo, j, Compose(runs, Restrict(moved, lo, j)))) return false;
      for (long long p = j + 1; p <= i; ++p) {
        const long long before = SourceOf(moved, p);
        const replay::CEntry e = m_reader.At(static_cast<int>(SourceOf(runs, before)));
        if (!m_sink(&e.length, &e.key, 1)) return false;
      }
      runs = Compose(runs, Restrict(moved, i + 1, hi));
      lo = i + 1;
    }
  }

 private:
  static bool OneLength(const Pieces& runs) {
    for (const CPiece& c : runs) {
      if (c.length != runs.front().length) return false;
    }
    return true;
  }

  // The pieces of `map` over [c0, c1] only.
  static Pieces Restrict(const Pieces& map, long long c0, long long c1) {
    Pieces out;
    for (const CPiece& c : map) {
      const long long a = std::max(c.start, c0), b = std::min(c.end, c1);
      if (a <= b) out.push_back({a, b, c.base, c.dir, c.length});
    }
    return out;
  }

  // One partition step of [lo, hi] over `runs`: where each position after the step takes its
  // entry from, as positions of the range before it; sets the pivot's place i and the left
  // part's end j.
  static Pieces Step(long long lo, long long hi, const Pieces& runs, long long& i, long long& j) {
    // The median of three, on the lengths of four positions.
    const long long mid = (lo + hi) / 2;
    long long at[4] = {lo, mid, hi - 1, hi};
    long long from[4] = {lo, mid, hi - 1, hi};
    float value[4];
    for (int k = 0; k < 4; ++k) value[k] = PieceAt(runs, at[k]).length;
    auto swap = [&](int a, int b) {
      std::swap(value[a], value[b]);
      std::swap(from[a], from[b]);
    };
    if (value[0] > value[1]) swap(0, 1);
    if (value[0] > value[3]) swap(0, 3);
    if (value[1] > value[3]) swap(1, 3);
    swap(1, 2);
    const float pivot = value[2];
    Pieces median;
    long long p = lo;
    for (int k = 0; k < 4; ++k) {
      if (p < at[k]) median.push_back({p, at[k] - 1, 0, 1});
      median.push_back({at[k], at[k], from[k], 0});
      p = at[k] + 1;
    }
    const Pieces afterMedian = Compose(runs, median);

    // The scans: runs of stops paired off while the upward stop lies below the downward one.
    struct Block {
      long long up, down, count;  // up + t swaps with down - t, t < count
    };
    std::vector<Block> blocks;
    CStopCursor up(afterMedian, lo + 1, true, pivot);
    CStopCursor down(afterMedian, hi - 2, false, pivot);
    long long lastUp = lo, lastDown = hi - 1;
    for (;;) {
      const long long u = up.Position(), d = down.Position();
      const long long run = std::min(up.RunLength(), down.RunLength());
      const long long pairs = d >= u ? std::min(run, (d - u + 1) / 2) : 0;
      if (pairs > 0) {
        blocks.push_back({u, d, pairs});
        lastUp = u + pairs - 1;
        lastDown = d - pairs + 1;
        up.Advance(pairs);
        down.Advance(pairs);
      }
      if (pairs < run) break;
    }
    long long u = up.Position(), d = down.Position();
    if (u == d) {  // an entry equal to the pivot swaps with itself; the scans go on once
      up.Advance(1);
      down.Advance(1);
      u = up.Position();
      d = down.Position();
    }
    i = std::min(u, lastDown);
    j = std::max(d, lastUp);

    // Position after the step -> before it: the pivot's swap, the scans' swaps, the median.
    Pieces swaps;
    p = lo;
    auto identityTo = [&](long long end) {
      if (p < end) swaps.push_back({p, end - 1, 0, 1});
    };
    for (const Block& b : blocks) {
      identityTo(b.up);
      swaps.push_back({b.up, b.up + b.count - 1, b.up + b.down, -1});
      p = b.up + b.count;
    }
    for (auto b = blocks.rbegin(); b != blocks.rend(); ++b) {
      identityTo(b->down - b->count + 1);
      swaps.push_back({b->down - b->count + 1, b->down, b->up + b->down, -1});
      p = b->down + 1;
    }
    identityTo(hi + 1);
    auto medianFrom = [&](long long q) {
      for (int k = 0; k < 4; ++k) {
        if (at[k] == q) return from[k];
      }
      return q;
    };
    auto before = [&](long long q) {
      if (q == i) {
        q = hi - 1;
      } else if (q == hi - 1) {
        q = i;
      }
      return medianFrom(SourceOf(swaps, q));
    };
    // The swaps are an involution: the positions they bring to the median's four are those.
    std::vector<long long> special = {i, hi - 1};
    for (long long x : at) special.push_back(SourceOf(swaps, x));
    std::sort(special.begin(), special.end());
    special.erase(std::unique(special.begin(), special.end()), special.end());
    Pieces moved;
    for (const CPiece& c : swaps) {
      long long q = c.start;
      for (long long x : special) {
        if (x < q || x > c.end) continue;
        if (q < x) moved.push_back({q, x - 1, c.base, c.dir});
        moved.push_back({x, x, before(x), 0});
        q = x + 1;
      }
      if (q <= c.end) moved.push_back({q, c.end, c.base, c.dir});
    }
    return moved;
  }

  bool ReadOutAndSort(long long lo, long long hi, const Pieces& runs) {
    fw::CheckCancel();
    const int len = static_cast<int>(hi - lo + 1);
    ReadPieces(m_reader, lo, hi, runs, m_read);
    m_length.resize(len);
    m_key.resize(len);
    for (int q = 0; q < len; ++q) {
      m_length[q] = m_read[q].length;
      m_key[q] = m_read[q].key;
    }
    int prefixEnd = len;
    QuickSortEdgeRange(m_length.data(), m_key.data(), 0, len - 1,
                       std::numeric_limits<float>::infinity(), prefixEnd);
    InsertionSortEdgeRange(m_length.data(), m_key.data(), 0, len - 1);
    return m_sink(m_length.data(), m_key.data(), len);
  }

  replay::CReader& m_reader;
  const EdgeRunSink& m_sink;
  CEqualWalk m_equal;
  std::vector<replay::CEntry> m_read;
  std::vector<float> m_length;
  std::vector<std::uint32_t> m_key;
};

}  // namespace

LengthRunsWalk WalkLengthRuns(replay::CReader& reader, int lo, int hi, float bound, int maxRuns,
                              const EdgeRunSink& sink) {
  if (hi < lo) return LengthRunsWalk::kDone;
  // The runs of lengths, in position order; too many and the walk is not worth it.
  Pieces runs;
  const bool few = replay::ReadBlocks(
      reader, lo, hi, [&](long long from, const std::vector<replay::CEntry>& block) {
        for (size_t k = 0; k < block.size(); ++k) {
          const long long p = from + static_cast<long long>(k);
          const float length = block[k].length;
          // A length above the bound would end the prefix inside the range.
          if (!(length <= bound)) return false;
          if (!runs.empty() && runs.back().length == length) {
            runs.back().end = p;
            continue;
          }
          if (static_cast<int>(runs.size()) == maxRuns) return false;
          runs.push_back({p, p, 0, 1, length});
        }
        return true;
      });
  if (!few) return LengthRunsWalk::kDeclined;
  return CRunWalk(reader, sink).Walk(lo, hi, std::move(runs)) ? LengthRunsWalk::kDone
                                                              : LengthRunsWalk::kStopped;
}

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
