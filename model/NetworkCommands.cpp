// The document's commands for the FST network and the exact optimum. Run by the window's work
// runner, each joins the solver's own cancel flag and progress counters to the runner's
// progress; run directly (quelvo-cli, the re-solve after an edit) no watch thread starts.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "framework/Memory.h"
#include "framework/Progress.h"
#include "framework/Services.h"
#include "model/Dialogs.h"
#include "model/Mst.h"
#include "model/QuelvoDoc.h"
#include "model/SolverWatch.h"
#include "spanning/Slots.h"
#include "steiner/exact/SteinerExact.h"
#include "steiner/fst/FstNetwork.h"

namespace {

constexpr const char* kFstUnit = "pasos de árboles completos";

// The exact solver's per-thread state, released once the solve has returned on this thread.
class CSolverThreadRelease {
 public:
  CSolverThreadRelease() = default;
  ~CSolverThreadRelease() { ReleaseSolverThreadState(); }
  CSolverThreadRelease(const CSolverThreadRelease&) = delete;
  CSolverThreadRelease& operator=(const CSolverThreadRelease&) = delete;
};

}  // namespace

void CQuelvoDoc::OnSolveFstNetwork() {
  const int n = m_nPoints;
  if (n == 0 || n > kMaxNodes) {
    if (n > kMaxNodes) fw::AfxMessageBox(kMsgTooManyPointsForMst, fw::kCaptionError);
    // A network left from points that are gone no longer fits the numbering.
    if (m_pFstNetwork) {
      FreeFstNetwork();
      UpdateAllViews(nullptr);
    }
    return;
  }
  FreeFstNetwork();
  try {
    const std::uint32_t start = fw::timeGetTime();
    fw::ReserveMemory(kFstNetworkBytesPerPoint * static_cast<std::uint64_t>(n));
    auto network = std::make_unique<SteinerTree>();
    std::atomic<std::int64_t> steps{0};
    CSolverWatch watch([&steps] {
      return CProgressFigure{steps.load(std::memory_order_relaxed), 0, kFstUnit};
    });
    const EFstStatus status =
        BuildFstNetwork(m_pPoints.get(), n, *network, {}, {watch.CancelFlag(), &steps});
    if (watch.Cancelled() || status == EFstStatus::kCancelled) throw CComputationCancelled();
    network->timeMs = fw::timeGetTime() - start;
    m_pFstNetwork = std::move(network);
  } catch (const std::bad_alloc&) {
    // The network is built aside and comes in whole, so nothing half-built stays.
    fw::ReportOutOfMemory();
  }
  UpdateAllViews(nullptr);
}

void CQuelvoDoc::OnSolveSteinerOptimal() {
  CSteinerOptimalDlg dlg;
  dlg.m_nSeconds = m_nOptimalSeconds;
  if (dlg.DoModal() != IDOK) return;
  m_nOptimalSeconds = dlg.m_nSeconds;
  SolveOptimalSteiner(m_nOptimalSeconds);
}

void CQuelvoDoc::SolveOptimalSteiner(int seconds) {
  if (m_nPoints == 0 || !m_pPoints) return;
  FreeOptimalTree();
  if (m_nPoints > kMaxNodes) {
    fw::AfxMessageBox(kMsgTooManyPointsForSmt, fw::kCaptionError);
    UpdateAllViews(nullptr);
    return;
  }
  try {
    const std::vector<FPOINT> points(m_pPoints.get(), m_pPoints.get() + m_nPoints);
    SmtProgress progress;
    CSolverWatch watch([&progress] { return OptimumFigure(progress); });
    SmtOptions options;
    options.seconds = seconds;
    options.cancel = watch.CancelFlag();
    options.progress = &progress;
    SmtResult result;
    {
      const CSolverThreadRelease release;
      result = SolveSteinerMinimalTree(points, options);
    }
    if (watch.Cancelled()) {
      // The best tree so far stays only when the user wants it, and never as the optimum.
      if (result.status != SmtStatus::kSolved ||
          !fw::MessageBox().AskYesNo(kMsgKeepBestTree, fw::kAppTitle)) {
        throw CComputationCancelled();
      }
      result.tree.optimal = false;
    }
    switch (result.status) {
      case SmtStatus::kSolved:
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
      case SmtStatus::kCancelled:
        throw CComputationCancelled();
    }
  } catch (const std::bad_alloc&) {
    FreeOptimalTree();
    fw::AfxMessageBox(kMsgSmtOutOfMemory, fw::kCaptionError);
  }
  UpdateAllViews(nullptr);
}
