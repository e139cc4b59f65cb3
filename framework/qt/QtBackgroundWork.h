#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "framework/BackgroundWork.h"

// Runs the background works on one worker thread of its own, in the order posted, and hands
// each `done` to the event loop of the thread that created it (the user-interface thread).
// Post only queues: the caller never waits. Going away, it waits for the work that is running
// (its poster has asked it to stop by then) and drops the rest: no `done` runs afterwards.
class CQtBackgroundWork : public IBackgroundWork {
 public:
  CQtBackgroundWork();
  ~CQtBackgroundWork() override;
  CQtBackgroundWork(const CQtBackgroundWork&) = delete;
  CQtBackgroundWork& operator=(const CQtBackgroundWork&) = delete;

  void Post(std::function<void()> work, std::function<void()> done) override;

 private:
  using Item = std::pair<std::function<void()>, std::function<void()>>;
  void Serve();

  // Receives the queued calls of `done`; its destruction drops those not yet delivered.
  QObject m_receiver;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Item> m_queue;
  bool m_bStop = false;
  std::thread m_worker;
};
