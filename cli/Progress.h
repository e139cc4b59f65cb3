#pragma once

#include <chrono>
#include <iosfwd>
#include <string>

#include "app/framework/Progress.h"

// The progress line of a step on a terminal: "random: 12 de 1000 iteraciones", written over
// itself once the step has run for half a second, at most ten times a second, and erased when
// the step ends or a message is about to be written. Nothing is ever cancelled.
class CTerminalProgress : public IProgress {
 public:
  explicit CTerminalProgress(std::ostream& err) : m_err(err) {}

  void BeginStep(const std::string& name);
  // Erases the line, if one is shown.
  void Clear();

  void Report(std::int64_t done, std::int64_t total, const char* what) override;
  bool CancelRequested() override { return false; }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kShowAfter{500};
  static constexpr std::chrono::milliseconds kRefresh{100};

  std::ostream& m_err;
  std::string m_step;
  Clock::time_point m_stepStart;
  Clock::time_point m_lastLine;
  bool m_bShown = false;
};
