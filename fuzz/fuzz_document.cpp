// The document under a random sequence of commands, as the window and the command line issue
// them: after every command the document must be consistent and draw without a bad conversion,
// a refused command must leave it as it was, and the same input must give the same document.
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "framework/CommandIds.h"
#include "framework/FieldText.h"
#include "framework/Memory.h"
#include "framework/testing/Fakes.h"
#include "fuzz/FuzzCheck.h"
#include "model/Dialogs.h"
#include "model/QuelvoDoc.h"
#include "tests/support/document/DocumentChecks.h"
#include "view/QuelvoView.h"

// --- Allocation failures on demand: the next command may see its k-th array allocation fail.
// Only the program's own array allocations fail (the document's blocks): not the standard
// containers' (the fuzzer's runtime carries copies of their code built without exceptions),
// and not the geometry library's number types, whose destructors do not survive a failed
// allocation in their constructors.
namespace {
long g_failCountdown = -1;  // -1: off

bool FromGeometryLibrary(void* pc) {
  char frames[4096];
  __sanitizer_symbolize_pc(pc, "%f ", frames, sizeof frames);
  return std::strstr(frames, "CGAL::") != nullptr;
}
}  // namespace

void* operator new[](size_t size) {
  if (g_failCountdown == 0 && !FromGeometryLibrary(__builtin_return_address(0))) {
    g_failCountdown = -1;
    throw std::bad_alloc();
  }
  if (g_failCountdown > 0) --g_failCountdown;
  return operator new(size);
}
void operator delete[](void* p) noexcept {
  operator delete(p);
}
void operator delete[](void* p, size_t) noexcept {
  operator delete(p);
}

namespace {

// QUELVO_FUZZ_TRACE=1 lists the commands of an input as they run (to read a failing input).
bool Tracing() {
  static const bool on = std::getenv("QUELVO_FUZZ_TRACE") != nullptr;
  return on;
}

// Small sets keep every execution fast.
constexpr int kMaxPoints = 48;
constexpr int kMaxCandidates = 24;
constexpr int kMaxCommands = 40;

const std::string& TablePath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("quelvo-fuzz-" + std::to_string(getpid())))
          .string();
  return path;
}

// Everything a refused command must leave alone, bit for bit.
std::string Digest(const CQuelvoDoc& d) {
  std::string out;
  auto put = [&out](const void* p, size_t bytes) {
    if (p) out.append(static_cast<const char*>(p), bytes);
    out.push_back(p ? '+' : '-');
  };
  const int n = d.m_nPoints;
  const int nodes = n + d.m_nSteinerPoints;
  put(&n, sizeof n);
  put(&d.m_nSteinerPoints, sizeof d.m_nSteinerPoints);
  put(d.m_pPoints.get(), sizeof(FPOINT) * n);
  put(d.m_pSteinerPoints.get(), sizeof(FPOINT) * d.m_nSteinerPoints);
  put(d.m_pMstAdj.get(), 8u * n);
  put(d.m_pSteinerAdj.get(), 8u * nodes);
  put(d.m_pContour.get(), d.m_pContour ? 2u * (d.m_nContour + 1) : 0);
  put(&d.m_fWidth, 4);
  put(&d.m_fHeight, 4);
  put(&d.m_fMstLength, 4);
  put(&d.m_fSteinerLength, 4);
  put(d.m_nDegreeCount, sizeof d.m_nDegreeCount);
  return out;
}

float InterestingFloat(FuzzedDataProvider& in) {
  static const float kValues[] = {0.0f,  -0.0f, 0.5f,    1.0f,     2.0f,   -1.0f, 0.25f,
                                  100.f, 1e-7f, 1e-30f,  1e-45f,   1e18f,  1e30f, 3.4e38f,
                                  0.8f,  1.5f,  32767.f, -3.4e38f, 1e-38f, 0.01f, 1e6f};
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return in.PickValueInArray(kValues);
    case 1:
      return in.ConsumeFloatingPointInRange(-2.0f, 2.0f);
    case 2:
      return static_cast<float>(in.ConsumeIntegralInRange(-64, 64)) * 0.125f;
    default: {
      const float f = in.ConsumeFloatingPoint<float>();
      return std::isfinite(f) ? f : 1.0f;
    }
  }
}

