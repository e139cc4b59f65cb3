#include "solvers/FastMst.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "model/QuelvoDoc.h"
#include "solvers/DisjointSets.h"
#include "solvers/EdgeTable.h"
#include "solvers/PrunedSort.h"

bool PrunedPass(CEdgeTableRef table, int count, float bound, CSpanningNetwork& net) {
  net.Reset(count);
  const int prefix = SortEdgePrefix(table.length, table.key, EdgeCount(count), bound);
  CDisjointSets sets(count);
  KruskalOverTable(table.length, table.key, prefix, count, sets, net.Slots(), net);
  return net.edges == count - 1 || count <= 1;
}

bool PrunedSpanningNetwork(const FPOINT* nodes, int count, float bound, CSpanningNetwork& net) {
  const int entries = EdgeCount(count);
  auto length = std::make_unique_for_overwrite<float[]>(entries);
  auto key = std::make_unique_for_overwrite<std::uint32_t[]>(entries);
  FillEdgeTable(
      count, [nodes](int i) -> const FPOINT& { return nodes[i]; }, length.get(), key.get());
  return PrunedPass({length.get(), key.get()}, count, bound, net);
}

namespace {

// Verdicts after which the candidates' tree spans all nodes, so its longest edge bounds the
// pruned method.
bool Spans(ECertificate verdict) {
  return verdict != ECertificate::kNotSpanning && verdict != ECertificate::kUnsupportedInput;
}

ESpanningMethod Counted(const CSpanningOptions& options, ESpanningMethod way) {
  if (CSpanningCounters* counters = options.counters) {
    switch (way) {
      case ESpanningMethod::kFast:
        ++counters->fast;
        break;
      case ESpanningMethod::kPruned:
        ++counters->pruned;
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
                                     const CSpanningOptions& options,
                                     const std::function<CEdgeTableRef()>& fillTable,
                                     CSpanningNetwork& net) {
  if (options.forceFull) return Counted(options, ESpanningMethod::kFull);
  const ECertificate verdict = CertifiedSpanningNetwork(nodes, count, net, options);
  if (verdict == ECertificate::kCertified) return Counted(options, ESpanningMethod::kFast);
  if (Spans(verdict) && PrunedPass(fillTable(), count, net.longest, net)) {
    return Counted(options, ESpanningMethod::kPruned);
  }
  return Counted(options, ESpanningMethod::kFull);
}

bool SolveMstFast(CQuelvoDoc& doc, const CSpanningOptions& options) {
  const int n = doc.m_nPoints;
  CSpanningNetwork net;
  const auto fillTable = [&doc] {
    doc.BuildMstEdges();
    return CEdgeTableRef{doc.m_pEdgeLength.get(), doc.m_pEdgeKey.get()};
  };
  if (SolveSpanningNetwork(doc.m_pPoints.get(), n, options, fillTable, net) ==
      ESpanningMethod::kFull) {
    // A table left partly ordered is no use to the full method, which builds its own.
    doc.FreeEdgeLengths();
    doc.FreeEdgeKeys();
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
  const auto fillTable = [&doc, nodes] {
    AllocateEdgeTable(doc, nodes);
    doc.BuildCombinedEdges();
    return CEdgeTableRef{doc.m_pEdgeLength.get(), doc.m_pEdgeKey.get()};
  };
  if (SolveSpanningNetwork(positions.data(), nodes, options, fillTable, net) ==
      ESpanningMethod::kFull) {
    return false;
  }
  std::copy(net.adjacency.begin(), net.adjacency.end(), doc.m_pSteinerAdj.get());
  std::copy(net.degree.begin(), net.degree.end(), doc.m_pDegree.get());
  doc.m_fSteinerLength = net.total;
  return true;
}
