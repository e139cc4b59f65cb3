#pragma once

#include <functional>

// Runs work that follows the user in the background: the user-interface thread hands it over
// and goes on at once, never waiting for it. `work` touches only what it was handed (a copy);
// `done` runs afterwards on the user-interface thread and is where its result reaches the
// document, in one step, after its own `work`. Works may run side by side and end in any
// order. Nothing is cancelled here: whoever posts a work gives it its own cancel flag and
// decides in `done` whether the result still belongs.
class IBackgroundWork {
 public:
  virtual ~IBackgroundWork() = default;
  // `work` must not throw.
  virtual void Post(std::function<void()> work, std::function<void()> done) = 0;
};

namespace fw {

// The runner in force. Until a front end installs its own, `work` and then `done` run at once
// on the calling thread, inside Post: a batch run sees every result before its next step.
IBackgroundWork& BackgroundWork();
// Installs a runner; null puts the default back. The caller keeps ownership.
void SetBackgroundWork(IBackgroundWork* runner);

}  // namespace fw
