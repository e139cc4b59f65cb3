#include "model/SolverWatch.h"

#include <chrono>

#include "framework/Progress.h"

namespace {

// Often enough that Cancelar is answered within a fraction of a second.
constexpr std::chrono::milliseconds kWatchInterval{20};

}  // namespace

CSolverWatch::CSolverWatch(Figure figure)
    : m_pProgress(fw::Progress()), m_figure(std::move(figure)) {
  if (m_pProgress) m_thread = std::thread([this] { Watch(); });
}

CSolverWatch::~CSolverWatch() {
  Stop();
}

bool CSolverWatch::Cancelled() {
  Stop();
  return m_cancel.load();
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
    const char* what = "";
    const std::int64_t done = m_figure(what);
    m_pProgress->Report(done, 0, what);
    if (!m_cancel.load() && m_pProgress->CancelRequested()) m_cancel.store(true);
    m_wake.wait_for(lock, kWatchInterval, [this] { return m_bStop; });
  }
}
