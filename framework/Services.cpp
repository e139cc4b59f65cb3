#include "framework/Services.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "framework/Dialog.h"
#include "framework/Memory.h"

namespace fw {
namespace {

class StderrMessageBox : public IMessageBox {
 public:
  // One line: a text of several lines (a message and the file it is about) is joined by ": ".
  void Show(const std::string& text, const std::string& caption) override {
    std::string line = text;
    for (std::size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at))
      line.replace(at, 1, ": ");
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), line.c_str());
  }
};

class CancelFileDialog : public IFileDialog {
 public:
  std::optional<std::string> Run(const FileDialogRequest&) override { return std::nullopt; }
};

class CancelDialogHost : public IDialogHost {
 public:
  int RunModal(CDialog&) override { return IDCANCEL; }
};

class SystemClock : public IClock {
 public:
  std::uint32_t Milliseconds() override {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
  }
  std::int64_t CalendarSeconds() override {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
};

class StoppedClock : public IClock {
 public:
  std::uint32_t Milliseconds() override { return 0; }
  std::int64_t CalendarSeconds() override { return 0; }
};

StderrMessageBox g_defaultMessageBox;
CancelFileDialog g_defaultFileDialog;
CancelDialogHost g_defaultDialogHost;
SystemClock g_defaultClock;

IMessageBox* g_messageBox = nullptr;
IFileDialog* g_fileDialog = nullptr;
IDialogHost* g_dialogHost = nullptr;
IClock* g_clock = nullptr;

std::uint32_t g_randomState = 1;
std::optional<std::uint32_t> g_fixedSeed;

}  // namespace

IMessageBox& MessageBox() {
  return g_messageBox ? *g_messageBox : g_defaultMessageBox;
}
IFileDialog& FileDialog() {
  return g_fileDialog ? *g_fileDialog : g_defaultFileDialog;
}
IDialogHost& DialogHost() {
  return g_dialogHost ? *g_dialogHost : g_defaultDialogHost;
}
IClock& Clock() {
  return g_clock ? *g_clock : g_defaultClock;
}

void SetMessageBox(IMessageBox* box) {
  g_messageBox = box;
}
void SetFileDialog(IFileDialog* dialog) {
  g_fileDialog = dialog;
}
void SetDialogHost(IDialogHost* host) {
  g_dialogHost = host;
}
void SetClock(IClock* clock) {
  g_clock = clock;
}

void RestoreDefaultServices() {
  SetMessageBox(nullptr);
  SetFileDialog(nullptr);
  SetDialogHost(nullptr);
  SetClock(nullptr);
  SetFixedSeed(std::nullopt);
}

IClock& FrozenClock() {
  static StoppedClock clock;
  return clock;
}

void AfxMessageBox(const std::string& text, const std::string& caption) {
  MessageBox().Show(text, caption);
}

void ReportOutOfMemory() {
  AfxMessageBox(TakeOutOfMemoryMessage(kMsgOutOfMemory), kCaptionError);
}

std::uint32_t timeGetTime() {
  return Clock().Milliseconds();
}

void SeedRandom(std::uint32_t seed) {
  g_randomState = seed;
}

int Random() {
  g_randomState = g_randomState * 214013u + 2531011u;
  return static_cast<int>((g_randomState >> 16) & 0x7FFFu);
}

void SeedRandomFromClock() {
  SeedRandom(g_fixedSeed ? *g_fixedSeed : static_cast<std::uint32_t>(Clock().CalendarSeconds()));
}

void SetFixedSeed(std::optional<std::uint32_t> seed) {
  g_fixedSeed = seed;
}

}  // namespace fw
