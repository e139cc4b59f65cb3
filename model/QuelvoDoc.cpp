/*
 * Routes the document's commands through one table and releases its blocks. Running and updating a
 * command both look it up in the same entries. Each small release resets a block, some also the
 * fields that describe it, and ClearMst and ReleasePointSet are built from them. Readers take a
 * null block as not computed, so a release is how a result is withdrawn.
 */
#include "model/QuelvoDoc.h"

#include <array>

#include "model/ProgramIds.h"

namespace {

// The size must match the entries: a larger one would compile and leave zeroed entries at the end.
constexpr std::array<CommandEntry<CQuelvoDoc>, 10> kMessageMap{{
    {ID_GENERATE_POINTS, &CQuelvoDoc::OnGeneratePoints, nullptr},
    {ID_EXPORT_POINTS, &CQuelvoDoc::OnExportPoints, nullptr},
    {ID_SOLVE_MST, &CQuelvoDoc::OnSolveMst, nullptr},
    {ID_IMPORT_POINTS, &CQuelvoDoc::OnImportPoints, nullptr},
    {ID_SOLVE_RANDOM_STEINER, &CQuelvoDoc::OnSolveRandomSteiner, nullptr},
    {ID_SOLVE_CONTOUR, &CQuelvoDoc::OnSolveContour, nullptr},
    {ID_SOLVE_STEINER_A1, &CQuelvoDoc::OnSolveSteinerA1, nullptr},
    {ID_CLEAR_POINTS, &CQuelvoDoc::OnClearPoints, nullptr},
    {ID_SOLVE_STEINER_FST, &CQuelvoDoc::OnSolveFstNetwork, nullptr},
    {ID_SOLVE_STEINER_OPTIMAL, &CQuelvoDoc::OnSolveSteinerOptimal, nullptr},
}};

}  // namespace

CQuelvoDoc::CQuelvoDoc() = default;

CQuelvoDoc::~CQuelvoDoc() {
  FreePoints();
  FreeSteinerPoints();
  ClearMst();
  FreeSteinerAdjacency();
  FreeDegrees();
  FreeLabels();
  FreeContour();
}

bool CQuelvoDoc::DispatchCommand(UINT id) {
  return RunCommandMap<CQuelvoDoc>(*this, kMessageMap, id);
}

bool CQuelvoDoc::DispatchUpdate(UINT id, CCmdUI& ui) {
  return RunUpdateMap<CQuelvoDoc>(*this, kMessageMap, id, ui);
}

bool CQuelvoDoc::OnNewDocument() {
  return CDocument::OnNewDocument();
}

void CQuelvoDoc::FreePoints() {
  m_pPoints.reset();
  m_nPoints = 0;
  // Advances even if the block was already null.
  ++m_nPointSetSerial;
}

void CQuelvoDoc::FreeSteinerPoints() {
  m_pSteinerPoints.reset();
  m_nSteinerPoints = 0;
}

void CQuelvoDoc::FreeEdgeLengths() {
  m_pEdgeLength.reset();
}
void CQuelvoDoc::FreeEdgeKeys() {
  m_pEdgeKey.reset();
}
void CQuelvoDoc::FreeMstAdjacency() {
  m_pMstAdj.reset();
}
void CQuelvoDoc::FreeLabels() {
  m_pLabel.reset();
}

void CQuelvoDoc::FreeSteinerAdjacency() {
  m_pSteinerAdj.reset();
  // The statistics test this length, not the table, before writing the Steiner summary line.
  m_fSteinerLength = 0.0f;
}

void CQuelvoDoc::FreeDegrees() {
  m_pDegree.reset();
}
void CQuelvoDoc::FreeContour() {
  // m_nContour keeps its old count, so only the null block tells that no contour exists.
  m_pContour.reset();
}
void CQuelvoDoc::FreeFstNetwork() {
  m_pFstNetwork.reset();
}
void CQuelvoDoc::FreeOptimalTree() {
  m_pOptimalTree.reset();
  m_dOptimalMstLength = 0.0;
  m_bOptimalKeptOnCancel = false;
  // Nothing is left to follow the points: a solve under way would bring back what was released.
  m_bOptimalStale = false;
  m_liveOptimum.Cancel();
}

void CQuelvoDoc::ClearMst() {
  FreeEdgeLengths();
  FreeEdgeKeys();
  FreeMstAdjacency();
  FreeLabels();
  // Zero also hides the Steiner and FST length lines of the statistics.
  m_fMstLength = 0.0f;
  m_dwCalcTime = 0;
}

// Field size and iteration settings survive, but the Steiner point count returns to 0.
void CQuelvoDoc::ReleasePointSet() {
  ClearMst();
  FreeContour();
  FreePoints();
  FreeSteinerPoints();
  FreeSteinerAdjacency();
  FreeDegrees();
  FreeFstNetwork();
  FreeOptimalTree();
}
