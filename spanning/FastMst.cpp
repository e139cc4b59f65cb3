#include "spanning/FastMst.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "framework/Memory.h"
#include "spanning/DisjointSets.h"
#include "spanning/EdgeTable.h"
#include "spanning/ReplaySort.h"

void ReplayedSpanningNetwork(const FPOINT* nodes, int count, const CReplayOptions& options,
                             CSpanningNetwork& net) {
  net.Reset(count);
  if (count <= 1) return;
  const std::uint64_t table = kEdgeEntryBytes * static_cast<std::uint64_t>(EdgeCount(count));
  fw::ReserveMemory(table <= options.wholeTableBytes ? table : options.budgetBytes);
  CDisjointSets sets(count);
  ReplaySortedPrefix(nodes, count, std::numeric_limits<float>::infinity(), options,
                     [&](const float* length, const std::uint32_t* key, int run) {
                       KruskalOverTable(length, key, run, count, sets, net.Slots(), net);
                       return net.edges < count - 1;
                     });
}

namespace {

// Verdicts after which the replayed method can stand in for the table method: every length it
// orders is a finite float.
bool Replayable(ECertificate verdict) {
  return verdict != ECertificate::kUnsupportedInput;
}

ESpanningMethod Counted(const CSpanningOptions& options, ESpanningMethod way) {
  if (CSpanningCounters* counters = options.counters) {
    switch (way) {
      case ESpanningMethod::kFast:
        ++counters->fast;
        break;
      case ESpanningMethod::kReplayed:
        ++counters->replayed;
        break;
      case ESpanningMethod::kFull:
        ++counters->full;
        break;
    }
  }
  return way;
}

}  // namespace

ESpanningMethod SolveSpanningNetwork(const FPOINT* nodes, int count,
                                     const CSpanningOptions& options, CSpanningNetwork& net) {
  if (options.forceFull) return Counted(options, ESpanningMethod::kFull);
  const ECertificate verdict = CertifiedSpanningNetwork(nodes, count, net, options);
  if (verdict == ECertificate::kCertified) return Counted(options, ESpanningMethod::kFast);
  if (Replayable(verdict)) {
    ReplayedSpanningNetwork(nodes, count, options.replay, net);
    return Counted(options, ESpanningMethod::kReplayed);
  }
  return Counted(options, ESpanningMethod::kFull);
}