std::string NumberText(FuzzedDataProvider& in) {
  if (in.ConsumeIntegralInRange(0, 15) == 0) return in.ConsumeRandomLengthString(12);
  return fw::FormatNumberField(InterestingFloat(in));
}

std::string CountText(FuzzedDataProvider& in, int lo, int hi) {
  switch (in.ConsumeIntegralInRange(0, 9)) {
    case 0:
      return in.ConsumeRandomLengthString(8);
    case 1:
      return std::to_string(in.ConsumeIntegral<int>());
    default:
      return std::to_string(in.ConsumeIntegralInRange(lo, hi));
  }
}

// A point table: mostly well formed in the forms the reader tolerates, sometimes raw bytes.
std::string TableText(FuzzedDataProvider& in) {
  if (in.ConsumeIntegralInRange(0, 3) == 0) return in.ConsumeRandomLengthString(600);
  const bool crlf = in.ConsumeBool();
  const char* eol = crlf ? "\r\n" : "\n";
  const int count = in.ConsumeIntegralInRange(0, kMaxPoints);
  std::string t = "NUMERO DE PUNTOS";
  t += eol;
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "0x%x", count);
      t += buf;
      break;
    }
    case 1: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "0%o", count);
      t += buf;
      break;
    }
    case 2:
      t += std::to_string(count + in.ConsumeIntegralInRange(-2, 2));  // a count that lies
      break;
    default:
      t += std::to_string(count);
  }
  t += eol;
  t += "PUNTOS";
  t += eol;
  for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
    char buf[160];
    const double x = InterestingFloat(in);
    const double y = InterestingFloat(in);
    switch (in.ConsumeIntegralInRange(0, 4)) {
      case 0:
        std::snprintf(buf, sizeof buf, "%g\t%g extra words", x, y);
        break;
      case 1:
        std::snprintf(buf, sizeof buf, "%e%s%e", x, eol, y);
        break;
      case 2:
        std::snprintf(buf, sizeof buf, "%s  %.9g   %.9g", eol, x, y);
        break;
      default:
        std::snprintf(buf, sizeof buf, "%f   %f", x, y);
    }
    t += buf;
    t += eol;
  }
  if (in.ConsumeIntegralInRange(0, 7) == 0) t += in.ConsumeRandomLengthString(16);
  return t;
}

bool ShownWith(const CRecordingMessageBox& box, size_t from, const char* caption) {
  for (size_t i = from; i < box.m_messages.size(); ++i) {
    if (box.m_messages[i].caption == caption) return true;
  }
  return false;
}

bool ShownOutOfMemory(const CRecordingMessageBox& box, size_t from) {
  for (size_t i = from; i < box.m_messages.size(); ++i) {
    // A failed allocation, or a solve refused because its tables would not fit.
    const std::string& text = box.m_messages[i].text;
    if (text == fw::kMsgOutOfMemory || text.starts_with("No hay memoria suficiente")) return true;
  }
  return false;
}

class Driver {
 public:
  explicit Driver(FuzzedDataProvider& in) : m_in(in), m_window({0, 0, 64, 48}) {
    fw::SetFixedSeed(in.ConsumeIntegral<std::uint32_t>());
    m_view.AttachWindow(&m_window);
    m_view.AttachDocument(&m_doc);
    m_router.SetChain({&m_view, &m_doc});
  }

  std::string Run() {
    for (int step = 0; step < kMaxCommands && m_in.remaining_bytes() > 0; ++step) Step();
    return Digest(m_doc);
  }

