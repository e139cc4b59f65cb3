#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "framework/Progress.h"

// Joins a solver that takes its own cancel flag and progress counter to the progress of the
// calling thread: while it lives, a watch thread asks that progress every few hundredths of a
// second whether the user wants to stop, sets the flag when so, and reports the figure the
// solver last counted. Without a progress (a direct run) there is no thread and the flag stays
// clear.
class CSolverWatch {
 public:
  // `figure` is called on the watch thread and must read only atomics.
  using Figure = std::function<CProgressFigure()>;
  // The flag it raises is its own, or `cancel` when given (a flag others may raise too).
  explicit CSolverWatch(Figure figure, std::atomic<bool>* cancel = nullptr);
  ~CSolverWatch();
  CSolverWatch(const CSolverWatch&) = delete;
  CSolverWatch& operator=(const CSolverWatch&) = delete;

  const std::atomic<bool>* CancelFlag() const { return m_pCancel; }
  // Whether the user asked to stop; stops the watch first, so the answer is final.
  bool Cancelled();

 private:
  void Watch();
  void Stop();

  IProgress* m_pProgress;
  Figure m_figure;
  std::atomic<bool> m_cancel{false};
  std::atomic<bool>* m_pCancel;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_bStop = false;
  std::thread m_thread;
};

struct SmtProgress;

// The figure of an optimum being solved: full trees while they are generated, then the search's
// nodes, with how far the best tree found may still lie above the optimum once the
// concatenation has a bound ("120 nodos, diferencia 0.84%").
CProgressFigure OptimumFigure(const SmtProgress& progress);
