#include "framework/WorkRunner.h"

#include "framework/Progress.h"

namespace fw {
namespace {

class InlineWorkRunner : public IWorkRunner {
 public:
  bool Run(const std::string&, const std::function<void()>& work) override {
    try {
      work();
    } catch (const CComputationCancelled&) {
      return false;
    }
    return true;
  }
};

InlineWorkRunner g_defaultRunner;
IWorkRunner* g_runner = nullptr;

}  // namespace

IWorkRunner& WorkRunner() {
  return g_runner ? *g_runner : g_defaultRunner;
}

void SetWorkRunner(IWorkRunner* runner) {
  g_runner = runner;
}

}  // namespace fw