 private:
  void Step() {
    const size_t messagesBefore = m_services.messages.m_messages.size();
    const std::string before = Digest(m_doc);
    const std::int16_t* network = m_doc.m_pSteinerAdj.get();
    const std::string points = PointBytes();
    const int command = m_in.ConsumeIntegralInRange(0, 15);
    // Now and then an allocation of the command fails.
    m_failAt = m_in.ConsumeIntegralInRange(0, 15) == 15 ? m_in.ConsumeIntegralInRange(0, 7) : -1;
    // Now and then the machine has little memory left, so a solve that needs its edge table
    // is refused before it allocates it.
    if (m_in.ConsumeIntegralInRange(0, 15) == 15) {
      fw::SetAvailableMemoryForTesting(m_in.ConsumeIntegralInRange<std::uint64_t>(0, 1 << 16));
    }
    bool mustNotChange = false;
    const char* name = Execute(command, mustNotChange);
    fw::SetAvailableMemoryForTesting(std::nullopt);
    if (Tracing()) {
      std::fprintf(stderr, "%-40s n=%d steiner=%d mst=%d net=%d contour=%d\n", name,
                   m_doc.m_nPoints, m_doc.m_nSteinerPoints, m_doc.m_pMstAdj != nullptr,
                   m_doc.m_pSteinerAdj != nullptr, m_doc.m_pContour != nullptr);
      if (std::getenv("QUELVO_FUZZ_TRACE")[0] == '2') DumpDocument();
    }

    const bool outOfMemory = ShownOutOfMemory(m_services.messages, messagesBefore);
    // A network built afresh is the random search's or Steiner A1's; one left in place while
    // its points moved keeps its shape but no longer its length.
    if (m_doc.m_pSteinerAdj && m_doc.m_pSteinerAdj.get() != network) {
      m_origin = command == 6 ? SteinerOrigin::kRandomSearch : SteinerOrigin::kSteinerA1;
    } else if (m_doc.m_pSteinerAdj && PointBytes() != points) {
      m_origin = SteinerOrigin::kUnknown;
    }
    for (size_t i = messagesBefore; i < m_services.messages.m_messages.size(); ++i) {
      const auto& m = m_services.messages.m_messages[i];
      FUZZ_CHECK(!m.text.empty() && (m.caption == fw::kCaptionError || m.caption == "Necio" ||
                                     m.caption == fw::kAppTitle),
                 "%s showed \"%s\" with the caption \"%s\"", name, m.text.c_str(),
                 m.caption.c_str());
    }
    FuzzRequireNone(CheckDocument(m_doc, m_origin), name);
    FuzzRequireNone(CheckDrawing(m_view, m_doc), name);
    // The window computes on a copy: every state copies whole, reading only what is in use.
    CQuelvoDoc copy;
    copy.CopyDataFrom(m_doc);
    FUZZ_CHECK(Digest(copy) == Digest(m_doc), "the copy after %s differs from the document", name);
    if (mustNotChange && !outOfMemory) {
      FUZZ_CHECK(Digest(m_doc) == before, "%s was refused but changed the document", name);
    }
  }

