// The command line's progress line: only for a step that has run for half a second, written
// over itself, erased at the end of the step; and nothing of it when it is not asked for.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Progress.h"
#include "cli/Runner.h"

namespace {

using namespace std::chrono_literals;

struct ManualClock {
  CTerminalProgress::Clock::time_point now{};
  std::function<CTerminalProgress::Clock::time_point()> Source() {
    return [this] { return now; };
  }
};

TEST(CliProgress, ALineOnlyAfterHalfASecondAtMostTenTimesASecond) {
  std::ostringstream err;
  ManualClock clock;
  CTerminalProgress progress(err, clock.Source());
  progress.BeginStep("random");
  progress.Report(1, 10, "iteraciones");
  clock.now += 499ms;
  progress.Report(2, 10, "iteraciones");
  EXPECT_EQ(err.str(), "");

  clock.now += 1ms;
  progress.Report(3, 10, "iteraciones");
  EXPECT_EQ(err.str(), "\r\x1b[Krandom: 3 de 10 iteraciones");
  clock.now += 99ms;
  progress.Report(4, 10, "iteraciones");
  EXPECT_EQ(err.str(), "\r\x1b[Krandom: 3 de 10 iteraciones");
  clock.now += 1ms;
  progress.Report(5, 10, "iteraciones");
  EXPECT_EQ(err.str(), "\r\x1b[Krandom: 3 de 10 iteraciones\r\x1b[Krandom: 5 de 10 iteraciones");

  err.str("");
  progress.Clear();
  EXPECT_EQ(err.str(), "\r\x1b[K");
  progress.Clear();
  EXPECT_EQ(err.str(), "\r\x1b[K");

  // The next step starts its own half second.
  err.str("");
  progress.BeginStep("a1");
  progress.Report(1, 0, "iteraciones");
  clock.now += 600ms;
  progress.Report(2, 0, "iteraciones");
  EXPECT_EQ(err.str(), "\r\x1b[Ka1: 2 iteraciones");
  EXPECT_FALSE(progress.CancelRequested());
}

TEST(CliProgress, QuickStepsWriteNothingMoreWithTheLineAskedFor) {
  const std::vector<std::string> args = {
      "--frozen-clock", "--seed", "3",  "generate", "300", "2",   "2",       "mst",
      "random",         "5",      "50", "a1",       "10",  "0.8", "contour", "json",
      "stats"};
  std::ostringstream plainOut, plainErr, lineOut, lineErr;
  EXPECT_EQ(RunCli(args, plainOut, plainErr), 0);
  EXPECT_EQ(RunCli(args, lineOut, lineErr, {}, true), 0);
  EXPECT_EQ(lineOut.str(), plainOut.str());
  EXPECT_EQ(lineErr.str(), "");
  EXPECT_EQ(plainErr.str(), "");
}

}  // namespace
