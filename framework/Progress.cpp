#include "framework/Progress.h"

#include <cmath>
#include <cstdio>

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
  if (t_progress) t_progress->Report({done, total, what});
}

bool CancelRequested() {
  return t_progress && t_progress->CancelRequested();
}

void Checkpoint(std::int64_t done, std::int64_t total, const char* what) {
  if (!t_progress) return;
  t_progress->Report({done, total, what});
  if (t_progress->CancelRequested()) throw CComputationCancelled();
}
void CheckCancel() {
  if (t_progress && t_progress->CancelRequested()) throw CComputationCancelled();
}

std::string ProgressText(const CProgressFigure& figure) {
  std::string text = std::to_string(figure.done);
  if (figure.total > 0) text += " de " + std::to_string(figure.total);
  if (figure.what && *figure.what) text += std::string(" ") + figure.what;
  if (figure.percentWhat && std::isfinite(figure.percent)) {
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.2f%%", figure.percent);
    text += std::string(", ") + figure.percentWhat + " " + percent;
  }
  return text;
}

}  // namespace fw