  // Runs one command; sets `mustNotChange` when the command is refused and must change nothing.
  const char* Execute(int command, bool& mustNotChange) {
    CScriptedDialogHost& dialogs = m_services.dialogs;
    CRecordingMessageBox& box = m_services.messages;
    const size_t shown = box.m_messages.size();
    dialogs.Clear();
    switch (command) {
      case 0: {
        const std::string count = CountText(m_in, 1, kMaxPoints);
        const std::optional<int> n = fw::ParseIntegerField(count);
        if (n && *n > kMaxPoints && *n <= 10000) return "generate (too large for the fuzzer)";
        const std::string w = NumberText(m_in);
        const std::string h = NumberText(m_in);
        const bool ok = m_in.ConsumeIntegralInRange(0, 9) != 0;
        dialogs.Push({ok ? IDOK : IDCANCEL,
                      {{IDC_POINT_COUNT, count}, {IDC_FIELD_WIDTH, w}, {IDC_FIELD_HEIGHT, h}}});
        Command(ID_GENERATE_POINTS);
        mustNotChange = !ok || !(n && *n >= 1 && *n <= 10000 && fw::ParseNumberField(w) &&
                                 fw::ParseNumberField(h));
        return "generate";
      }
      case 1:
        Command(ID_CLEAR_POINTS);
        return "clear";
      case 2: {
        if (m_doc.m_nPoints >= kMaxPoints) return "add (set full for the fuzzer)";
        const float x = InterestingFloat(m_in);
        const float y = InterestingFloat(m_in);
        Guarded([&] { m_doc.AddPoint(x, y); });
        return "add";
      }
      case 3: {
        if (m_doc.m_nPoints == 0) return "move (no point)";
        const int i = m_in.ConsumeIntegralInRange(0, m_doc.m_nPoints - 1);
        const float dx = InterestingFloat(m_in);
        const float dy = InterestingFloat(m_in);
        Guarded([&] { m_doc.MovePoint(i, dx, dy); });
        return "move";
      }
      case 4: {
        {
          std::ofstream(TablePath(), std::ios::binary) << TableText(m_in);
        }
        m_services.files.m_path =
            m_in.ConsumeIntegralInRange(0, 15) ? TablePath() : TablePath() + ".missing";
        Command(ID_IMPORT_POINTS);
        m_services.files.m_path.reset();
        mustNotChange = ShownWith(box, shown, fw::kCaptionError);
        return "import";
      }
      case 5:
        mustNotChange = m_doc.m_nPoints == 0;
        Command(ID_SOLVE_MST);
        return "mst";
      case 6: {
        const std::string r = CountText(m_in, 1, 4);
        const std::string s = CountText(m_in, 0, kMaxCandidates);
        const std::optional<int> rv = fw::ParseIntegerField(r);
        const std::optional<int> sv = fw::ParseIntegerField(s);
        const bool accepted = rv && sv && *rv >= 1 && *rv <= 1000 && *sv >= 0 && *sv <= 10000;
        if (accepted && (*rv > 8 || *sv > kMaxCandidates)) {
          return "random (too large for the fuzzer)";
        }
        dialogs.Push({IDOK, {{IDC_ITERATIONS, r}, {IDC_CANDIDATES, s}}});
        Command(ID_SOLVE_RANDOM_STEINER);
        mustNotChange = !accepted || ShownWith(box, shown, fw::kCaptionError);
        return "random";
      }
      case 7: {
        int limit = m_in.ConsumeIntegralInRange(-3, 40);
        if (m_in.ConsumeIntegralInRange(0, 15) == 0)
          limit = m_in.ConsumeIntegralInRange(-1000, 400);
        if (m_in.ConsumeIntegralInRange(0, 31) == 0) limit = INT32_MIN;
        std::string limitText = std::to_string(limit);
        if (m_in.ConsumeIntegralInRange(0, 15) == 0) limitText = m_in.ConsumeRandomLengthString(6);
        const std::optional<int> lv = fw::ParseIntegerField(limitText);
        if (lv && *lv > 400) return "a1 (limit too large for the fuzzer)";
        const std::string k = NumberText(m_in);
        dialogs.Push({IDOK, {{IDC_ITERATIONS, limitText}, {IDC_APPROX_FACTOR, k}}});
        const bool hadMst = m_doc.m_pMstAdj != nullptr;
        Command(ID_SOLVE_STEINER_A1);
        const bool accepted = lv && fw::ParseNumberField(k);
        mustNotChange = !accepted || !hadMst;
        return "a1";
      }
      case 8:
        mustNotChange = m_doc.m_nPoints == 0;
        Command(ID_SOLVE_CONTOUR);
        if (m_doc.m_pContour) CheckFreshContour();
        return "contour";
      case 9: {
        // A new client area, drawn at once as a render step would.
        m_window.m_rect = {0, 0, m_in.ConsumeIntegralInRange(0, 320),
                           m_in.ConsumeIntegralInRange(0, 240)};
        if (m_in.ConsumeIntegralInRange(0, 15) == 0) m_window.m_rect = {0, 0, 800, 600};
        return "render";
      }
      case 10: {
        static const UINT kToggles[] = {
            ID_SHOW_POINTS,  ID_SHOW_STEINER_POINTS, ID_SHOW_MST,    ID_SHOW_STEINER_NET,
            ID_SHOW_CONTOUR, ID_SHOW_NUMBERS,        ID_MOUSE_INPUT, ID_MOVE_POINTS};
        Command(m_in.PickValueInArray(kToggles));
        return "toggle";
      }
      case 11:
      case 12: {
        // Pixel positions as a window delivers them, also well outside it.
        const CPoint at{m_in.ConsumeIntegralInRange(-100000, 100000),
                        m_in.ConsumeIntegralInRange(-100000, 100000)};
        CPoint near{m_in.ConsumeIntegralInRange(-4, m_window.m_rect.right + 4),
                    m_in.ConsumeIntegralInRange(-4, m_window.m_rect.bottom + 4)};
        const CPoint p = m_in.ConsumeIntegralInRange(0, 3) ? near : at;
        const UINT flags = m_in.ConsumeBool() ? MK_LBUTTON : 0;
        if (command == 11) {
          if (m_view.m_bMouseInput && m_doc.m_nPoints >= kMaxPoints) return "press (set full)";
          Guarded([&] { m_view.OnLButtonDown(flags, p); });
          return "press";
        }
        Guarded([&] { m_view.OnMouseMove(flags, p); });
        return "mouse move";
      }
      case 13: {
        // Export, then read the table back: the same points to six decimals.
        if (m_doc.m_nPoints == 0) return "export (no points)";
        // A table an earlier input left must not stand in for one this export failed to write.
        std::filesystem::remove(TablePath());
        m_services.files.m_path = TablePath();
        const std::vector<FPOINT> points(m_doc.m_pPoints.get(),
                                         m_doc.m_pPoints.get() + m_doc.m_nPoints);
        Command(ID_EXPORT_POINTS);
        if (ShownWith(box, shown, fw::kCaptionError)) {
          m_services.files.m_path.reset();
          return "export (refused)";
        }
        const size_t exported = box.m_messages.size();
        Command(ID_IMPORT_POINTS);
        m_services.files.m_path.reset();
        if (ShownOutOfMemory(box, exported)) return "export and import";
        FUZZ_CHECK(!ShownWith(box, exported, fw::kCaptionError),
                   "the table just exported is refused: %s", box.m_messages.back().text.c_str());
        FUZZ_CHECK(m_doc.m_nPoints == static_cast<int>(points.size()),
                   "%zu points exported, %d read back", points.size(), m_doc.m_nPoints);
        for (size_t i = 0; i < points.size(); ++i) {
          const FPOINT& a = points[i];
          const FPOINT& b = m_doc.m_pPoints[i];
          auto near6 = [](float u, float v) {
            return std::fabs(static_cast<double>(u) - v) <= 5e-7 + 1e-7 * std::fabs(u);
          };
          FUZZ_CHECK(near6(a.x, b.x) && near6(a.y, b.y),
                     "point %zu (%.9g, %.9g) read back as "
                     "(%.9g, %.9g)",
                     i, static_cast<double>(a.x), static_cast<double>(a.y),
                     static_cast<double>(b.x), static_cast<double>(b.y));
        }
        return "export and import";
      }
      case 14:
        m_doc.OnNewDocument();
        return "new";
      default: {
        // A drag: press on a point, then several moves with the button held.
        if (!m_view.m_bMovePoints) Command(ID_MOVE_POINTS);
        CPoint p{m_in.ConsumeIntegralInRange(0, m_window.m_rect.right),
                 m_in.ConsumeIntegralInRange(0, m_window.m_rect.bottom)};
        Guarded([&] { m_view.OnLButtonDown(MK_LBUTTON, p); });
        const int moves = m_in.ConsumeIntegralInRange(1, 6);
        for (int k = 0; k < moves; ++k) {
          p.x += m_in.ConsumeIntegralInRange(-40, 40);
          p.y += m_in.ConsumeIntegralInRange(-40, 40);
          Guarded([&] { m_view.OnMouseMove(MK_LBUTTON, p); });
        }
        // Steiner A1 that cannot follow the drag says so once, not at every movement.
        int refusals = 0;
        for (size_t i = shown; i < box.m_messages.size(); ++i) {
          refusals += box.m_messages[i].caption == "Necio";
        }
        FUZZ_CHECK(refusals <= 1, "one drag showed the refusal %d times", refusals);
        return "drag";
      }
    }
  }

