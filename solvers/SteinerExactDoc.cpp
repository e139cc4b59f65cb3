/*
 * Solves for the optimal tree on the calling thread, from a copy of the document's points, and
 * stores the tree with its spanning tree length; a failure shows a message instead, and the views
 * are then refreshed.
 */
#include <memory>
#include <new>
#include <vector>

#include "framework/Services.h"
#include "model/QuelvoDoc.h"
#include "solvers/SteinerExact.h"

void CQuelvoDoc::SolveOptimalSteiner(int seconds) {
  if (m_nPoints == 0 || !m_pPoints) return;
  // Comes before the checks that can fail, so a failed solve does not leave the previous tree
  // beside the error.
  FreeOptimalTree();
  if (m_nPoints > kMaxNodes) {
    fw::AfxMessageBox(kMsgTooManyPointsForSmt, fw::kCaptionError);
    UpdateAllViews(nullptr);
    return;
  }
  // The point copy and make_unique allocate outside the solver, so running out of memory can
  // arrive as an exception as well as a status.
  try {
    const std::vector<FPOINT> points(m_pPoints.get(), m_pPoints.get() + m_nPoints);
    SmtOptions options;
    options.seconds = seconds;
    SmtResult result = SolveSteinerMinimalTree(points, options);
    switch (result.status) {
      case SmtStatus::kSolved:
        // kSolved includes a search ended by the time limit, so this tree may not be the shortest.
        m_pOptimalTree = std::make_unique<OptimalSteinerTree>(std::move(result.tree));
        m_dOptimalMstLength = result.mstLength;
        break;
      case SmtStatus::kTooManyPoints:
        fw::AfxMessageBox(kMsgTooManyPointsForSmt, fw::kCaptionError);
        break;
      case SmtStatus::kOutOfMemory:
        fw::AfxMessageBox(kMsgSmtOutOfMemory, fw::kCaptionError);
        break;
      case SmtStatus::kSolverFailed:
        fw::AfxMessageBox(kMsgSmtSolverFailed, fw::kCaptionError);
        break;
      case SmtStatus::kCancelled:  // nobody cancels a solve from here
        break;
    }
  } catch (const std::bad_alloc&) {
    FreeOptimalTree();
    fw::AfxMessageBox(kMsgSmtOutOfMemory, fw::kCaptionError);
  }
  UpdateAllViews(nullptr);
}
