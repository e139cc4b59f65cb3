#include "model/LiveOptimum.h"

#include <new>
#include <utility>

#include "framework/BackgroundWork.h"
#include "framework/Services.h"
#include "model/SolverWatch.h"
#include "steiner/exact/PreviousSolve.h"
#include "steiner/exact/SteinerExact.h"

namespace {

class CSolverThreadRelease {
 public:
  CSolverThreadRelease() = default;
  ~CSolverThreadRelease() { ReleaseSolverThreadState(); }
  CSolverThreadRelease(const CSolverThreadRelease&) = delete;
  CSolverThreadRelease& operator=(const CSolverThreadRelease&) = delete;
};

}  // namespace

SmtResult SolveOptimumHere(const std::vector<FPOINT>& points, const SmtOptions& options) {
  // Timed by the framework's clock, as every other result: a frozen clock gives 0.
  const std::uint32_t start = fw::timeGetTime();
  SmtResult result;
  {
    const CSolverThreadRelease release;
    result = SolveSteinerMinimalTree(points, options);
  }
  result.tree.timeMs = fw::timeGetTime() - start;
  return result;
}

// What a worker reads and writes: its own copy of the points and its own flag and result, so
// the document may change, or go, while it solves.
struct CLiveOptimum::Job {
  std::vector<FPOINT> points;
  int seconds = 0;
  int threads = 0;
  std::uint64_t generation = 0;
  std::atomic<bool> cancel{false};
  // Read only, and shared with the state and the jobs after this one.
  std::shared_ptr<const PreviousSolve> previous;
  SmtResult result;
  std::shared_ptr<const PreviousSolve> left;  // what this solve leaves for the next

  void Solve() {
    // A job a newer edit replaced before it began need not begin.
    if (cancel.load()) {
      result.status = SmtStatus::kCancelled;
      return;
    }
    // Run where the calling thread has a progress (the default runner inside a batch step or a
    // module call), the solve reports to it and stops when it asks; a worker thread has none.
    SmtProgress progress;
    CSolverWatch watch([&progress] { return OptimumFigure(progress); }, &cancel);
    SmtOptions options;
    options.seconds = seconds;
    options.threads = threads;
    options.cancel = &cancel;
    options.progress = &progress;
    options.previous = previous.get();
    std::shared_ptr<FstMemory> generation;
    try {
      generation = std::make_shared<FstMemory>();
      options.remember = generation.get();
      result = SolveOptimumHere(points, options);
    } catch (...) {
      // Off the user-interface thread nothing may escape; the failure is shown on it.
      result = SmtResult{};
      result.status = SmtStatus::kSolverFailed;
    }
    if (result.status != SmtStatus::kSolved) return;
    try {
      if (generation->points.empty()) generation.reset();
      left = std::make_shared<const PreviousSolve>(
          PreviousSolve{static_cast<int>(points.size()), result.tree, std::move(generation)});
    } catch (const std::bad_alloc&) {
      // The next solve starts as a first one would.
    }
  }
};

CLiveOptimum::CLiveOptimum() : m_state(std::make_shared<State>()) {}

CLiveOptimum::~CLiveOptimum() {
  Cancel();
}

void CLiveOptimum::Start(std::vector<FPOINT> points, int seconds, int threads, Install install) {
  Cancel();
  auto job = std::make_shared<Job>();
  job->points = std::move(points);
  job->seconds = seconds;
  job->threads = threads;
  job->generation = ++m_state->generation;
  if (m_bReuse) job->previous = m_state->previous;
  m_state->running = job;
  const std::weak_ptr<State> owner = m_state;
  // The default runner solves inside Post and installs before it returns; the job is already
  // the running one then, so its result is taken.
  fw::BackgroundWork().Post([job] { job->Solve(); },
                            [job, owner, install = std::move(install)] {
                              const std::shared_ptr<State> state = owner.lock();
                              if (!state || state->generation != job->generation) return;
                              state->running.reset();
                              if (job->left) state->previous = std::move(job->left);
                              install(job->result);
                            });
}

void CLiveOptimum::Cancel() {
  if (m_state->running) m_state->running->cancel.store(true);
  m_state->running.reset();
  ++m_state->generation;
}

bool CLiveOptimum::Busy() const {
  return m_state->running != nullptr;
}
