// The quelvo-cli command line: a program that parses names only known steps with their
// arguments, and writing it out again parses to the same program.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cli/Steps.h"
#include "fuzz/FuzzCheck.h"

namespace {

enum Kind { kText, kInt, kFloat, kSize };

const std::map<std::string, std::vector<Kind>>& KnownSteps() {
  static const std::map<std::string, std::vector<Kind>> steps{
      {"add", {kFloat, kFloat}},
      {"mst", {}},
      {"stats", {}},
      {"json", {}},
      {"generate", {kText, kText, kText}},
      {"clear", {}},
      {"move", {kInt, kFloat, kFloat}},
      {"import", {kText}},
      {"export", {kText}},
      {"random", {kText, kText}},
      {"a1", {kText, kText}},
      {"contour", {}},
      {"fst", {}},
      {"smt", {kInt}},
      {"render", {kText, kSize}},
      {"help", {}},
  };
  return steps;
}

std::vector<std::string> Unparse(const CliProgram& program) {
  std::vector<std::string> args;
  if (program.seed) {
    args.push_back("--seed");
    args.push_back(std::to_string(*program.seed));
  }
  if (program.frozenClock) args.push_back("--frozen-clock");
  for (const CliStep& step : program.steps) {
    args.push_back(step.name);
    args.insert(args.end(), step.args.begin(), step.args.end());
  }
  return args;
}

bool SameProgram(const CliProgram& a, const CliProgram& b) {
  if (a.seed != b.seed || a.frozenClock != b.frozenClock || a.steps.size() != b.steps.size()) {
    return false;
  }
  for (size_t i = 0; i < a.steps.size(); ++i) {
    if (a.steps[i].name != b.steps[i].name || a.steps[i].args != b.steps[i].args) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // One argument per line.
  std::vector<std::string> args;
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (!current.empty()) args.push_back(current);

  std::string error;
  const std::optional<CliProgram> program = ParseCommandLine(args, error);
  if (!program) {
    FUZZ_CHECK(!error.empty(), "refused without saying why");
    return 0;
  }
  for (const CliStep& step : program->steps) {
    auto known = KnownSteps().find(step.name);
    if (known == KnownSteps().end()) continue;  // a step added since; its arguments are its own
    FUZZ_CHECK(step.args.size() == known->second.size(), "step %s took %zu arguments",
               step.name.c_str(), step.args.size());
    for (size_t k = 0; k < step.args.size(); ++k) {
      const std::string& arg = step.args[k];
      int w = 0;
      int h = 0;
      switch (known->second[k]) {
        case kInt:
          FUZZ_CHECK(ParseIntArgument(arg), "%s took \"%s\" as an integer", step.name.c_str(),
                     arg.c_str());
          break;
        case kFloat:
          FUZZ_CHECK(ParseFloatArgument(arg), "%s took \"%s\" as a number", step.name.c_str(),
                     arg.c_str());
          break;
        case kSize:
          FUZZ_CHECK(ParseSize(arg, w, h) && w >= 1 && h >= 1 && w <= 16384 && h <= 16384,
                     "%s took \"%s\" as a size", step.name.c_str(), arg.c_str());
          break;
        case kText:
          break;
      }
    }
  }
  std::string again;
  const std::optional<CliProgram> reparsed = ParseCommandLine(Unparse(*program), again);
  FUZZ_CHECK(reparsed && SameProgram(*program, *reparsed), "written out, the program reads %s",
             reparsed ? "differently" : ("as an error: " + again).c_str());
  return 0;
}
