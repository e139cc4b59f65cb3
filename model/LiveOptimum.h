#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/Types.h"

struct PreviousSolve;
struct SmtOptions;
struct SmtResult;

// The exact solve that follows the edits of the points. Each Start hands a copy of the points
// to the framework's background work and cancels the solve before it through the solver's own
// cancel flag; the result comes back through `install` on the user-interface thread, and only
// when no Start or Cancel came after its own (a generation counter) and its owner still lives.
class CLiveOptimum {
 public:
  using Install = std::function<void(SmtResult&)>;

  CLiveOptimum();
  ~CLiveOptimum();
  CLiveOptimum(const CLiveOptimum&) = delete;
  CLiveOptimum& operator=(const CLiveOptimum&) = delete;

  void Start(std::vector<FPOINT> points, int seconds, int threads, Install install);
  // The running solve stops at its next checkpoint and its result is thrown away.
  void Cancel();
  // A solve was started and its result has not come back yet.
  bool Busy() const;

  // Whether solves may start at all: off while the optimum's layer is hidden, and in a copy of
  // the document that the window's work runner computes on.
  bool Enabled() const { return m_bEnabled; }
  void SetEnabled(bool enabled) { m_bEnabled = enabled; }

  // Whether each solve starts from the tree of the last one that came back (see PreviousSolve.h):
  // the same optimum, found from a first solution that is often shorter.
  bool Reuses() const { return m_bReuse; }
  void SetReuse(bool reuse) { m_bReuse = reuse; }

 private:
  struct Job;
  struct State {
    std::uint64_t generation = 0;  // of the latest Start or Cancel
    std::shared_ptr<Job> running;  // the job of that Start, until its result is back
    std::shared_ptr<const PreviousSolve> previous;  // of the last result that came back solved
  };
  std::shared_ptr<State> m_state;
  bool m_bEnabled = true;
  bool m_bReuse = true;
};

// The exact solve on the calling thread, timed by the framework's clock, with the solver's
// per-thread state released once it has returned: a worker thread would otherwise gather it at
// every solve. The clock is read from the thread that solves; the system's and a frozen one may
// be read from any thread.
SmtResult SolveOptimumHere(const std::vector<FPOINT>& points, const SmtOptions& options);
