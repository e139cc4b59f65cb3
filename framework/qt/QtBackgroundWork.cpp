#include "framework/qt/QtBackgroundWork.h"

#include <QMetaObject>

CQtBackgroundWork::CQtBackgroundWork() {
  try {
    for (int k = 0; k < kWorkers; ++k) m_workers.emplace_back([this] { Serve(); });
  } catch (...) {
    Stop();  // no destructor runs for an object whose construction failed
    throw;
  }
}

CQtBackgroundWork::~CQtBackgroundWork() {
  Stop();
}

void CQtBackgroundWork::Stop() {
  {
    const std::lock_guard lock(m_mutex);
    m_bStop = true;
    m_queue.clear();
  }
  m_wake.notify_all();
  for (std::thread& worker : m_workers) worker.join();
}

void CQtBackgroundWork::Post(std::function<void()> work, std::function<void()> done) {
  {
    const std::lock_guard lock(m_mutex);
    m_queue.emplace_back(std::move(work), std::move(done));
  }
  m_wake.notify_one();
}

void CQtBackgroundWork::Serve() {
  for (;;) {
    Item item;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_bStop || !m_queue.empty(); });
      if (m_bStop) return;
      item = std::move(m_queue.front());
      m_queue.pop_front();
    }
    item.first();
    // The receiver lives on the user-interface thread, so the call waits for its event loop.
    QMetaObject::invokeMethod(
        &m_receiver, [done = std::move(item.second)] { done(); }, Qt::QueuedConnection);
  }
}
