#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What one call into the core finds in the framework's services while it runs.
struct CoreCallSettings {
  std::optional<std::uint32_t> seed;  // the generating commands' seed; none: the calendar time
  bool frozenClock = false;           // the millisecond clock stands still: times are 0
  // The texts typed into each dialog the call opens, in order; controls left out keep the text
  // the dialog offered. With no answer left a dialog is cancelled.
  std::vector<std::map<int, std::string>> dialogAnswers;
  std::optional<std::string> fileName;  // what the file dialog answers; none: cancelled
};

// A message box the core showed.
struct CoreMessage {
  std::string text;
  std::string caption;
};

// What the work of a call can ask while it runs, to decide whether to keep its result.
class CCoreCall {
 public:
  CCoreCall(const std::atomic<bool>& cancel, const std::vector<CoreMessage>& messages)
      : m_cancel(cancel), m_messages(messages) {}
  // Whether the caller asked to stop (Ctrl+C).
  bool CancelRequested() const { return m_cancel.load(); }
  // Whether the core has shown a message so far.
  bool MessageShown() const { return !m_messages.empty(); }

 private:
  const std::atomic<bool>& m_cancel;
  const std::vector<CoreMessage>& m_messages;
};

// Runs `work` on the core's thread (CoreWorker.h) with the services set as `settings` say, while
// the calling thread waits without the GIL and watches for Ctrl+C. The core's services are the
// process's, so calls run one at a time. Ctrl+C sets the cancel that the core's checkpoints read;
// the work ends through its own cancel path, and the KeyboardInterrupt is raised once it has ended.
// A failed allocation the work does not handle is reported as a message. Must be called with the
// GIL held; `work` runs without it and must not touch a Python object.
std::vector<CoreMessage> RunInCore(const CoreCallSettings& settings,
                                   const std::function<void(const CCoreCall&)>& work);

// Runs `read` on the calling thread without the GIL, one at a time with the calls above: for
// what only reads the core's data (or draws it) and cannot be cancelled.
void ReadInCore(const std::function<void()>& read);

// Raises the Python exception that stands for the messages, their texts joined by new lines:
// MemoryError for the memory messages, OSError for a file that does not open or write,
// RuntimeError for a failed solver, ValueError for every other refusal.
[[noreturn]] void RaiseMessages(const std::vector<CoreMessage>& messages);
// Raises `type` (a Python exception class) with `text`.
[[noreturn]] void RaisePython(PyObject* type, const std::string& text);
