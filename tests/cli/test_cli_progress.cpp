// The command line's progress line: only for a step that has run for half a second, written
// over itself, erased at the end of the step; and nothing of it when it is not asked for.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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
  progress.Report({1, 10, "iteraciones"});
  clock.now += 499ms;
  progress.Report({2, 10, "iteraciones"});
  EXPECT_EQ(err.str(), "");

  clock.now += 1ms;
  progress.Report({3, 10, "iteraciones"});
  EXPECT_EQ(err.str(), "\r\x1b[Krandom: 3 de 10 iteraciones");
  clock.now += 99ms;
  progress.Report({4, 10, "iteraciones"});
  EXPECT_EQ(err.str(), "\r\x1b[Krandom: 3 de 10 iteraciones");
  clock.now += 1ms;
  progress.Report({5, 10, "iteraciones"});
  EXPECT_EQ(err.str(), "\r\x1b[Krandom: 3 de 10 iteraciones\r\x1b[Krandom: 5 de 10 iteraciones");

  err.str("");
  progress.Clear();
  EXPECT_EQ(err.str(), "\r\x1b[K");
  progress.Clear();
  EXPECT_EQ(err.str(), "\r\x1b[K");

  // The next step starts its own half second.
  err.str("");
  progress.BeginStep("a1");
  progress.Report({1, 0, "iteraciones"});
  clock.now += 600ms;
  progress.Report({2, 0, "iteraciones"});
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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs quelvo-cli with standard output into `outPath` and standard error on a new terminal;
// returns what the terminal received.
std::string RunOnTerminal(const std::string& cli, const std::vector<std::string>& args,
                          const std::string& outPath) {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "(no terminal)";
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    close(master);
    std::vector<char*> argv{const_cast<char*>(cli.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(cli.c_str(), argv.data());
    _exit(127);
  }
  close(slave);
  std::string seen;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) {
      seen.append(buffer, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the program closed the terminal (EIO) or it ended
    }
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    seen += "(exit status " + std::to_string(status) + ")";
  return seen;
}

// The program itself: with standard error on a terminal a long step shows its line there and
// erases it; on a file standard error gets nothing, and standard output is the same either way.
TEST(CliProgress, TheProgramShowsTheLineOnlyOnATerminal) {
  const std::string cli = QUELVO_CLI_PATH;
  if (cli.empty()) GTEST_SKIP() << "quelvo-cli is not built";
  const std::vector<std::string> args = {
      "--frozen-clock", "--seed", "7",    "generate", "2000", "1", "1",
      "random",         "300",    "2000", "json"};
  const std::string dir = ::testing::TempDir();
  const std::string tag = std::to_string(getpid());
  const std::string fileOut = dir + "/quelvo_progress_out_" + tag + ".txt";
  const std::string fileErr = dir + "/quelvo_progress_err_" + tag + ".txt";
  const std::string ttyOut = dir + "/quelvo_progress_tty_" + tag + ".txt";
  std::string command = cli;
  for (const std::string& a : args) command += " " + a;
  ASSERT_EQ(std::system((command + " >" + fileOut + " 2>" + fileErr).c_str()), 0);
  const std::string terminal = RunOnTerminal(cli, args, ttyOut);

  EXPECT_EQ(ReadFile(fileErr), "");
  EXPECT_EQ(ReadFile(ttyOut), ReadFile(fileOut));
  EXPECT_TRUE(terminal.starts_with("\r\x1b[Krandom: ")) << terminal;
  EXPECT_NE(terminal.find(" de 300 iteraciones"), std::string::npos) << terminal;
  EXPECT_TRUE(terminal.ends_with("iteraciones\r\x1b[K")) << terminal;
  std::remove(fileOut.c_str());
  std::remove(fileErr.c_str());
  std::remove(ttyOut.c_str());
}

}  // namespace
