#include "solvers/FastMst.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "framework/Memory.h"
#include "model/QuelvoDoc.h"
#include "solvers/DisjointSets.h"
#include "solvers/EdgeTable.h"
#include "solvers/ReplaySort.h"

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

bool SolveMstFast(CQuelvoDoc& doc, const CSpanningOptions& options) {
  const int n = doc.m_nPoints;
  CSpanningNetwork net;
  if (SolveSpanningNetwork(doc.m_pPoints.get(), n, options, net) == ESpanningMethod::kFull) {
    return false;
  }
  auto adjacency = std::make_unique_for_overwrite<std::int16_t[]>(4 * static_cast<size_t>(n));
  std::copy(net.adjacency.begin(), net.adjacency.end(), adjacency.get());
  doc.m_pMstAdj = std::move(adjacency);
  doc.m_fMstLength = net.total;
  return true;
}

bool SolveSteinerPassFast(CQuelvoDoc& doc, const CSpanningOptions& options) {
  const int nodes = doc.m_nPoints + doc.m_nSteinerPoints;
  std::vector<FPOINT> positions(nodes);
  for (int i = 0; i < nodes; ++i) positions[i] = doc.NodePosition(i);
  CSpanningNetwork net;
  if (SolveSpanningNetwork(positions.data(), nodes, options, net) == ESpanningMethod::kFull) {
    return false;
  }
  std::copy(net.adjacency.begin(), net.adjacency.end(), doc.m_pSteinerAdj.get());
  std::copy(net.degree.begin(), net.degree.end(), doc.m_pDegree.get());
  doc.m_fSteinerLength = net.total;
  return true;
}
