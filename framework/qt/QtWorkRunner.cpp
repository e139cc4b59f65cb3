#include "framework/qt/QtWorkRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "framework/Dialog.h"
#include "framework/Services.h"

namespace {

// How often the figure of the progress dialog is brought up to date.
constexpr int kRefreshMs = 100;

}  // namespace

// What the worker reports, kept for the user-interface thread to show.
class CQtWorkRunner::WorkerProgress : public IProgress {
 public:
  explicit WorkerProgress(CQtWorkRunner& runner) : m_runner(runner) {}
  void Report(const CProgressFigure& figure) override {
    m_runner.m_nDone.store(figure.done, std::memory_order_relaxed);
    m_runner.m_nTotal.store(figure.total, std::memory_order_relaxed);
    m_runner.m_pWhat.store(figure.what, std::memory_order_relaxed);
    m_runner.m_dPercent.store(figure.percent, std::memory_order_relaxed);
    m_runner.m_pPercentWhat.store(figure.percentWhat, std::memory_order_relaxed);
  }
  bool CancelRequested() override {
    if (!m_runner.m_bCancel.load(std::memory_order_relaxed)) return false;
    m_runner.m_bCancelSeen = true;
    return true;
  }

 private:
  CQtWorkRunner& m_runner;
};

// Stands in for the services in force while a worker runs: each request is carried out by the
// service it replaces, on the user-interface thread. Puts them back when it goes.
class CQtWorkRunner::Services : public IMessageBox, public IFileDialog, public IDialogHost {
 public:
  explicit Services(CQtWorkRunner& runner)
      : m_runner(runner),
        m_box(fw::MessageBox()),
        m_files(fw::FileDialog()),
        m_dialogs(fw::DialogHost()) {
    fw::SetMessageBox(this);
    fw::SetFileDialog(this);
    fw::SetDialogHost(this);
  }
  ~Services() override {
    fw::SetMessageBox(&m_box);
    fw::SetFileDialog(&m_files);
    fw::SetDialogHost(&m_dialogs);
  }
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  void Show(const std::string& text, const std::string& caption) override {
    m_runner.CallOnUiThread([&] { m_box.Show(text, caption); });
  }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    bool yes = false;
    m_runner.CallOnUiThread([&] { yes = m_box.AskYesNo(text, caption); });
    return yes;
  }
  std::optional<std::string> Run(const FileDialogRequest& request) override {
    std::optional<std::string> path;
    m_runner.CallOnUiThread([&] { path = m_files.Run(request); });
    return path;
  }
  int RunModal(CDialog& dialog) override {
    int result = IDCANCEL;
    m_runner.CallOnUiThread([&] { result = m_dialogs.RunModal(dialog); });
    return result;
  }

 private:
  CQtWorkRunner& m_runner;
  IMessageBox& m_box;
  IFileDialog& m_files;
  IDialogHost& m_dialogs;
};

CQtWorkRunner::CQtWorkRunner(QWidget* dialogParent) : m_pDialogParent(dialogParent) {}

CQtWorkRunner::~CQtWorkRunner() = default;

QProgressDialog* CQtWorkRunner::ProgressDialog() const {
  return m_pDialog && m_pDialog->isVisible() ? m_pDialog.data() : nullptr;
}

bool CQtWorkRunner::OnUiThread() const {
  return QThread::currentThread() == thread();
}

void CQtWorkRunner::WakeUiThread() {
  QMetaObject::invokeMethod(
      this, [] {}, Qt::QueuedConnection);
}

bool CQtWorkRunner::Run(const std::string& title, const std::function<void()>& work) {
  // One computation at a time: the window takes no command while one runs.
  if (m_bRunning) return false;
  struct IdleAfter {
    CQtWorkRunner& runner;
    ~IdleAfter() { emit runner.Idle(); }
  } idle{*this};
  const QScopedValueRollback<bool> running(m_bRunning, true);
  return RunWork(title, work);
}

bool CQtWorkRunner::RunWork(const std::string& title, const std::function<void()>& work) {
  m_title = QString::fromStdString(title);
  m_pCall = nullptr;
  m_bCallDone = false;
  m_bFinished = false;
  m_bCancel = false;
  m_bCancelSeen = false;
  m_nDone = 0;
  m_nTotal = 0;
  m_pWhat = nullptr;
  m_pPercentWhat = nullptr;

  bool cancelled = false;
  std::exception_ptr error;
  std::exception_ptr uiError;
  {
    const Services services(*this);
    WorkerProgress progress(*this);
    std::thread worker([&] {
      const fw::CProgressScope scope(&progress);
      try {
        work();
      } catch (const CComputationCancelled&) {
        cancelled = true;
      } catch (...) {
        error = std::current_exception();
      }
      {
        const std::lock_guard lock(m_mutex);
        m_bFinished = true;
      }
      m_wake.notify_all();
      WakeUiThread();
    });
    try {
      KeepWindowAlive();
    } catch (...) {
      // The window's side failed (out of memory): the work is stopped and waited for.
      uiError = std::current_exception();
      m_bCancel = true;
      while (!ServeCall()) {
        std::unique_lock lock(m_mutex);
        if (m_bFinished) break;
        m_wake.wait_for(lock, std::chrono::milliseconds(kQuietMs));
      }
    }
    worker.join();
    HideProgress();
  }
  if (uiError) std::rethrow_exception(uiError);
  if (error) std::rethrow_exception(error);
  // A cancel the work did not come to see still throws its result away; work that saw it and
  // ended normally all the same chose to keep what it had found.
  return !cancelled && (!m_bCancel || m_bCancelSeen);
}

