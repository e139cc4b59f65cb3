#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "framework/BackgroundWork.h"

// Runs the background works on worker threads of its own, taken in the order posted, and hands
// each `done` to the event loop of the thread that created it (the user-interface thread).
// Post only queues: the caller never waits. Two workers: a cancelled work winding down to its
// next checkpoint does not hold back the one that replaced it. Going away, it waits for the
// works that are running (their poster has asked them to stop by then) and drops the rest: no
// `done` runs afterwards.
class CQtBackgroundWork : public IBackgroundWork {
 public:
  static constexpr int kWorkers = 2;

  CQtBackgroundWork();
  ~CQtBackgroundWork() override;
  CQtBackgroundWork(const CQtBackgroundWork&) = delete;
  CQtBackgroundWork& operator=(const CQtBackgroundWork&) = delete;

  void Post(std::function<void()> work, std::function<void()> done) override;

 private:
  using Item = std::pair<std::function<void()>, std::function<void()>>;
  void Serve();
  void Stop();

  // Receives the queued calls of `done`; its destruction drops those not yet delivered.
  QObject m_receiver;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Item> m_queue;
  bool m_bStop = false;
  std::vector<std::thread> m_workers;
};
