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

// Parses `quelvo-cli [--seed N] [--frozen-clock] STEP...`. Every integer and number argument
// must read as the dialogs' fields read it; the steps keep the texts as typed, so the values a
// dialog takes (generate, random, a1) reach it unchanged and it checks their ranges itself.
// On failure returns nothing and sets `error`.
std::optional<CliProgram> ParseCommandLine(const std::vector<std::string>& args,
                                           std::string& error);

// Integer and float arguments of the steps that no dialog answers.
std::optional<int> ParseIntArgument(const std::string& text);
std::optional<float> ParseFloatArgument(const std::string& text);
// A seed: decimal digits only, 0 to 4294967295.
std::optional<std::uint32_t> ParseSeed(const std::string& text);
// "WxH" with both sides from 1 to 16384.
bool ParseSize(const std::string& text, int& width, int& height);
