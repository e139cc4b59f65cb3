#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

#include "model/QuelvoDoc.h"

namespace {

// A copy of the first `count` entries of `block`, or null for a null block (a zero-length
// block stays a block: "computed, and empty").
template <class T>
std::unique_ptr<T[]> CopyBlock(const std::unique_ptr<T[]>& block, int count) {
  if (!block) return nullptr;
  auto copy = std::make_unique_for_overwrite<T[]>(static_cast<std::size_t>(count));
  std::copy_n(block.get(), count, copy.get());
  return copy;
}

template <class Tree>
std::unique_ptr<Tree> CopyTree(const std::unique_ptr<Tree>& tree) {
  return tree ? std::make_unique<Tree>(*tree) : nullptr;
}

// Nodes of the Steiner network: the points, then the Steiner points in use.
int SteinerNodes(const CQuelvoDoc& doc) {
  return doc.m_nPoints + (doc.m_pSteinerPoints ? doc.m_nSteinerPoints : 0);
}

}  // namespace

#if defined(__x86_64__) && defined(__linux__)
// The copy and the take below name every member; one added to the document without being
// added to them would silently stay behind with a command's result.
static_assert(sizeof(CQuelvoDoc) - sizeof(CDocument) == 288,
              "CQuelvoDoc changed: copy the new member in CopyDataFrom and TakeDataFrom, then "
              "update this size");
#endif

void CQuelvoDoc::CopyDataFrom(const CQuelvoDoc& source) {
  m_pPoints = CopyBlock(source.m_pPoints, source.m_nPoints);
  m_pSteinerPoints = CopyBlock(source.m_pSteinerPoints, source.m_nSteinerPoints);
  m_pEdgeLength.reset();
  m_pEdgeKey.reset();
  m_pMstAdj = CopyBlock(source.m_pMstAdj, 4 * source.m_nPoints);
  m_pSteinerAdj = CopyBlock(source.m_pSteinerAdj, 4 * SteinerNodes(source));
  m_pLabel.reset();
  m_pDegree = CopyBlock(source.m_pDegree, SteinerNodes(source));
  m_pContour = CopyBlock(source.m_pContour, source.m_nContour + 1);
  m_pFstNetwork = CopyTree(source.m_pFstNetwork);
  m_pOptimalTree = CopyTree(source.m_pOptimalTree);
  CopyFieldsFrom(source);
}

void CQuelvoDoc::TakeDataFrom(CQuelvoDoc& source) {
  m_pPoints = std::move(source.m_pPoints);
  m_pSteinerPoints = std::move(source.m_pSteinerPoints);
  m_pEdgeLength = std::move(source.m_pEdgeLength);
  m_pEdgeKey = std::move(source.m_pEdgeKey);
  m_pMstAdj = std::move(source.m_pMstAdj);
  m_pSteinerAdj = std::move(source.m_pSteinerAdj);
  m_pLabel = std::move(source.m_pLabel);
  m_pDegree = std::move(source.m_pDegree);
  m_pContour = std::move(source.m_pContour);
  m_pFstNetwork = std::move(source.m_pFstNetwork);
  m_pOptimalTree = std::move(source.m_pOptimalTree);
  const std::uint32_t serial = m_nPointSetSerial;
  CopyFieldsFrom(source);
  // The background solve is the document's, not the copy's: it goes on for the same points,
  // starts again for an optimum still due (the command took a stale tree along while the solve
  // installed its result here), and ends for a new point set or an optimum no longer due.
  if (!m_bOptimalStale || m_nPointSetSerial != serial) m_liveOptimum.Cancel();
  FollowOptimum();
}

void CQuelvoDoc::CopyFieldsFrom(const CQuelvoDoc& source) {
  m_nPoints = source.m_nPoints;
  m_fWidth = source.m_fWidth;
  m_fHeight = source.m_fHeight;
  m_fMstLength = source.m_fMstLength;
  m_fSteinerLength = source.m_fSteinerLength;
  m_nNextLabel = source.m_nNextLabel;
  m_dwCalcTime = source.m_dwCalcTime;
  m_nMaxIterations = source.m_nMaxIterations;
  m_nIterations = source.m_nIterations;
  m_nSteinerPoints = source.m_nSteinerPoints;
  m_nKept = source.m_nKept;
  m_nContour = source.m_nContour;
  std::copy_n(source.m_nDegreeCount, 5, m_nDegreeCount);
  m_fApproxFactor = source.m_fApproxFactor;
  m_dOptimalMstLength = source.m_dOptimalMstLength;
  m_bOptimalKeptOnCancel = source.m_bOptimalKeptOnCancel;
  m_nOptimalSeconds = source.m_nOptimalSeconds;
  m_nOptimalThreads = source.m_nOptimalThreads;
  m_bOptimalStale = source.m_bOptimalStale;
  m_spanningOptions = source.m_spanningOptions;
  m_bSteinerRefusedInDrag = source.m_bSteinerRefusedInDrag;
  m_nPointSetSerial = source.m_nPointSetSerial;
  // A command that changes the point set marks the document modified.
  SetModifiedFlag(source.IsModified());
}
