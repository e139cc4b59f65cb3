#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A broken property ends the run as a crash, so libFuzzer keeps the input that caused it.
#define FUZZ_CHECK(cond, ...)                                                         \
  do {                                                                                \
    if (!(cond)) {                                                                    \
      std::fprintf(stderr, "%s:%d: check failed: %s\n  ", __FILE__, __LINE__, #cond); \
      std::fprintf(stderr, __VA_ARGS__);                                              \
      std::fprintf(stderr, "\n");                                                     \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

inline void FuzzRequireNone(const std::vector<std::string>& problems, const char* after) {
  if (problems.empty()) return;
  std::fprintf(stderr, "after %s:\n", after);
  for (const std::string& p : problems) std::fprintf(stderr, "  %s\n", p.c_str());
  std::abort();
}
