/*
 * Runs the spanning cascade over the document's nodes and copies the network it finds into the
 * document; on kFull both functions return false before writing anything.
 */
#include "model/FastMst.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "model/QuelvoDoc.h"
#include "spanning/FastMst.h"

bool SolveMstFast(CQuelvoDoc& doc, const CSpanningOptions& options) {
  const int n = doc.m_nPoints;
  CSpanningNetwork net;
  if (SolveSpanningNetwork(doc.m_pPoints.get(), n, options, net) == ESpanningMethod::kFull) {
    return false;
  }
  // Allocated before the document changes, so a failed allocation leaves the previous tree and
  // length in place.
  auto adjacency = std::make_unique_for_overwrite<std::int16_t[]>(4 * static_cast<size_t>(n));
  std::copy(net.adjacency.begin(), net.adjacency.end(), adjacency.get());
  doc.m_pMstAdj = std::move(adjacency);
  doc.m_fMstLength = net.total;
  return true;
}

bool SolveSteinerPassFast(CQuelvoDoc& doc, const CSpanningOptions& options) {
  const int nodes = doc.m_nPoints + doc.m_nSteinerPoints;
  std::vector<FPOINT> positions(nodes);
  // The cascade takes one array, numbered like the adjacency: with 10 points, the first candidate
  // is node 10.
  for (int i = 0; i < nodes; ++i) positions[i] = doc.NodePosition(i);
  CSpanningNetwork net;
  if (SolveSpanningNetwork(positions.data(), nodes, options, net) == ESpanningMethod::kFull) {
    return false;
  }
  // Copied in place, so both blocks must already exist, with room for 4 * nodes slots and nodes
  // degrees.
  std::copy(net.adjacency.begin(), net.adjacency.end(), doc.m_pSteinerAdj.get());
  std::copy(net.degree.begin(), net.degree.end(), doc.m_pDegree.get());
  doc.m_fSteinerLength = net.total;
  return true;
}
