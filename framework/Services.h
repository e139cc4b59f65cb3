#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class IDialogHost;

// The answers to the question asked before unsaved changes would be lost.
enum class SaveChangesAnswer { kSave, kDiscard, kCancel };

// A message box with a text, a caption and one OK button, owned by no window.
class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  virtual void Show(const std::string& text, const std::string& caption) = 0;
  // Asks whether to save the changes of the document titled `title` before they are lost:
  // "Guardar", "No guardar" or "Cancelar". Where no one can answer, nothing is lost: cancel.
  virtual SaveChangesAnswer AskSaveChanges(const std::string& title) {
    (void)title;
    return SaveChangesAnswer::kCancel;
  }
  // A question with "Sí" and "No"; true for "Sí". Where no one can answer, the answer is no.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) {
    (void)text;
    (void)caption;
    return false;
  }
};

struct FileFilter {
  std::string description;  // "Ficheros txt (*.txt)"
  std::string pattern;      // "*.txt"
};

struct FileDialogRequest {
  bool open = true;              // open mode, or save mode
  std::string defaultExtension;  // added when the user types a name without one ("txt")
  std::vector<FileFilter> filters;
  bool promptOverwrite = false;  // save mode: ask before replacing an existing file
};

// Returns the full path chosen, or nothing when the dialog was cancelled.
class IFileDialog {
 public:
  virtual ~IFileDialog() = default;
  virtual std::optional<std::string> Run(const FileDialogRequest& request) = 0;
};

class IClock {
 public:
  virtual ~IClock() = default;
  // A 32-bit millisecond count whose differences give elapsed time.
  virtual std::uint32_t Milliseconds() = 0;
  // Calendar time in whole seconds.
  virtual std::int64_t CalendarSeconds() = 0;
};

namespace fw {

// The services in force. Until a front end installs its own, message boxes go to standard
// error, dialogs and file dialogs are cancelled, and the clock is the system's.
IMessageBox& MessageBox();
IFileDialog& FileDialog();
IDialogHost& DialogHost();
IClock& Clock();

// Installs a service; null puts the default back. The caller keeps ownership.
void SetMessageBox(IMessageBox* box);
void SetFileDialog(IFileDialog* dialog);
void SetDialogHost(IDialogHost* host);
void SetClock(IClock* clock);
// Every service back to its default and no fixed seed: what a front end does when its run ends.
void RestoreDefaultServices();
// A clock that stands still at 0, for runs whose output must not depend on the time.
IClock& FrozenClock();

void AfxMessageBox(const std::string& text, const std::string& caption);
// The message of a command that ran out of memory.
void ReportOutOfMemory();
inline constexpr const char* kMsgOutOfMemory = "Memoria insuficiente para completar la operación.";
inline constexpr const char* kCaptionError = "error";
// Caption of the framework's own messages (field validation).
inline constexpr const char* kAppTitle = "quelvo";
// The version of both programs, as `--version` shows it.
inline constexpr const char* kAppVersion = "1.0.0.1";

std::uint32_t timeGetTime();

// Random draws: uniform integers 0 to 32767, reproducible on every machine.
// The state is 32 bits; each draw does state = state * 214013 + 2531011 and returns
// (state >> 16) & 0x7FFF. One generator for the process: while a command computes on a worker
// (see WorkRunner.h) the worker owns it, and the user-interface thread draws nothing.
constexpr int kRandMax = 32767;
void SeedRandom(std::uint32_t seed);
int Random();
// Seeds with the calendar time in whole seconds, or with the fixed seed when one is set.
void SeedRandomFromClock();
void SetFixedSeed(std::optional<std::uint32_t> seed);

}  // namespace fw
