// The document's commands for the FST network and the exact optimum. Run by the window's work
// runner, each joins the solver's own cancel flag and progress counters to the runner's
// progress; run directly (quelvo-cli, the re-solve after an edit) no watch thread starts.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/Memory.h"
#include "framework/Progress.h"
#include "framework/Services.h"
#include "model/Dialogs.h"
#include "model/LiveOptimum.h"
#include "model/Mst.h"
#include "model/PointTable.h"
#include "model/QuelvoDoc.h"
#include "model/SolverWatch.h"
#include "spanning/Slots.h"
#include "steiner/exact/SteinerExact.h"
#include "steiner/fst/FstNetwork.h"

namespace {

constexpr const char* kFstUnit = "pasos de árboles completos";
constexpr const char* kFstNetworkName = "La red FST";
constexpr const char* kOptimalTreeName = "El árbol óptimo";

// The message of an exact solve that ended without a tree for a reason the user must see.
const char* SmtFailureMessage(SmtStatus status) {
  switch (status) {
    case SmtStatus::kTooManyPoints:
      return kMsgTooManyPointsForSmt;
    case SmtStatus::kOutOfMemory:
      return kMsgSmtOutOfMemory;
    default:
      return kMsgSmtSolverFailed;
  }
}

// The geometry of both networks needs finite points (a move can take a point to infinity): an
// infinite one has no triangle, no distance and no length to measure.
std::string MsgNonFinitePoint(const char* network, int point) {
  return std::string(network) + " necesita puntos de coordenadas finitas: el punto " +
         std::to_string(point) + " no lo es.";
}

}  // namespace

void CQuelvoDoc::OnSolveFstNetwork() {
  const int n = m_nPoints;
  const int nonFinite = n > kMaxNodes ? -1 : FirstNonFinitePoint(m_pPoints.get(), n);
  if (n == 0 || n > kMaxNodes || nonFinite >= 0) {
    if (n > kMaxNodes) fw::AfxMessageBox(kMsgTooManyPointsForMst, fw::kCaptionError);
    if (nonFinite >= 0) {
      fw::AfxMessageBox(MsgNonFinitePoint(kFstNetworkName, nonFinite), fw::kCaptionError);
    }
    // A network left from points that are gone or moved no longer fits them.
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
  // Nothing to ask a limit for: the search would end at once without a tree.
  if (m_nPoints == 0 || !m_pPoints) {
    fw::AfxMessageBox(kMsgNoPointsForSmt, fw::kAppTitle);
    return;
  }
  CSteinerOptimalDlg dlg;
  dlg.m_nSeconds = m_nOptimalSeconds;
  if (dlg.DoModal() != IDOK) return;
  m_nOptimalSeconds = dlg.m_nSeconds;
  SolveOptimalSteiner(m_nOptimalSeconds);
}

void CQuelvoDoc::SolveOptimalSteiner(int seconds) {
  if (m_nPoints == 0 || !m_pPoints) return;
  // The solves that follow the edits keep the limit asked for here.
  m_nOptimalSeconds = seconds;
  FreeOptimalTree();
  if (m_nPoints > kMaxNodes) {
    fw::AfxMessageBox(kMsgTooManyPointsForSmt, fw::kCaptionError);
    UpdateAllViews(nullptr);
    return;
  }
  if (const int nonFinite = FirstNonFinitePoint(m_pPoints.get(), m_nPoints); nonFinite >= 0) {
    fw::AfxMessageBox(MsgNonFinitePoint(kOptimalTreeName, nonFinite), fw::kCaptionError);
    UpdateAllViews(nullptr);
    return;
  }
  try {
    const std::vector<FPOINT> points(m_pPoints.get(), m_pPoints.get() + m_nPoints);
    SmtProgress progress;
    CSolverWatch watch([&progress] { return OptimumFigure(progress); });
    SmtOptions options;
    options.seconds = seconds;
    options.threads = m_nOptimalThreads;
    options.cancel = watch.CancelFlag();
    options.progress = &progress;
    SmtResult result = SolveOptimumHere(points, options);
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
        m_bOptimalKeptOnCancel = watch.Cancelled();
        break;
      case SmtStatus::kTooManyPoints:
      case SmtStatus::kOutOfMemory:
      case SmtStatus::kSolverFailed:
        fw::AfxMessageBox(SmtFailureMessage(result.status), fw::kCaptionError);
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

void CQuelvoDoc::SetOptimumFollows(bool follows) {
  m_liveOptimum.SetEnabled(follows);
  if (follows) {
    FollowOptimum();
  } else {
    // The tree stays as it is, stale if it was; it catches up when the layer comes back.
    m_liveOptimum.Cancel();
  }
}

bool CQuelvoDoc::OptimumBeingSolved() const {
  return m_liveOptimum.Busy();
}

void CQuelvoDoc::OptimumFollowsEdit() {
  if (!m_pOptimalTree && !m_bOptimalStale) return;
  m_bOptimalStale = true;
  m_liveOptimum.Cancel();
  FollowOptimum();
}

void CQuelvoDoc::FollowOptimum() {
  if (!m_bOptimalStale || !m_liveOptimum.Enabled() || m_liveOptimum.Busy()) return;
  if (m_nPoints == 0 || !m_pPoints) {
    FreeOptimalTree();
    return;
  }
  // As the command refuses: without the tree no later edit starts a solve, so this shows once.
  if (const int nonFinite = FirstNonFinitePoint(m_pPoints.get(), m_nPoints); nonFinite >= 0) {
    FreeOptimalTree();
    fw::AfxMessageBox(MsgNonFinitePoint(kOptimalTreeName, nonFinite), fw::kCaptionError);
    return;
  }
  std::vector<FPOINT> points;
  try {
    points.assign(m_pPoints.get(), m_pPoints.get() + m_nPoints);
  } catch (const std::bad_alloc&) {
    FreeOptimalTree();
    fw::AfxMessageBox(kMsgSmtOutOfMemory, fw::kCaptionError);
    return;
  }
  m_liveOptimum.Start(std::move(points), m_nOptimalSeconds, m_nOptimalThreads,
                      [this](SmtResult& result) { InstallLiveOptimum(result); });
}

// On the user-interface thread, for the points as they are now: the generation check of the
// live solve lets through only the result of the latest edit.
void CQuelvoDoc::InstallLiveOptimum(SmtResult& result) {
  switch (result.status) {
    case SmtStatus::kSolved:
      try {
        // A tree the limit stopped comes in not marked optimal, with its bound, as `smt` keeps it.
        m_pOptimalTree = std::make_unique<OptimalSteinerTree>(std::move(result.tree));
        m_dOptimalMstLength = result.mstLength;
        m_bOptimalKeptOnCancel = false;
        m_bOptimalStale = false;
      } catch (const std::bad_alloc&) {
        FreeOptimalTree();
        fw::AfxMessageBox(kMsgSmtOutOfMemory, fw::kCaptionError);
      }
      break;
    case SmtStatus::kCancelled:
      return;  // only a replaced solve is cancelled, and its result never comes here
    case SmtStatus::kTooManyPoints:
    case SmtStatus::kOutOfMemory:
    case SmtStatus::kSolverFailed:
      // Without the tree no later edit starts a solve, so the message shows once.
      FreeOptimalTree();
      fw::AfxMessageBox(SmtFailureMessage(result.status), fw::kCaptionError);
      break;
  }
  UpdateAllViews(nullptr);
}
