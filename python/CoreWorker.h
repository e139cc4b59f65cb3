#pragma once

#include <functional>
#include <mutex>

// The thread the core's calls run on, one after the other, for the life of the process. One
// long-lived thread rather than one a call: a solve then finds the memory the previous one
// freed where it left it, as in a loop of the program's own, and a call costs no thread start.
// A forked child (a process pool's worker) starts a thread of its own at its first call.
namespace core_worker {

// Queues `job` to run on the thread; returns at once. Jobs run in the order posted.
void Post(std::function<void()> job);

// Held while the core's data or services are used: by each job on the thread, and by readers
// on their own threads. A fork waits until no one holds it, so the child finds it free.
std::mutex& CoreMutex();

}  // namespace core_worker
