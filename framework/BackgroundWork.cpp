/*
 * Keeps one process-wide runner pointer and falls back to a static inline runner while it is null.
 */
#include "framework/BackgroundWork.h"

namespace fw {
namespace {

class InlineBackgroundWork : public IBackgroundWork {
 public:
  void Post(std::function<void()> work, std::function<void()> done) override {
    work();
    done();
  }
};

InlineBackgroundWork g_defaultBackgroundWork;
IBackgroundWork* g_backgroundWork = nullptr;

}  // namespace

IBackgroundWork& BackgroundWork() {
  return g_backgroundWork ? *g_backgroundWork : g_defaultBackgroundWork;
}

void SetBackgroundWork(IBackgroundWork* runner) {
  // Only the address is kept, so a runner must be replaced here before it is destroyed.
  g_backgroundWork = runner;
}

}  // namespace fw
