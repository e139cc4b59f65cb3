#include "spanning/ClassSort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "framework/Progress.h"
#include "spanning/ClassPartition.h"
#include "spanning/EdgeTable.h"
#include "spanning/EqualLengthOrder.h"
#include "spanning/PairTable.h"
#include "spanning/PrunedSort.h"
#include "spanning/ReplayStage.h"
#include "spanning/SideBySide.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

// Why this gives the replayed ordering, entry for entry, less what the sink would refuse.
//
// 1. Every comparison of the ordering is between two float lengths of the table, and here every
//    length is one of a few finite values, numbered as classes in rising order. For finite
//    floats x and y, x < y exactly when class(x) < class(y), and likewise for >. So the
//    ordering run over an array of classes, one byte per entry in table order, takes the same
//    exchanges at the same positions as over the lengths: the same median of three, the same
//    stops of both scans, the same swaps, the same places i and j. After each step the array
//    holds, position for position, the classes of the contents the ordering leaves there.
// 2. A partition step over a range is therefore found from the array, without reading the
//    contents: the marks it leaves (the positions the scans swapped with a partner elsewhere)
//    and the median's exchanges are those the replay's stage finds by reading the lengths, and a
//    stage built from them reads the same contents (the proof in ReplaySort.cpp, points 2 and
//    3). The scans are taken from their stop sequences, a word of 64 positions at a time, as the
//    block scans of a stored table take them, only the comparison being the classes'; a long
//    range has its swaps shared out over threads (both in ClassPartition.cpp).
// 3. A range whose classes are all one is a range of equal lengths, whose ordering depends on
//    its positions alone: it is walked as WalkEqualLengths walks it, through the stage that
//    holds it; its segments (CEqualLengthSegments) are read side by side and delivered in
//    their order. Its classes are not read again, so a right part found to be of one class when
//    its step ends gives its pages back at once. A short range is read out through its stage and
//    sorted by the table's own code (ReplaySort.cpp, point 4), and the ranges are visited in the
//    quicksort's order, the left part of a step before its pivot and the pivot before the right
//    part; so the sink receives the table method's order.
// 4. The sink's refusal: a Kruskal pass writes nothing for an entry it refuses, so passing over
//    entries it would refuse changes nothing it builds. A part of one length is passed over from
//    where the sink says it would refuse every entry of that length.
// Each step costs a pass over the bytes of its range and a bit per entry for its marks: a part
// that keeps many lengths is split with no read of the table at all, and only the entries the
// sink takes are read, each through the stages above it.

namespace {

using replay::CEntry;
using replay::CPairTable;
using replay::CStage;
using replay::CStepMarks;

// Whether the n classes from `at` on are all one, sixteen at a time where the processor can.
bool OneClass(const std::uint8_t* at, int n) {
  const std::uint8_t first = at[0];
  int k = 0;
#if defined(__SSE2__)
  const __m128i value = _mm_set1_epi8(static_cast<char>(first));
  for (; k + 64 <= n; k += 64) {
    __m128i same = _mm_set1_epi8(-1);
    for (int lane = 0; lane < 64; lane += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k + lane));
      same = _mm_and_si128(same, _mm_cmpeq_epi8(v, value));
    }
    if (_mm_movemask_epi8(same) != 0xFFFF) return false;
  }
#endif
  for (; k < n; ++k) {
    if (at[k] != first) return false;
  }
  return true;
}

// Gives the whole pages of [at, at + n) back to the system; they are not read again.
void ReleasePages(std::uint8_t* at, long long n) {
#if defined(__linux__)
  const long page = sysconf(_SC_PAGESIZE);
  const auto begin = (reinterpret_cast<std::uintptr_t>(at) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(at) + n) / page * page;
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
  (void)at;
  (void)n;
#endif
}

// Ranges up to this many entries are read out through their stage and sorted.
constexpr int kReadOut = 4096;

class CClassReplay {
 public:
  CClassReplay(const CPlaceClasses& places, std::uint8_t* classes, const LengthRefusal& refuses,
               const EdgeRunSink& sink)
      : m_places(places), m_classes(classes), m_refuses(refuses), m_sink(sink) {}

