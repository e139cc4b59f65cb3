#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>

#include "framework/Progress.h"
#include "framework/WorkRunner.h"

class QProgressDialog;
class QWidget;

// Runs a command's computation on a worker thread while the user-interface thread keeps the
// window alive, and returns when it has ended, so the caller sees a command that ran to the
// end as before.
//
// While the worker computes, the user-interface thread waits; after kQuietMs it starts
// processing events (paints, timers) with the user's input held back, and after kShowAfterMs a
// modal progress dialog shows the title, the figure the worker last reported and "Cancelar".
// Cancel makes the worker's next checkpoint end the computation. A dialog, message box or file
// dialog the worker asks for is run here on the user-interface thread while the worker waits
// for its answer; the time it is open does not count towards showing the progress.
class CQtWorkRunner : public QObject, public IWorkRunner {
  Q_OBJECT
 public:
  // Below this, a computation runs as if it were not on a thread of its own: nothing else is
  // processed meanwhile.
  static constexpr int kQuietMs = 50;
  static constexpr int kShowAfterMs = 500;

  explicit CQtWorkRunner(QWidget* dialogParent = nullptr);
  ~CQtWorkRunner() override;
  void SetDialogParent(QWidget* parent) { m_pDialogParent = parent; }

  bool Run(const std::string& title, const std::function<void()>& work) override;

  bool Running() const { return m_bRunning; }
  // The progress dialog while it is shown, else null.
  QProgressDialog* ProgressDialog() const;
  // What the Cancel button does.
  void RequestCancel() { m_bCancel = true; }

  // Runs `call` on the user-interface thread: at once when called there, otherwise when the
  // user-interface thread has taken it, while the calling worker waits. An exception of `call`
  // reaches the caller.
  void CallOnUiThread(const std::function<void()>& call);

 signals:
  // A computation has ended (and Running() is false again), whatever its outcome.
  void Idle();

 private:
  class WorkerProgress;
  class Services;

  bool RunWork(const std::string& title, const std::function<void()>& work);
  bool OnUiThread() const;
  void WakeUiThread();
  void KeepWindowAlive();
  bool ServeCall();
  void ShowProgress();
  void UpdateProgress();
  void HideProgress();

  QWidget* m_pDialogParent;
  QPointer<QProgressDialog> m_pDialog;
  QString m_title;
  bool m_bRunning = false;
  bool m_bInCall = false;

  // Shared with the worker.
  std::mutex m_mutex;
  std::condition_variable m_wake;
  const std::function<void()>* m_pCall = nullptr;  // a call waiting for the UI thread
  bool m_bCallDone = false;
  std::exception_ptr m_callError;
  bool m_bFinished = false;
  std::atomic<bool> m_bCancel{false};
  bool m_bCancelSeen = false;  // written by the worker only
  std::atomic<std::int64_t> m_nDone{0};
  std::atomic<std::int64_t> m_nTotal{0};
  std::atomic<const char*> m_pWhat{nullptr};
  std::atomic<double> m_dPercent{0.0};
  std::atomic<const char*> m_pPercentWhat{nullptr};
};
