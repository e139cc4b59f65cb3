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
  std::vector<CliStep> steps;
};

// Parses `quelvo-cli [--seed N] [--frozen-clock] STEP...`. Steps whose values a dialog takes
// (generate, random, a1) keep their arguments as text for the dialog to validate; the others
// must parse here. On failure returns nothing and sets `error`.
std::optional<CliProgram> ParseCommandLine(const std::vector<std::string>& args,
                                           std::string& error);

// Integer and float arguments of the steps that no dialog answers.
std::optional<int> ParseIntArgument(const std::string& text);
std::optional<float> ParseFloatArgument(const std::string& text);
// "WxH" with both sides from 1 to 16384.
bool ParseSize(const std::string& text, int& width, int& height);
