#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>

#include "framework/Progress.h"

// The progress line of a step on a terminal: "random: 12 de 1000 iteraciones", written over
// itself once the step has run for half a second, at most ten times a second, and erased when
// the step ends or a message is about to be written. Nothing is ever cancelled.
class CTerminalProgress : public IProgress {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kShowAfter{500};
  static constexpr std::chrono::milliseconds kRefresh{100};

  // `now` gives the time (tests pass their own).
  explicit CTerminalProgress(std::ostream& err,
                             std::function<Clock::time_point()> now = &Clock::now)
      : m_err(err), m_now(std::move(now)) {}

  void BeginStep(const std::string& name);
  // Erases the line, if one is shown.
  void Clear();

  void Report(const CProgressFigure& figure) override;
  bool CancelRequested() override { return false; }

 private:
  std::ostream& m_err;
  std::function<Clock::time_point()> m_now;
  std::string m_step;
  Clock::time_point m_stepStart;
  Clock::time_point m_lastLine;
  bool m_bShown = false;
};
