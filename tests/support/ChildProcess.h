#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// What a child process left: its exit status (or -1 when a signal ended it, with the signal),
// its standard output and its standard error.
struct ChildRun {
  int status = -1;
  int signal = 0;
  std::string out;
  std::string err;
  // The child hung and its time ran out.
  bool TimedOut() const { return signal == SIGALRM; }
};

// Runs `program` with `args` as a child process whose time is bounded: after `seconds` the
// alarm, which survives exec, ends it, so a hang fails a test instead of stopping the suite.
inline ChildRun RunChild(const std::string& program, const std::vector<std::string>& args,
                         unsigned seconds = 60) {
  char outName[] = "/tmp/quelvo_child_out_XXXXXX";
  char errName[] = "/tmp/quelvo_child_err_XXXXXX";
  const int out = mkstemp(outName);
  const int err = mkstemp(errName);
  ChildRun run;
  if (out < 0 || err < 0) return run;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing >= 0) dup2(nothing, STDIN_FILENO);
    alarm(seconds);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int raw = 0;
  if (pid > 0 && waitpid(pid, &raw, 0) == pid) {
    if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) run.signal = WTERMSIG(raw);
  }
  auto slurp = [](const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  close(out);
  close(err);
  run.out = slurp(outName);
  run.err = slurp(errName);
  unlink(outName);
  unlink(errName);
  return run;
}