  // A command as the menu issues it; the failure planned for this step, if any, is armed.
  void Command(UINT id) {
    Arm();
    m_router.Execute(id);
    g_failCountdown = -1;
  }

  // Mouse messages and direct edits: a failed allocation is reported as the window's event
  // dispatch reports it.
  template <class F>
  void Guarded(F edit) {
    Arm();
    try {
      edit();
    } catch (const std::bad_alloc&) {
      g_failCountdown = -1;
      fw::ReportOutOfMemory();
    }
    g_failCountdown = -1;
  }

  void Arm() {
    g_failCountdown = m_failAt;
    m_failAt = -1;
  }

  std::string PointBytes() const {
    const char* p = reinterpret_cast<const char*>(m_doc.m_pPoints.get());
    return p ? std::string(p, sizeof(FPOINT) * m_doc.m_nPoints) : std::string();
  }

  void DumpDocument() const {
    std::fprintf(stderr, "  field %.9g x %.9g\n", static_cast<double>(m_doc.m_fWidth),
                 static_cast<double>(m_doc.m_fHeight));
    for (int i = 0; i < m_doc.m_nPoints; ++i) {
      std::fprintf(
          stderr, "  point %d: %a %a (%.9g, %.9g)\n", i, static_cast<double>(m_doc.m_pPoints[i].x),
          static_cast<double>(m_doc.m_pPoints[i].y), static_cast<double>(m_doc.m_pPoints[i].x),
          static_cast<double>(m_doc.m_pPoints[i].y));
    }
    if (m_doc.m_pContour) {
      std::fprintf(stderr, "  contour:");
      for (int k = 0; k <= m_doc.m_nContour; ++k) std::fprintf(stderr, " %d", m_doc.m_pContour[k]);
      std::fprintf(stderr, "\n");
    }
  }

