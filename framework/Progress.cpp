#include "framework/Progress.h"

namespace fw {
namespace {

thread_local IProgress* t_progress = nullptr;

}  // namespace

void SetProgress(IProgress* progress) {
  t_progress = progress;
}

IProgress* Progress() {
  return t_progress;
}

void ReportProgress(std::int64_t done, std::int64_t total, const char* what) {
  if (t_progress) t_progress->Report(done, total, what);
}

bool CancelRequested() {
  return t_progress && t_progress->CancelRequested();
}

void Checkpoint(std::int64_t done, std::int64_t total, const char* what) {
  if (!t_progress) return;
  t_progress->Report(done, total, what);
  if (t_progress->CancelRequested()) throw CComputationCancelled();
}
void CheckCancel() {
  if (t_progress && t_progress->CancelRequested()) throw CComputationCancelled();
}

std::string ProgressText(std::int64_t done, std::int64_t total, const char* what) {
  std::string text = std::to_string(done);
  if (total > 0) text += " de " + std::to_string(total);
  if (what && *what) text += std::string(" ") + what;
  return text;
}

}  // namespace fw