// Until the worker has finished: serves its calls, and once it has computed for kQuietMs
// processes the window's events, showing the progress after kShowAfterMs.
void CQtWorkRunner::KeepWindowAlive() {
  // Time spent computing, not counting the dialogs the worker asked for.
  QElapsedTimer computing;
  computing.start();
  QTimer refresh;
  refresh.setInterval(kRefreshMs);
  bool processing = false;
  for (;;) {
    if (ServeCall()) {
      computing.restart();
      continue;
    }
    if (!processing) {
      std::unique_lock lock(m_mutex);
      if (m_bFinished) return;
      const qint64 left = kQuietMs - computing.elapsed();
      if (left > 0) {
        m_wake.wait_for(lock, std::chrono::milliseconds(left),
                        [this] { return (m_pCall && !m_bCallDone) || m_bFinished; });
        continue;
      }
      processing = true;
      refresh.start();
    }
    {
      const std::lock_guard lock(m_mutex);
      if (m_bFinished) return;
    }
    if (!m_pDialog && !m_bCancel && computing.elapsed() >= kShowAfterMs) ShowProgress();
    UpdateProgress();
    // Until the progress dialog is up, and again once it has gone with a cancel, the user's
    // input waits: it must not reach the window while the command has not ended.
    QEventLoop::ProcessEventsFlags flags = QEventLoop::WaitForMoreEvents;
    if (!ProgressDialog()) flags |= QEventLoop::ExcludeUserInputEvents;
    QCoreApplication::processEvents(flags);
  }
}

void CQtWorkRunner::CallOnUiThread(const std::function<void()>& call) {
  if (OnUiThread()) {
    call();
    return;
  }
  std::exception_ptr error;
  {
    std::unique_lock lock(m_mutex);
    m_pCall = &call;
    m_bCallDone = false;
    m_wake.notify_all();
    WakeUiThread();
    m_wake.wait(lock, [this] { return m_bCallDone; });
    m_pCall = nullptr;
    m_bCallDone = false;
    error = std::exchange(m_callError, nullptr);
  }
  if (error) std::rethrow_exception(error);
}

// Runs the call the worker waits for, if there is one.
bool CQtWorkRunner::ServeCall() {
  const std::function<void()>* call = nullptr;
  {
    const std::lock_guard lock(m_mutex);
    if (!m_pCall || m_bCallDone) return false;
    call = m_pCall;
  }
  std::exception_ptr error;
  try {
    (*call)();
  } catch (...) {
    error = std::current_exception();
  }
  {
    const std::lock_guard lock(m_mutex);
    m_callError = error;
    m_bCallDone = true;
  }
  m_wake.notify_all();
  return true;
}

void CQtWorkRunner::ShowProgress() {
  m_pDialog = new QProgressDialog(m_title, QStringLiteral("Cancelar"), 0, 0, m_pDialogParent);
  m_pDialog->setWindowTitle(QString::fromUtf8(fw::kAppTitle));
  m_pDialog->setWindowModality(Qt::ApplicationModal);
  m_pDialog->setAutoClose(false);
  m_pDialog->setAutoReset(false);
  m_pDialog->setMinimumDuration(0);
  connect(m_pDialog, &QProgressDialog::canceled, this, &CQtWorkRunner::RequestCancel);
  UpdateProgress();
  m_pDialog->show();
}

void CQtWorkRunner::UpdateProgress() {
  if (!m_pDialog || m_bCancel) return;
  CProgressFigure figure;
  figure.done = m_nDone.load(std::memory_order_relaxed);
  figure.total = m_nTotal.load(std::memory_order_relaxed);
  figure.what = m_pWhat.load(std::memory_order_relaxed);
  figure.percent = m_dPercent.load(std::memory_order_relaxed);
  figure.percentWhat = m_pPercentWhat.load(std::memory_order_relaxed);
  const std::int64_t total = figure.total;
  QString label = m_title;
  if (figure.what || figure.done > 0 || total > 0) {
    label += QLatin1Char('\n') + QString::fromStdString(fw::ProgressText(figure));
  }
  if (m_pDialog->labelText() != label) m_pDialog->setLabelText(label);
  if (total <= 0) {
    // The end is not known: the bar moves to and fro.
    m_pDialog->setRange(0, 0);
    return;
  }
  std::int64_t scale = 1;
  while (total / scale > INT_MAX) scale *= 2;
  const int maximum = static_cast<int>(total / scale);
  if (m_pDialog->maximum() != maximum || m_pDialog->minimum() != 0) m_pDialog->setRange(0, maximum);
  m_pDialog->setValue(static_cast<int>(std::min(figure.done, total) / scale));
}

void CQtWorkRunner::HideProgress() {
  if (!m_pDialog) return;
  m_pDialog->hide();
  delete m_pDialog.data();
}
