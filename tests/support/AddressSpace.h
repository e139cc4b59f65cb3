#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

// Death tests that cap the address space cannot run under the address sanitizer, which
// reserves far more address space than any cap leaves.
#if defined(__SANITIZE_ADDRESS__)
#define QUELVO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELVO_ASAN 1
#endif
#endif

// Bytes of address space the process holds now.
inline long AddressSpaceInUse() {
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return pages * sysconf(_SC_PAGESIZE);
}

// Caps the process's address space at what it holds now plus `room` bytes; false when refused.
inline bool CapAddressSpace(long room) {
  const auto limit = static_cast<rlim_t>(AddressSpaceInUse() + room);
  const rlimit rl{limit, limit};
  return setrlimit(RLIMIT_AS, &rl) == 0;
}

// Runs `body` in a child process (a death test in the fast style) and expects exit code 0: the
// body ends the process itself, with 0 when everything it checked held. A body that caps the
// address space cannot run under the address sanitizer, so the test is skipped there.
inline void ExpectCleanExitInChild(void (*body)()) {
#ifdef QUELVO_ASAN
  (void)body;
  GTEST_SKIP() << "the sanitizer's shadow memory needs an unlimited address space";
#else
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
#endif
}
