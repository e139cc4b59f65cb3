#pragma once

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

// The threads the orderings of few places use side by side; what they deliver does not depend
// on the number.
inline int SideBySideThreads() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// Runs read(t) for t = 0 to count - 1 side by side, a thread each; a thread the system refuses
// leaves its share to this one. The first failure is thrown here once all have ended.
template <class Read>
void SideBySide(int count, Read&& read) {
  if (count <= 0) return;
  std::vector<std::exception_ptr> failures(count);
  auto guarded = [&](int t) {
    try {
      read(t);
    } catch (...) {
      failures[t] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> pool;
    int started = 1;
    for (; started < count; ++started) {
      try {
        pool.emplace_back(guarded, started);
      } catch (const std::system_error&) {
        break;
      }
    }
    guarded(0);
    for (int t = started; t < count; ++t) guarded(t);
  }  // the threads join here
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}
