#include "python/CoreWorker.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <thread>

namespace core_worker {
namespace {

class Worker {
 public:
  Worker() : m_thread([this] { Loop(); }) { m_thread.detach(); }

  void Post(std::function<void()> job) {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
  }

 private:
  void Loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return !m_jobs.empty(); });
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
      }
      job();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_jobs;
  std::thread m_thread;
};

// Never destroyed: the thread waits on them until the process ends. A forked child has no
// thread behind the parent's worker, so it leaves that one alone and makes its own.
Worker* g_worker = nullptr;
std::mutex g_workerMutex;
std::mutex* g_coreMutex = new std::mutex;

void BeforeFork() {
  g_coreMutex->lock();
  g_workerMutex.lock();
}
void AfterForkInParent() {
  g_workerMutex.unlock();
  g_coreMutex->unlock();
}
void AfterForkInChild() {
  g_worker = nullptr;
  g_workerMutex.unlock();
  g_coreMutex->unlock();
}

const bool g_forkHandlers = pthread_atfork(&BeforeFork, &AfterForkInParent, &AfterForkInChild) == 0;

}  // namespace

void Post(std::function<void()> job) {
  Worker* worker = nullptr;
  {
    const std::lock_guard<std::mutex> lock(g_workerMutex);
    if (!g_worker) g_worker = new Worker;
    worker = g_worker;
  }
  worker->Post(std::move(job));
}

std::mutex& CoreMutex() {
  (void)g_forkHandlers;
  return *g_coreMutex;
}

}  // namespace core_worker
