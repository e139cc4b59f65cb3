#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One step of a command line: its name and its arguments as typed.
struct CliStep {
  std::string name;
  std::vector<std::string> args;
};

struct CliProgram {
  std::optional<std::uint32_t> seed;
  bool frozenClock = false;
  bool help = false;     // --help: the usage, and nothing else runs
  bool version = false;  // --version: the version, and nothing else runs
  std::vector<CliStep> steps;
};

// The usage text of --help, of the help step and of a command line without steps.
const char* CliUsage();

// Parses `quelvo-cli [--seed N] [--frozen-clock] STEP...` (or `--help`, `--version`). The values a
// dialog takes (generate, random, a1) are kept as typed, for the dialog's own field exchange to
// read and check when the step runs, as a user's typing would be; every other integer and number
// argument must read here as the dialogs' fields read them. On failure returns nothing and
// sets `error`.
std::optional<CliProgram> ParseCommandLine(const std::vector<std::string>& args,
                                           std::string& error);

// Integer and float arguments of the steps that no dialog answers.
std::optional<int> ParseIntArgument(const std::string& text);
std::optional<float> ParseFloatArgument(const std::string& text);
// A seed: decimal digits only, 0 to 4294967295.
std::optional<std::uint32_t> ParseSeed(const std::string& text);
// "WxH" with both sides from 1 to 16384.
bool ParseSize(const std::string& text, int& width, int& height);
