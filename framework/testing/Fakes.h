#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/BackgroundWork.h"
#include "framework/DocView.h"
#include "framework/DrawingContext.h"
#include "framework/Progress.h"
#include "framework/ScriptedDialogHost.h"
#include "framework/Services.h"

// Records every message box instead of showing it.
class CRecordingMessageBox : public IMessageBox {
 public:
  struct Message {
    std::string text;
    std::string caption;
  };
  void Show(const std::string& text, const std::string& caption) override {
    m_messages.push_back({text, caption});
  }
  // Records the title asked about and gives the scripted answer; unless told otherwise the
  // changes are discarded, so a test that edits and then opens goes on to the open.
  SaveChangesAnswer AskSaveChanges(const std::string& title) override {
    m_questions.push_back(title);
    return m_saveAnswer;
  }
  // Records the question among the messages and gives the scripted answer, no unless told.
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    m_yesNoQuestions.push_back({text, caption});
    return m_yesNoAnswer;
  }
  std::vector<Message> m_messages;
  std::vector<std::string> m_questions;
  SaveChangesAnswer m_saveAnswer = SaveChangesAnswer::kDiscard;
  std::vector<Message> m_yesNoQuestions;
  bool m_yesNoAnswer = false;
};

// Answers every file dialog with a fixed path (or cancels when none is set) and keeps the requests.
class CFakeFileDialog : public IFileDialog {
 public:
  std::optional<std::string> Run(const FileDialogRequest& request) override {
    m_requests.push_back(request);
    return m_path;
  }
  std::optional<std::string> m_path;
  std::vector<FileDialogRequest> m_requests;
};

// A clock the test sets by hand.
class CFakeClock : public IClock {
 public:
  std::uint32_t Milliseconds() override { return m_ms; }
  std::int64_t CalendarSeconds() override { return m_seconds; }
  std::uint32_t m_ms = 0;
  std::int64_t m_seconds = 0;
};

// Records every progress report and asks to stop from report number m_nCancelAfter on (at once
// for 0, never while it is negative).
class CScriptedProgress : public IProgress {
 public:
  using Entry = CProgressFigure;
  void Report(const CProgressFigure& figure) override { m_reports.push_back(figure); }
  bool CancelRequested() override {
    return m_nCancelAfter >= 0 && static_cast<int>(m_reports.size()) >= m_nCancelAfter;
  }
  int m_nCancelAfter = -1;
  std::vector<Entry> m_reports;
};

// Holds every background work posted until the test runs it, so a test decides when each
// finishes and in which order its result arrives. Installs itself while it lives.
class CScriptedBackgroundWork : public IBackgroundWork {
 public:
  CScriptedBackgroundWork() { fw::SetBackgroundWork(this); }
  ~CScriptedBackgroundWork() override { fw::SetBackgroundWork(nullptr); }
  CScriptedBackgroundWork(const CScriptedBackgroundWork&) = delete;
  CScriptedBackgroundWork& operator=(const CScriptedBackgroundWork&) = delete;

  void Post(std::function<void()> work, std::function<void()> done) override {
    m_pending.push_back({std::move(work), std::move(done)});
    ++m_nPosted;
  }
  int Pending() const { return static_cast<int>(m_pending.size()); }
  // Runs the oldest work and its `done`, as the worker and then the event loop would.
  void RunNext() {
    Item item = std::move(m_pending.front());
    m_pending.pop_front();
    item.work();
    item.done();
  }
  void RunAll() {
    while (!m_pending.empty()) RunNext();
  }
  int m_nPosted = 0;

 private:
  struct Item {
    std::function<void()> work;
    std::function<void()> done;
  };
  std::deque<Item> m_pending;
};

// A view window of a given size that counts repaint requests.
class CFakeViewWindow : public IViewWindow {
 public:
  explicit CFakeViewWindow(CRect rect = {0, 0, 800, 600}) : m_rect(rect) {}
  CRect ClientRect() const override { return m_rect; }
  void Invalidate() override { ++m_nInvalidations; }
  CRect m_rect;
  int m_nInvalidations = 0;
};

// Records every drawing call with the pen colour in force.
class CRecordingDC : public CDC {
 public:
  enum class Op { kPolygon, kLine, kText };
  struct Call {
    Op op;
    std::optional<COLORREF> pen;  // colour of the selected pen, none when no pen is selected
    std::vector<CPoint> points;   // polygon corners, or the line's start and end
    UINT align = 0;               // text alignment
    std::string text;
  };

  const CPen* SelectPen(const CPen* pen) override {
    const CPen* old = m_pen;
    m_pen = pen;
    ++m_nPenSelections;
    return old;
  }
  void Polygon(const CPoint* points, int count) override {
    m_calls.push_back(
        {Op::kPolygon, PenColor(), std::vector<CPoint>(points, points + count), 0, {}});
  }
  void MoveTo(int x, int y) override { m_pos = {x, y}; }
  void LineTo(int x, int y) override {
    m_calls.push_back({Op::kLine, PenColor(), {m_pos, {x, y}}, 0, {}});
    m_pos = {x, y};
  }
  UINT SetTextAlign(UINT flags) override {
    UINT old = m_align;
    m_align = flags;
    return old;
  }
  void TextOut(int x, int y, std::string_view text) override {
    m_calls.push_back({Op::kText, PenColor(), {{x, y}}, m_align, std::string(text)});
  }

  std::optional<COLORREF> PenColor() const {
    return m_pen ? std::optional<COLORREF>(m_pen->color) : std::nullopt;
  }
  std::vector<Call> Calls(Op op) const {
    std::vector<Call> out;
    for (const Call& c : m_calls)
      if (c.op == op) out.push_back(c);
    return out;
  }

  std::vector<Call> m_calls;
  const CPen* m_pen = nullptr;
  CPoint m_pos;
  UINT m_align = TA_LEFT | TA_TOP;
  int m_nPenSelections = 0;
};

// Installs fakes for every framework service while it lives, and puts the defaults back after.
class CFakeServices {
 public:
  CFakeServices() {
    fw::SetMessageBox(&messages);
    fw::SetFileDialog(&files);
    fw::SetDialogHost(&dialogs);
    fw::SetClock(&clock);
  }
  ~CFakeServices() {
    fw::SetMessageBox(nullptr);
    fw::SetFileDialog(nullptr);
    fw::SetDialogHost(nullptr);
    fw::SetClock(nullptr);
    fw::SetFixedSeed(std::nullopt);
  }
  CFakeServices(const CFakeServices&) = delete;
  CFakeServices& operator=(const CFakeServices&) = delete;

  CRecordingMessageBox messages;
  CFakeFileDialog files;
  CScriptedDialogHost dialogs;
  CFakeClock clock;
};
