/*
 * Exercises the framework under the program: the routing of commands along a chain of targets,
 * updates from a document to its views, the reading and showing of field text, the dialogs built
 * on it, and the replaceable services. Most checks are tables of inputs and expected results,
 * walked by one loop. Where a message, a dialog answer, a file path or the time is involved, a
 * CFakeServices on the test's stack takes the place of the real service and records what it was
 * asked, so it has to be constructed before the call under test.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/CmdTarget.h"
#include "framework/Dialog.h"
#include "framework/DocView.h"
#include "framework/FieldText.h"
#include "framework/Services.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"

namespace {

// ---------------------------------------------------------------- command routing

// A target that handles a given set of commands and records which of them ran.
class FakeTarget : public CCmdTarget {
 public:
  // The log is held by reference and shared by the targets of a test, so that one list shows who
  // ran and in what order; it must outlive them.
  FakeTarget(std::string name, std::set<UINT> handled, std::vector<std::string>& log)
      : m_name(std::move(name)), m_handled(std::move(handled)), m_log(log) {}

  std::optional<int> m_check;    // what its update handlers set, if anything
  std::optional<bool> m_enable;  // an update handler that enables or disables
  bool m_throw = false;          // its handlers run out of memory

 protected:
  bool DispatchCommand(UINT id) override {
    // Returning false passes the command on to the next target in the chain, and true ends the
    // search.
    if (!m_handled.count(id)) return false;
    // Thrown before the log entry, so a handler that fails leaves no trace of having run.
    if (m_throw) throw std::bad_alloc();
    m_log.push_back(m_name + ":" + std::to_string(id));
    return true;
  }
  // Writes nothing to the log, which lets a test call Query and Execute in turn and still expect a
  // single entry. With neither m_check nor m_enable set it only claims the command, and that is
  // enough to leave it enabled.
  bool DispatchUpdate(UINT id, CCmdUI& ui) override {
    if (!m_handled.count(id)) return false;
    if (m_check) ui.SetCheck(*m_check);
    if (m_enable) ui.Enable(*m_enable);
    return true;
  }

 private:
  std::string m_name;
  std::set<UINT> m_handled;
  std::vector<std::string>& m_log;
};

struct RouteCase {
  UINT id;
  const char* ranBy;  // "" when the command is disabled
};

// The handled sets overlap on purpose: command 4 is known to all four targets and must run in the
// view alone, 5 is unknown to the view and falls to the document, and 7 gets as far as the
// application. Nobody handles 8, so Query shows it disabled and Execute returns false.
TEST(CommandRouting, ViewThenDocumentThenFrameThenApplication) {
  std::vector<std::string> log;
  FakeTarget view("view", {1, 2, 3, 4}, log);
  FakeTarget doc("doc", {2, 3, 4, 5}, log);
  FakeTarget frame("frame", {3, 4, 5, 6}, log);
  FakeTarget app("app", {4, 5, 6, 7}, log);
  CCommandRouter router;
  router.SetChain({&view, &doc, &frame, &app});
  const std::vector<RouteCase> cases = {
      {1, "view"}, {2, "view"}, {4, "view"}, {5, "doc"}, {6, "frame"}, {7, "app"}, {8, ""},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.id);
    log.clear();
    const bool handled = *c.ranBy != '\0';
    EXPECT_EQ(router.Query(c.id).m_bEnabled, handled);
    EXPECT_EQ(router.Execute(c.id), handled);
    if (handled) {
      EXPECT_EQ(log, (std::vector<std::string>{std::string(c.ranBy) + ":" + std::to_string(c.id)}));
    } else {
      EXPECT_TRUE(log.empty());
    }
  }
}

TEST(CommandRouting, UpdateHandlersSetTheCheckAndMayDisable) {
  std::vector<std::string> log;
  FakeTarget view("view", {10}, log);
  FakeTarget doc("doc", {11}, log);
  view.m_check = 1;
  doc.m_enable = false;
  CCommandRouter router;
  router.SetChain({&view, &doc});
  const CCmdUI checked = router.Query(10);
  EXPECT_TRUE(checked.m_bEnabled);
  EXPECT_EQ(checked.m_nCheck, 1);
  EXPECT_FALSE(router.Query(11).m_bEnabled);
  // The document does handle 11, but its update handler disabled it, and Execute must respect
  // that. The log check below, with view:10 as its single entry, proves that the document's
  // handler did not run.
  EXPECT_FALSE(router.Execute(11));
  EXPECT_TRUE(router.Execute(10));
  EXPECT_EQ(log, (std::vector<std::string>{"view:10"}));
  view.m_check = 0;
  EXPECT_EQ(router.Query(10).m_nCheck, 0);
}

TEST(CommandRouting, OutOfMemoryInAHandlerIsReportedAndTheProgramGoesOn) {
  CFakeServices services;
  std::vector<std::string> log;
  FakeTarget doc("doc", {20}, log);
  doc.m_throw = true;
  CCommandRouter router;
  router.SetChain({&doc});
  // Still true although the handler threw: the command found its target, and the failure is told
  // to the user through the message box and not through the return value. The exception must not
  // leave Execute.
  EXPECT_TRUE(router.Execute(20));
  ASSERT_EQ(services.messages.m_messages.size(), 1u);
  EXPECT_EQ(services.messages.m_messages[0].text, fw::kMsgOutOfMemory);
  EXPECT_EQ(services.messages.m_messages[0].caption, "error");
}

// A command map: the command handler and an optional update handler, walked by the helpers.
class MappedTarget : public CCmdTarget {
 public:
  void OnToggle() { m_on = !m_on; }
  void OnUpdateToggle(CCmdUI* ui) { ui->SetCheck(m_on ? 1 : 0); }
  void OnPlain() { ++m_plain; }
  bool m_on = false;
  int m_plain = 0;

 protected:
  // Each entry holds the id, the command handler and the update handler. A null update handler
  // means the command has no state to show, and it counts as enabled as long as it stands in the
  // map; 101 is that case. An id that is in no entry, such as 102, is unhandled.
  static constexpr std::array<CommandEntry<MappedTarget>, 2> kMap{{
      {100, &MappedTarget::OnToggle, &MappedTarget::OnUpdateToggle},
      {101, &MappedTarget::OnPlain, nullptr},
  }};
  bool DispatchCommand(UINT id) override { return RunCommandMap<MappedTarget>(*this, kMap, id); }
  bool DispatchUpdate(UINT id, CCmdUI& ui) override {
    return RunUpdateMap<MappedTarget>(*this, kMap, id, ui);
  }
};

TEST(CommandRouting, CommandMapsDriveHandlersAndCheckMarks) {
  MappedTarget target;
  CCommandRouter router;
  router.SetChain({&target});
  EXPECT_EQ(router.Query(100).m_nCheck, 0);
  EXPECT_TRUE(router.Execute(100));
  // The mark is worked out anew by the update handler at each Query, so it follows m_on from 0 to
  // 1 without anyone storing it.
  EXPECT_EQ(router.Query(100).m_nCheck, 1);
  EXPECT_TRUE(router.Query(101).m_bEnabled);
  EXPECT_TRUE(router.Execute(101));
  EXPECT_EQ(target.m_plain, 1);
  EXPECT_FALSE(router.Query(102).m_bEnabled);
  EXPECT_FALSE(router.Execute(102));
}

// ---------------------------------------------------------------- documents and views

class CountingView : public CView {
 public:
  void OnDraw(CDC*) override {}
  // Records what arrived and then lets the base class act, so that counting does not replace the
  // normal handling of an update.
  void OnUpdate(CView* sender, long hint, void* object) override {
    ++m_updates;
    m_lastSender = sender;
    m_lastHint = hint;
    m_lastObject = object;
    CView::OnUpdate(sender, hint, object);
  }
  int m_updates = 0;
  CView* m_lastSender = nullptr;
  // This and the next field start at values that an update without hint or object does not bring,
  // so reading 0 and null afterwards proves that they were passed on.
  long m_lastHint = -1;
  void* m_lastObject = this;
};

TEST(DocView, UpdateAllViewsReachesEveryRegisteredView) {
  // Declared ahead of the views so that it is destroyed after them: a view still attached takes
  // itself off its document's list when it dies.
  CDocument doc;
  CountingView views[3];
  CFakeViewWindow windows[3];
  for (int v = 0; v < 3; ++v) {
    views[v].AttachWindow(&windows[v]);
    views[v].AttachDocument(&doc);
  }
  // Attaching again to the same document must change nothing; a second registration would give
  // this view two updates from the one call below.
  views[1].AttachDocument(&doc);  // registered once only
  doc.UpdateAllViews(nullptr);
  for (int v = 0; v < 3; ++v) {
    EXPECT_EQ(views[v].m_updates, 1);
    EXPECT_EQ(views[v].m_lastSender, nullptr);
    EXPECT_EQ(views[v].m_lastHint, 0);
    EXPECT_EQ(views[v].m_lastObject, nullptr);
    EXPECT_EQ(windows[v].m_nInvalidations, 1);  // the whole area is repainted
  }
  // A sender is not told of its own change; a view that left is not told at all.
  doc.UpdateAllViews(&views[0]);
  views[2].AttachDocument(nullptr);
  doc.UpdateAllViews(nullptr);
  // Three calls were made. View 0 missed the second as its sender, view 2 missed the third because
  // it had left, and view 1 got all three. UpdateCount counts the calls, not the views reached.
  EXPECT_EQ(views[0].m_updates, 2);
  EXPECT_EQ(views[1].m_updates, 3);
  EXPECT_EQ(views[2].m_updates, 2);
  EXPECT_EQ(doc.UpdateCount(), 3);
}

TEST(DocView, ViewLeavesItsDocumentWhenDestroyed) {
  CDocument doc;
  {
    CountingView view;
    view.AttachDocument(&doc);
    EXPECT_EQ(doc.Views().size(), 1u);
  }
  EXPECT_TRUE(doc.Views().empty());
  // With the list empty this must do nothing; had the dead view stayed registered, the call would
  // go through a dangling pointer.
  doc.UpdateAllViews(nullptr);
}

// ---------------------------------------------------------------- field text

struct IntegerCase {
  const char* text;
  std::optional<int> value;
};

// Blanks and tabs around the number are dropped, but a newline is not. What remains must be an
// optional sign and digits to the very end, so 5.0 and 1e3 are refused even though their values
// are whole. Leading zeros do not count towards overflow, and both ends of the int range are still
// accepted, while one step beyond is refused.
TEST(FieldText, IntegerTable) {
  const std::vector<IntegerCase> cases = {
      {"42", 42},
      {" 42 ", 42},
      {"\t-7\t", -7},
      {"+5", 5},
      {"-0", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int>::min()},
      {"00000000000000000000001", 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"1e3", std::nullopt},
      {"5.", std::nullopt},
      {"5.0", std::nullopt},
      {".5", std::nullopt},
      {"- 5", std::nullopt},
      {"+-5", std::nullopt},
      {"1 2", std::nullopt},
      {"0x10", std::nullopt},
      {"12a", std::nullopt},
      {"1,000", std::nullopt},
      {"\n5", std::nullopt},
  };
  for (const IntegerCase& c : cases) {
    EXPECT_EQ(fw::ParseIntegerField(c.text), c.value) << '"' << c.text << '"';
  }
}

struct NumberCase {
  std::string text;
  std::optional<float> value;
};

// Values too small for a float become 0, values too large are refused. The range is judged on the
// final value and not on the mantissa: 1 with 60 zeros and e-30 is 1e30 and fits, whereas 1 with
// 50 zeros and e-5 is 1e45 and does not. The words inf and nan and hexadecimal forms are refused,
// though strtof would read them.
TEST(FieldText, NumberTable) {
  const float kMax = std::numeric_limits<float>::max();
  const std::vector<NumberCase> cases = {
      {"1", 1.0f},
      {" 2.5 ", 2.5f},
      {"\t-3\t", -3.0f},
      {"+0.25", 0.25f},
      {"5.", 5.0f},
      {".5", 0.5f},
      {"-.5", -0.5f},
      {"0.8", 0.8f},
      {"1e3", 1000.0f},
      {"1E-2", 0.01f},
      {"2.5e+1", 25.0f},
      {"007.50", 7.5f},
      {"3.4028235e38", kMax},
      {"-3.4028235e38", -kMax},
      {"1e-40", 1e-40f},
      {"1e-50", 0.0f},
      {"1e-99999999999999999999", 0.0f},
      {"0e999999999", 0.0f},
      {"1" + std::string(60, '0') + "e-30", 1e30f},
      {"0." + std::string(60, '0') + "1e61", 1.0f},
      // Rounded once: the nearest double is the midpoint between 1 and the next float.
      {"1.0000000596046447755", std::bit_cast<float>(0x3F800001u)},
      {"3.5e38", std::nullopt},
      {"1e39", std::nullopt},
      {"-1e39", std::nullopt},
      {"1" + std::string(50, '0') + "e-5", std::nullopt},
      {"1e99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1,5", std::nullopt},
      {"- 1", std::nullopt},
      {"1 e5", std::nullopt},
      {"inf", std::nullopt},
      {"-inf", std::nullopt},
      {"infinity", std::nullopt},
      {"nan", std::nullopt},
      {"0x1p3", std::nullopt},
      {"1f", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(fw::ParseNumberField(c.text), c.value) << '"' << c.text << '"';
  }
  // The table cannot see the sign of a zero, since -0.0 == 0.0 holds, so the sign bit is looked at
  // directly.
  EXPECT_TRUE(std::signbit(*fw::ParseNumberField("-1e-50")));
  EXPECT_TRUE(std::signbit(*fw::ParseNumberField("-0")));
}

// The form is that of printf's %g: trailing zeros are dropped, 123456.7 is rounded to 123457, and
// the exponent form begins at 1e6 and again below 0.0001.
TEST(FieldText, NumbersShowSixSignificantDigits) {
  const std::vector<std::pair<float, const char*>> cases = {
      {1.0f, "1"},           {0.8f, "0.8"},          {2.5f, "2.5"},
      {0.1f, "0.1"},         {1.0f / 3, "0.333333"}, {123456.7f, "123457"},
      {100000.0f, "100000"}, {1e6f, "1e+06"},        {0.0001f, "0.0001"},
      {1e-5f, "1e-05"},      {-0.0f, "-0"},          {0.0f, "0"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(fw::FormatNumberField(value), text) << text;
  EXPECT_EQ(fw::FormatIntegerField(-12), "-12");
}

// What a field shows reads back as the value it came from, to six digits.
TEST(FieldText, ShownNumbersReadBack) {
  // These values need no more than six digits, so they return exactly. One third would not: it is
  // shown as 0.333333, which reads back as a different float.
  for (float v : {1.0f, 0.8f, 2.5f, 1e6f, 1e-5f, 32767.0f}) {
    EXPECT_EQ(fw::ParseNumberField(fw::FormatNumberField(v)), v);
  }
}

// ---------------------------------------------------------------- dialogs

struct DialogCase {
  const char* name;
  // Keyed by control id, holding what the user would have typed.
  std::map<int, std::string> texts;
  int failedControl;    // 0 when accepted
  std::string message;  // the refusal
};

// Controls 1000, 1001 and 1002 hold count, width and height and are checked in that order, the
// first failure ending the exchange: "count above" also has a bad width but reports 1000. The form
// of the count is judged before its range, so 10.5 gets the plain integer message. Width and
// height have no bounds, hence -1 is accepted, but 1e40 does not fit a float and is refused as no
// number.
std::vector<DialogCase> GenerateCases() {
  return {
      {"accepted", {{1000, "10000"}, {1001, "2.5"}, {1002, "-1"}}, 0, ""},
      {"count 1", {{1000, "1"}, {1001, "0"}, {1002, "0"}}, 0, ""},
      {"count 0",
       {{1000, "0"}, {1001, "1"}, {1002, "1"}},
       1000,
       "Introduzca un número entero entre 1 y 10000."},
      {"count above",
       {{1000, "10001"}, {1001, "x"}, {1002, "1"}},
       1000,
       "Introduzca un número entero entre 1 y 10000."},
      {"count letters",
       {{1000, "abc"}, {1001, "1"}, {1002, "1"}},
       1000,
       "Introduzca un número entero."},
      {"count with point",
       {{1000, "10.5"}, {1001, "1"}, {1002, "1"}},
       1000,
       "Introduzca un número entero."},
      {"width", {{1000, "10"}, {1001, "x"}, {1002, "y"}}, 1001, "Introduzca un número."},
      {"height", {{1000, "10"}, {1001, "1"}, {1002, "1e40"}}, 1002, "Introduzca un número."},
  };
}

TEST(Dialogs, GeneratePointsExchange) {
  for (const DialogCase& c : GenerateCases()) {
    SCOPED_TRACE(c.name);
    CGeneratePointsDlg dlg;
    dlg.m_nPointCount = 3;
    dlg.m_fFieldWidth = 1.0f;
    dlg.m_fFieldHeight = 1.0f;
    // Replaces the whole set of texts, so each row starts from its own and not from what the
    // members would show.
    dlg.ControlTexts() = c.texts;
    EXPECT_EQ(dlg.UpdateData(true), c.failedControl == 0);
    EXPECT_EQ(dlg.FailedControl(), c.failedControl);
    EXPECT_EQ(dlg.FailureText(), c.message);
  }
  CGeneratePointsDlg dlg;
  dlg.ControlTexts() = {{1000, " 10000 "}, {1001, "2.5"}, {1002, "-1"}};
  ASSERT_TRUE(dlg.UpdateData(true));
  // After an accepted exchange the members hold the parsed values; the blanks around 10000 did not
  // matter.
  EXPECT_EQ(dlg.m_nPointCount, 10000);
  EXPECT_EQ(dlg.m_fFieldWidth, 2.5f);
  EXPECT_EQ(dlg.m_fFieldHeight, -1.0f);
}

// Iterations must lie in 1 to 1000 and candidates in 0 to 10000, so 0 is refused for the one and
// accepted for the other.
TEST(Dialogs, RandomSteinerAndSteinerA1Exchange) {
  const std::vector<DialogCase> random = {
      {"accepted", {{1003, "1000"}, {1004, "0"}}, 0, ""},
      {"iterations 0",
       {{1003, "0"}, {1004, "5"}},
       1003,
       "Introduzca un número entero entre 1 y 1000."},
      {"candidates above",
       {{1003, "5"}, {1004, "10001"}},
       1004,
       "Introduzca un número entero entre 0 y 10000."},
      {"candidates negative",
       {{1003, "5"}, {1004, "-1"}},
       1004,
       "Introduzca un número entero entre 0 y 10000."},
      {"letters", {{1003, "x"}, {1004, "5"}}, 1003, "Introduzca un número entero."},
  };
  for (const DialogCase& c : random) {
    SCOPED_TRACE(c.name);
    CRandomSteinerDlg dlg;
    dlg.ControlTexts() = c.texts;
    EXPECT_EQ(dlg.UpdateData(true), c.failedControl == 0);
    EXPECT_EQ(dlg.FailedControl(), c.failedControl);
    EXPECT_EQ(dlg.FailureText(), c.message);
  }
  // This dialog checks the form of its fields and no range: -5 iterations and a factor of 7 go
  // through. Code that uses them cannot count on bounds set here.
  const std::vector<DialogCase> a1 = {
      {"no range check", {{1003, "-5"}, {1006, "7"}}, 0, ""},
      {"limit with point", {{1003, "1.5"}, {1006, "0.8"}}, 1003, "Introduzca un número entero."},
      {"factor letters", {{1003, "3"}, {1006, "k"}}, 1006, "Introduzca un número."},
  };
  for (const DialogCase& c : a1) {
    SCOPED_TRACE(c.name);
    CSteinerA1Dlg dlg;
    dlg.ControlTexts() = c.texts;
    EXPECT_EQ(dlg.UpdateData(true), c.failedControl == 0);
    EXPECT_EQ(dlg.FailedControl(), c.failedControl);
    EXPECT_EQ(dlg.FailureText(), c.message);
  }
}

TEST(Dialogs, ModalRunShowsMembersRefusesAndReadsBackOnlyOnOk) {
  CFakeServices services;
  CGeneratePointsDlg dlg;
  dlg.m_nPointCount = 0;
  dlg.m_fFieldWidth = 1.0f;
  dlg.m_fFieldHeight = 1.0f;
  services.dialogs.Push({IDOK, {}});  // OK on what it offers: the count 0 is refused
  // Serves the same DoModal call, because a refusal keeps the dialog open. Height is not mentioned
  // and keeps the offered 1. A single entry in m_offered confirms that the members were shown once
  // and not again after the refusal.
  services.dialogs.Push({IDOK, {{1000, "25"}, {1001, "0.8"}}});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(services.dialogs.m_offered.size(), 1u);
  EXPECT_EQ(services.dialogs.m_offered[0],
            (std::map<int, std::string>{{1000, "0"}, {1001, "1"}, {1002, "1"}}));
  ASSERT_EQ(services.messages.m_messages.size(), 1u);
  EXPECT_EQ(services.messages.m_messages[0].text, "Introduzca un número entero entre 1 y 10000.");
  EXPECT_EQ(services.messages.m_messages[0].caption, "quelvo");
  EXPECT_EQ(dlg.m_nPointCount, 25);
  EXPECT_EQ(dlg.m_fFieldWidth, 0.8f);
  EXPECT_EQ(dlg.m_fFieldHeight, 1.0f);

  CSteinerA1Dlg a1;
  a1.m_nMaxIterations = 1;
  a1.m_fApproxFactor = 0.8f;
  // The typed 9 must be lost: a cancelled dialog does not read its controls back, so
  // m_nMaxIterations is still 1 below.
  services.dialogs.Push({IDCANCEL, {{1003, "9"}}});
  EXPECT_EQ(a1.DoModal(), IDCANCEL);
  EXPECT_EQ(services.dialogs.m_offered[1],
            (std::map<int, std::string>{{1003, "1"}, {1006, "0.8"}}));
  EXPECT_EQ(a1.m_nMaxIterations, 1);
  // With no answer left the dialog is cancelled.
  EXPECT_EQ(a1.DoModal(), IDCANCEL);
}

TEST(Dialogs, RangeMessageFillsInTheBounds) {
  EXPECT_EQ(MsgIntegerRange(1, 10000), "Introduzca un número entero entre 1 y 10000.");
  EXPECT_EQ(MsgIntegerRange(-3, 0), "Introduzca un número entero entre -3 y 0.");
}

// ---------------------------------------------------------------- services

TEST(Random, DrawsFollowTheLinearCongruence) {
  // state = state * 214013 + 2531011 (mod 2^32), draw = (state >> 16) & 0x7FFF.
  // Seed 1: 1 * 214013 + 2531011 = 2745024, 2745024 >> 16 = 41, and so on.
  const std::vector<std::pair<std::uint32_t, std::vector<int>>> cases = {
      {1, {41, 18467, 6334, 26500, 19169, 15724}},
      {0, {38, 7719, 21238}},
      {1700000000, {28462, 1027, 22663}},
      {4294967295u, {35, 29739, 3374}},
  };
  // The state wraps at 32 bits. Seed 0 leaves just the increment, 2531011 >> 16 = 38. Seed
  // 4294967295 acts as -1, giving 2531011 - 214013 = 2316998, and 2316998 >> 16 = 35.
  for (const auto& [seed, draws] : cases) {
    fw::SeedRandom(seed);
    std::vector<int> got;
    for (size_t k = 0; k < draws.size(); ++k) got.push_back(fw::Random());
    EXPECT_EQ(got, draws) << "seed " << seed;
  }
}

// The expected draws are the first ones of the table above for seeds 1700000000, 1 and 0, so each
// shows which seed was in force.
TEST(Random, SeedComesFromTheCalendarUnlessFixed) {
  CFakeServices services;
  services.clock.m_seconds = 1700000000;
  fw::SeedRandomFromClock();
  EXPECT_EQ(fw::Random(), 28462);
  fw::SetFixedSeed(1);
  // The clock still says 1700000000, but a fixed seed outranks it.
  fw::SeedRandomFromClock();
  EXPECT_EQ(fw::Random(), 41);
  // Gives the choice back to the clock; left set, the fixed seed would win over the 0 seconds
  // below.
  fw::SetFixedSeed(std::nullopt);
  services.clock.m_seconds = 0;
  fw::SeedRandomFromClock();
  EXPECT_EQ(fw::Random(), 38);
}

TEST(Services, InstalledServicesAreTheOnesInForce) {
  CFakeServices services;
  // Close to the top of the 32-bit range, to show that the milliseconds arrive without being cut
  // or turned negative.
  services.clock.m_ms = 0xFFFFFFF0u;
  EXPECT_EQ(fw::timeGetTime(), 0xFFFFFFF0u);
  fw::AfxMessageBox("Primero genera la MST hombre", "Necio");
  ASSERT_EQ(services.messages.m_messages.size(), 1u);
  EXPECT_EQ(services.messages.m_messages[0].text, "Primero genera la MST hombre");
  EXPECT_EQ(services.messages.m_messages[0].caption, "Necio");
  services.files.m_path = "/tmp/puntos.txt";
  FileDialogRequest request{false, "txt", {{"Ficheros txt (*.txt)", "*.txt"}}, true};
  EXPECT_EQ(fw::FileDialog().Run(request), "/tmp/puntos.txt");
  ASSERT_EQ(services.files.m_requests.size(), 1u);
  EXPECT_FALSE(services.files.m_requests[0].open);
  EXPECT_EQ(services.files.m_requests[0].defaultExtension, "txt");
}

// No CFakeServices is made here, so the built-in services answer. Without a user interface a
// dialog counts as cancelled and a file request returns no path, which callers must be ready for.
TEST(Services, DefaultsCancelDialogs) {
  CGeneratePointsDlg dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(fw::FileDialog().Run({}), std::nullopt);
  const std::uint32_t a = fw::timeGetTime();
  // Unsigned subtraction gives the right interval even if the counter wraps between the two calls:
  // from 0xFFFFFFF0 to 0x10 it yields 32.
  EXPECT_LE(fw::timeGetTime() - a, 1000u);
}

}  // namespace
