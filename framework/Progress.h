#pragma once

#include <cstdint>
#include <exception>
#include <limits>
#include <string>

// What a progress display shows: `done` of `total` `what` ("12 de 1000 iteraciones"), `total` 0
// when the end is not known, and beside it a percentage when the computation knows one ("120
// nodos, diferencia 0.84%"). The texts are literals: they are kept, not copied.
struct CProgressFigure {
  std::int64_t done = 0;
  std::int64_t total = 0;
  const char* what = nullptr;
  double percent = std::numeric_limits<double>::quiet_NaN();  // not a number: none
  const char* percentWhat = nullptr;
};

// Where a long computation says how far it has come and learns that the user wants it stopped.
// A runner that runs a command off the user-interface thread installs one for its worker; a
// command run directly (a drag's re-solve, the command line, the tests) has none unless its
// caller installs one, and then nothing is ever cancelled.
class IProgress {
 public:
  virtual ~IProgress() = default;
  virtual void Report(const CProgressFigure& figure) = 0;
  virtual bool CancelRequested() = 0;
};

// Thrown by fw::Checkpoint once the user asked to stop: the command that was running is
// abandoned as a whole, and whoever ran it on a copy of the document throws the copy away.
class CComputationCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "cálculo cancelado"; }
};

namespace fw {

// The progress of the computation on the calling thread (null: none). Each thread has its own,
// so a worker's progress never reaches a computation the user-interface thread runs meanwhile.
void SetProgress(IProgress* progress);
IProgress* Progress();

void ReportProgress(std::int64_t done, std::int64_t total, const char* what);
bool CancelRequested();
// For the outer loops of the solvers: reports `done` of `total` and throws
// CComputationCancelled when the user asked to stop.
void Checkpoint(std::int64_t done, std::int64_t total, const char* what);
// For the long inner loops (the candidate table, its ordering, a pass over it): throws
// CComputationCancelled when the user asked to stop, and reports nothing, so the figure stays
// the one of the loop around them.
void CheckCancel();

// The figure as a progress display shows it: "12 de 1000 iteraciones", "12 iteraciones" when the
// end is not known, "120 nodos, diferencia 0.84%" with a percentage.
std::string ProgressText(const CProgressFigure& figure);

// Installs `progress` on the calling thread while it lives and puts the previous one back.
class CProgressScope {
 public:
  explicit CProgressScope(IProgress* progress) : m_pPrevious(Progress()) { SetProgress(progress); }
  ~CProgressScope() { SetProgress(m_pPrevious); }
  CProgressScope(const CProgressScope&) = delete;
  CProgressScope& operator=(const CProgressScope&) = delete;

 private:
  IProgress* m_pPrevious;
};

}  // namespace fw