  // Entries lo to hi of `stage` through the quicksort; false once the sink has stopped.
  bool Run(const CStage& stage, int lo, int hi) {
    std::vector<std::unique_ptr<CStage>> steps;  // each right part reads the step before it
    const CStage* current = &stage;
    int rightClass = -1;  // the class of all of [lo, hi], once known
    for (;;) {
      if (hi < lo) return true;
      if (rightClass >= 0) return OneLength(*current, lo, hi, m_places.Length(rightClass));
      if (OneClass(m_classes + lo, hi - lo + 1))
        return OneLength(*current, lo, hi, m_places.Length(m_classes[lo]));
      if (hi - lo + 1 <= kReadOut) return ReadOutAndSort(*current, lo, hi);
      steps.push_back(std::make_unique<CStage>(
          *current, PartitionClasses(m_classes, lo, hi, m_places, SideBySideThreads())));
      const CStage& step = *steps.back();
      // A right part of one class (every step whose pivot is the largest class leaves one) is
      // not looked at again: its memory goes back to the system before the left part is sorted.
      if (step.PivotAt() < hi && OneClass(m_classes + step.PivotAt() + 1, hi - step.PivotAt())) {
        rightClass = m_classes[hi];
        ReleasePages(m_classes + step.PivotAt() + 1, hi - step.PivotAt());
      }
      if (!Run(step, lo, step.LeftEnd())) return false;
      for (int p = step.LeftEnd() + 1; p <= step.PivotAt(); ++p) {
        const CEntry e = step.At(p);
        if (!m_sink(&e.length, &e.key, 1)) return false;
      }
      current = &step;
      lo = step.PivotAt() + 1;
    }
  }

 private:
  // A range of one length, in the order of equal lengths, until the sink refuses them all. Its
  // segments are read side by side, each through readers of its own, and delivered in order:
  // what the sink receives does not depend on the number of threads.
  bool OneLength(const CStage& stage, int lo, int hi, float length) {
    if (m_refuses(length)) return true;
    const CEqualLengthSegments segments(lo, hi, kSegment);
    const int threads = SideBySideThreads();
    // Two batches of reads: the next is read while the sink takes this one.
    std::vector<CRead> reads[2] = {std::vector<CRead>(threads), std::vector<CRead>(threads)};
    auto readBatch = [&](int first, std::vector<CRead>& into) {
      SideBySide(std::min(threads, segments.Count() - first), [&](int t) {
        CRead& read = into[t];
        read.length.clear();
        read.key.clear();
        const std::unique_ptr<replay::CReader> reader = stage.Reader();
        segments.Walk(first + t, *reader, [&](const float* l, const std::uint32_t* k, int n) {
          read.length.insert(read.length.end(), l, l + n);
          read.key.insert(read.key.end(), k, k + n);
          return true;
        });
      });
    };
    readBatch(0, reads[0]);
    for (int first = 0, batch = 0; first < segments.Count(); first += threads, batch ^= 1) {
      fw::CheckCancel();
      const int next = first + threads;
      std::exception_ptr failure;
      std::jthread ahead;
      if (next < segments.Count()) {
        ahead = std::jthread([&, next, batch] {
          try {
            readBatch(next, reads[batch ^ 1]);
          } catch (...) {
            failure = std::current_exception();
          }
        });
      }
      const int count = std::min(threads, segments.Count() - first);
      for (int t = 0; t < count; ++t) {
        const CRead& read = reads[batch][t];
        if (!m_sink(read.length.data(), read.key.data(), static_cast<int>(read.key.size())))
          return false;
        if (m_refuses(length)) return true;
      }
      if (ahead.joinable()) ahead.join();
      if (failure) std::rethrow_exception(failure);
    }
    return true;
  }

  struct CRead {
    std::vector<float> length;
    std::vector<std::uint32_t> key;
  };
  static constexpr int kSegment = 1 << 18;

  bool ReadOutAndSort(const CStage& stage, int lo, int hi) {
    fw::CheckCancel();
    const int size = hi - lo + 1;
    m_length.resize(size);
    m_key.resize(size);
    replay::ReadLengthsAndKeys(*stage.Reader(), lo, hi, m_length.data(), m_key.data());
    int prefixEnd = size;
    QuickSortEdgeRange(m_length.data(), m_key.data(), 0, size - 1,
                       std::numeric_limits<float>::infinity(), prefixEnd);
    InsertionSortEdgeRange(m_length.data(), m_key.data(), 0, size - 1);
    return m_sink(m_length.data(), m_key.data(), size);
  }

  const CPlaceClasses& m_places;
  std::uint8_t* m_classes;  // by position of the table
  const LengthRefusal& m_refuses;
  const EdgeRunSink& m_sink;
  std::vector<float> m_length;  // a range read out
  std::vector<std::uint32_t> m_key;
};

}  // namespace

std::uint64_t ClassSortBytes(int count) {
  // The bitsets of the steps come to about 3 bits per entry on shuffled places: the ranges of
  // the steps add up to about three times the table.
  const auto entries = static_cast<std::uint64_t>(EdgeCount(count));
  return entries + entries / 2;
}

void ReplayByPlaceClasses(const FPOINT* nodes, int count, const CPlaceClasses& places,
                          const LengthRefusal& refuses, const EdgeRunSink& sink) {
  const int entries = EdgeCount(count);
  if (entries == 0) return;
  const auto classes = std::make_unique_for_overwrite<std::uint8_t[]>(entries);
  places.FillTable(classes.get(), SideBySideThreads());
  const CPairTable table(nodes, count);
  const CStage whole(table);
  CClassReplay(places, classes.get(), refuses, sink).Run(whole, 0, entries - 1);
}
