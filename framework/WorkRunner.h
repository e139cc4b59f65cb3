#pragma once

#include <functional>
#include <string>

// Runs the computation of a command. The computation touches only what it was handed (a copy
// of the document), so a runner may run it on a worker thread while the user-interface thread
// keeps the window alive; the caller installs the result once Run returns.
//
// While a worker runs, the framework's services it calls (dialogs, message boxes, file dialogs)
// are carried out on the user-interface thread and the worker waits for their answer. Other
// global state the computation reads or advances (the random generator, the clock, the
// memory reservation) belongs to the worker meanwhile: the user-interface thread does not use
// it until Run returns.
class IWorkRunner {
 public:
  virtual ~IWorkRunner() = default;
  // Runs `work`, described to the user as `title`. Returns false when the user cancelled it:
  // `work` ended with CComputationCancelled, or it never asked about the cancel. Work that saw
  // fw::CancelRequested() and still returned normally keeps its result (the best found so far,
  // when the user wants it); any other exception of `work` reaches the caller.
  virtual bool Run(const std::string& title, const std::function<void()>& work) = 0;
};

namespace fw {

// The runner in force. Until a front end installs its own, work runs at once on the calling
// thread with the calling thread's progress, if any.
IWorkRunner& WorkRunner();
// Installs a runner; null puts the default back. The caller keeps ownership.
void SetWorkRunner(IWorkRunner* runner);

}  // namespace fw
