#include "model/SolverWatch.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "framework/Progress.h"
#include "steiner/exact/SteinerExact.h"

namespace {

// Often enough that Cancelar is answered within a fraction of a second.
constexpr std::chrono::milliseconds kWatchInterval{20};

constexpr const char* kSmtFstUnit = "árboles completos";
constexpr const char* kSmtNodeUnit = "nodos";
constexpr const char* kSmtGapWord = "diferencia";

}  // namespace

// The gap is a share of the best tree's length; a bound a rounding above it counts as none.
CProgressFigure OptimumFigure(const SmtProgress& progress) {
  CProgressFigure figure;
  const int nodes = progress.nodes.load(std::memory_order_relaxed);
  if (nodes > 0) {
    figure.done = nodes;
    figure.what = kSmtNodeUnit;
  } else {
    figure.done = progress.fsts.load(std::memory_order_relaxed);
    figure.what = kSmtFstUnit;
  }
  const double best = progress.best.load(std::memory_order_relaxed);
  const double bound = progress.bound.load(std::memory_order_relaxed);
  if (std::isfinite(best) && std::isfinite(bound) && best > 0.0) {
    figure.percent = std::max(0.0, 100.0 * (best - bound) / best);
    figure.percentWhat = kSmtGapWord;
  }
  return figure;
}

CSolverWatch::CSolverWatch(Figure figure, std::atomic<bool>* cancel)
    : m_pProgress(fw::Progress()),
      m_figure(std::move(figure)),
      m_pCancel(cancel ? cancel : &m_cancel) {
  if (m_pProgress) m_thread = std::thread([this] { Watch(); });
}

CSolverWatch::~CSolverWatch() {
  Stop();
}

bool CSolverWatch::Cancelled() {
  Stop();
  return m_pCancel->load();
}

void CSolverWatch::Stop() {
  if (!m_thread.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

// The progress is only ever asked from here while the watch runs: the solver's thread waits in
// the solver and takes it back once the thread has been joined.
void CSolverWatch::Watch() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_bStop) {
    m_pProgress->Report(m_figure());
    if (!m_pCancel->load() && m_pProgress->CancelRequested()) m_pCancel->store(true);
    m_wake.wait_for(lock, kWatchInterval, [this] { return m_bStop; });
  }
}
