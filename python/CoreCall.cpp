#include "python/CoreCall.h"

#include <pybind11/pybind11.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>

#include "framework/Progress.h"
#include "framework/ScriptedDialogHost.h"
#include "framework/Services.h"
#include "model/PointTable.h"
#include "python/CoreWorker.h"
#include "steiner/exact/SteinerExact.h"

namespace py = pybind11;

namespace {

// How often the waiting thread looks for Ctrl+C.
constexpr std::chrono::milliseconds kSignalPoll{20};

class CollectingMessageBox : public IMessageBox {
 public:
  explicit CollectingMessageBox(std::vector<CoreMessage>& messages) : m_messages(messages) {}
  void Show(const std::string& text, const std::string& caption) override {
    m_messages.push_back({text, caption});
  }
  // "Keep the best tree found so far?" after a cancel: no, the call is abandoned whole.

 private:
  std::vector<CoreMessage>& m_messages;
};

class AnsweringFileDialog : public IFileDialog {
 public:
  explicit AnsweringFileDialog(std::optional<std::string> path) : m_path(std::move(path)) {}
  std::optional<std::string> Run(const FileDialogRequest&) override { return m_path; }

 private:
  std::optional<std::string> m_path;
};

// The cancel the core's checkpoints and solver watches read.
class CancelFlagProgress : public IProgress {
 public:
  explicit CancelFlagProgress(const std::atomic<bool>& cancel) : m_cancel(cancel) {}
  void Report(const CProgressFigure&) override {}
  bool CancelRequested() override { return m_cancel.load(); }

 private:
  const std::atomic<bool>& m_cancel;
};

// The services of one call, installed while it lives and put back to the defaults after.
class ServiceScope {
 public:
  ServiceScope(const CoreCallSettings& settings, std::vector<CoreMessage>& messages)
      : m_messages(messages), m_files(settings.fileName) {
    for (const auto& texts : settings.dialogAnswers) m_dialogs.Push({IDOK, texts});
    fw::SetMessageBox(&m_messages);
    fw::SetFileDialog(&m_files);
    fw::SetDialogHost(&m_dialogs);
    if (settings.frozenClock) fw::SetClock(&fw::FrozenClock());
    fw::SetFixedSeed(settings.seed);
  }
  ~ServiceScope() { fw::RestoreDefaultServices(); }
  ServiceScope(const ServiceScope&) = delete;
  ServiceScope& operator=(const ServiceScope&) = delete;

 private:
  CollectingMessageBox m_messages;
  AnsweringFileDialog m_files;
  CScriptedDialogHost m_dialogs;
};

// What the worker and the waiting thread share.
struct CallState {
  std::atomic<bool> cancel{false};
  std::vector<CoreMessage> messages;
  std::exception_ptr failure;
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
};

void RunWork(const CoreCallSettings& settings, const std::function<void(const CCoreCall&)>& work,
             CallState& state) {
  try {
    const std::lock_guard<std::mutex> core(core_worker::CoreMutex());
    const ServiceScope services(settings, state.messages);
    CancelFlagProgress progress(state.cancel);
    const fw::CProgressScope progressScope(&progress);
    try {
      work(CCoreCall(state.cancel, state.messages));
    } catch (const CComputationCancelled&) {
      // Abandoned as a whole: the work kept nothing.
    } catch (const std::bad_alloc&) {
      fw::ReportOutOfMemory();
    }
  } catch (...) {
    state.failure = std::current_exception();
  }
  const std::lock_guard<std::mutex> lock(state.mutex);
  state.done = true;
  state.ended.notify_all();
}

// How the message of a refused memory reservation begins (fw::MsgNotEnoughMemory).
constexpr const char* kMemoryMessageStart = "No hay memoria suficiente";

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

std::vector<CoreMessage> RunInCore(const CoreCallSettings& settings,
                                   const std::function<void(const CCoreCall&)>& work) {
  // The job holds the state too, so what it does after saying it has ended never outlives it.
  auto state = std::make_shared<CallState>();
  core_worker::Post([state, &settings, &work] { RunWork(settings, work, *state); });
  bool interrupted = false;
  for (;;) {
    {
      const py::gil_scoped_release release;
      std::unique_lock<std::mutex> lock(state->mutex);
      if (state->ended.wait_for(lock, kSignalPoll, [&] { return state->done; })) break;
    }
    // Python runs its signal handlers only on the main thread, and only with the GIL: a
    // KeyboardInterrupt raised here stays pending until the work has ended.
    if (!interrupted && PyErr_CheckSignals() != 0) {
      interrupted = true;
      state->cancel.store(true);
    }
  }
  if (interrupted) throw py::error_already_set();
  if (state->failure) std::rethrow_exception(state->failure);
  return std::move(state->messages);
}

void ReadInCore(const std::function<void()>& read) {
  const py::gil_scoped_release release;
  const std::lock_guard<std::mutex> core(core_worker::CoreMutex());
  read();
}

void RaiseMessages(const std::vector<CoreMessage>& messages) {
  std::string text;
  for (const CoreMessage& m : messages) {
    if (!text.empty()) text += '\n';
    text += m.text;
  }
  const std::string first = messages.empty() ? std::string() : messages.front().text;
  PyObject* type = PyExc_ValueError;
  if (first == fw::kMsgOutOfMemory || first == kMsgSmtOutOfMemory ||
      StartsWith(first, kMemoryMessageStart)) {
    type = PyExc_MemoryError;
  } else if (first == kMsgImportOpen || first == kMsgExportOpen || first == kMsgExportWrite) {
    type = PyExc_OSError;
  } else if (first == kMsgSmtSolverFailed) {
    type = PyExc_RuntimeError;
  }
  RaisePython(type, text);
}

void RaisePython(PyObject* type, const std::string& text) {
  PyErr_SetString(type, text.c_str());
  throw py::error_already_set();
}
