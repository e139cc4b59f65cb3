#include "spanning/ReplaySort.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <utility>
#include <vector>

#include "framework/Progress.h"
#include "spanning/EdgeTable.h"
#include "spanning/EqualLengthOrder.h"
#include "spanning/PrunedSort.h"
#include "spanning/ReplayStage.h"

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
// 6. A part whose lengths come in few runs of one length each (points at few places, numbered
//    in runs) takes no stage here: a read of it finds the runs, and its steps are found run by
//    run (CRunWalk in EqualLengthOrder.cpp, by the stop sequences of point 2), each an exchange
//    of a few reversed stretches of positions; a part of one run is walked as equal lengths,
//    whose steps are fixed exchanges given by the range alone; a short part is read out and
//    sorted as in point 4. For the whole table of coincident points the bounding box says it
//    has one length. Not for a length above the bound, whose right part would end the prefix.

namespace {

using replay::CEntry;
using replay::CPairTable;
using replay::CReader;
using replay::CStage;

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
      // A part whose lengths come in few runs (points at few places) takes its steps run by
      // run, without stages.
      switch (WalkRuns(*current, lo, hi)) {
        case LengthRunsWalk::kDone:
          return true;
        case LengthRunsWalk::kStopped:
          return false;
        case LengthRunsWalk::kDeclined:
          break;
      }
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

  // The whole range of `stage` when every entry has one length, which the caller knows.
  bool WalkEqual(const CStage& stage, int lo, int hi) {
    return WalkEqualLengths(*stage.Reader(), lo, hi, Delivery());
  }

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

  LengthRunsWalk WalkRuns(const CStage& stage, int lo, int hi) {
    // Few enough runs that a step over them costs a small share of reading the part.
    const int most = MostLengthRuns(hi - lo + 1);
    return WalkLengthRuns(*stage.Reader(), lo, hi, m_bound, most, Delivery());
  }

  // The sink the walks of equal lengths deliver through: Deliver, which counts the entries.
  EdgeRunSink Delivery() {
    return [this](const float* length, const std::uint32_t* key, int count) {
      return Deliver(length, key, count);
    };
  }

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
    replay::ReadLengthsAndKeys(*stage.Reader(), lo, hi, m_length.get(), m_key.get());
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

int MostLengthRuns(int entries) {
  constexpr int kEntriesPerRun = 256, kFewRuns = 64, kMostRuns = 1 << 20;
  return std::clamp(entries / kEntriesPerRun, kFewRuns, kMostRuns);
}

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
  // Coincident points: the whole table has one length, known without reading it.
  if (AllLengthsEqualZero(nodes, count) && 0.0f <= bound) {
    replay.WalkEqual(whole, 0, entries - 1);
  } else {
    replay.Run(whole, 0, entries - 1);
  }
  return replay.Delivered();
}
