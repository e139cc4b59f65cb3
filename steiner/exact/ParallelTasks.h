#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// The threads a solve uses: `asked`, or every core when 0.
inline int ThreadsToUse(int asked) {
  if (asked > 0) return asked;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Runs run(task, worker) for tasks 0 to count - 1 on at most `threads` threads, worker 0 to
// threads - 1 naming the thread, each thread taking the next task when it ends one; returns once
// every thread has ended. The caller keeps each task's output apart and joins them in task order,
// so what it builds does not depend on the number of threads. A thread the system refuses leaves
// its share to the others; the first exception a task throws is thrown here, after the others
// have stopped taking tasks.
template <class Run>
void RunTasks(int count, int threads, Run&& run) {
  threads = std::min(threads, count);
  if (threads <= 1) {
    for (int t = 0; t < count; ++t) run(t, 0);
    return;
  }
  std::atomic<int> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto body = [&](int worker) {
    try {
      for (int t = next.fetch_add(1); t < count; t = next.fetch_add(1)) run(t, worker);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureLock);
      if (!failure) failure = std::current_exception();
      next.store(count);
    }
  };
  {
    std::vector<std::jthread> pool;
    pool.reserve(threads - 1);
    for (int w = 1; w < threads; ++w) {
      try {
        pool.emplace_back(body, w);
      } catch (const std::system_error&) {
        break;
      }
    }
    body(0);
  }  // the threads join here
  if (failure) std::rethrow_exception(failure);
}
