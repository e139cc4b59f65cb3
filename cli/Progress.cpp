#include "cli/Progress.h"

#include <ostream>

namespace {

// Back to the start of the line, and everything after the cursor erased.
constexpr const char* kEraseLine = "\r\x1b[K";

}  // namespace

void CTerminalProgress::BeginStep(const std::string& name) {
  Clear();
  m_step = name;
  m_stepStart = m_now();
}

void CTerminalProgress::Clear() {
  if (!m_bShown) return;
  m_err << kEraseLine << std::flush;
  m_bShown = false;
}

void CTerminalProgress::Report(const CProgressFigure& figure) {
  const Clock::time_point now = m_now();
  if (now - m_stepStart < kShowAfter) return;
  if (m_bShown && now - m_lastLine < kRefresh) return;
  m_err << kEraseLine << m_step << ": " << fw::ProgressText(figure) << std::flush;
  m_lastLine = now;
  m_bShown = true;
}