  // A contour just traced: its start is the highest point, the leftmost among equals.
  void CheckFreshContour() {
    const FPOINT* p = m_doc.m_pPoints.get();
    for (int i = 0; i < m_doc.m_nPoints; ++i) {
      if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return;
    }
    const int start = m_doc.m_pContour[0];
    for (int i = 0; i < m_doc.m_nPoints; ++i) {
      FUZZ_CHECK(p[i].y < p[start].y || (p[i].y == p[start].y && p[i].x >= p[start].x),
                 "contour starts at %d, but %d lies higher or further left", start, i);
    }
  }

  FuzzedDataProvider& m_in;
  CFakeServices m_services;
  CQuelvoDoc m_doc;
  CQuelvoView m_view;
  CFakeViewWindow m_window;
  CCommandRouter m_router;
  SteinerOrigin m_origin = SteinerOrigin::kUnknown;
  long m_failAt = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string first;
  {
    FuzzedDataProvider in(data, size);
    first = Driver(in).Run();
  }
  FuzzedDataProvider again(data, size);
  const std::string second = Driver(again).Run();
  const size_t differ =
      std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first - first.begin();
  FUZZ_CHECK(second == first,
             "the same commands gave another document (%zu and %zu bytes, "
             "first difference at byte %zu)",
             first.size(), second.size(), differ);
  return 0;
}
