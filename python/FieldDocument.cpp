/*
 * Drives one document from Python. Edits, solves and the table export run on the core's thread
 * through RunInCore, while queries and drawing run on the calling thread through ReadInCore; both
 * take the core mutex, so they never overlap. An edit works on a copy of m_doc, which takes the
 * copy's data only when the call ended with no message and no cancel. Exceptions are raised and
 * Python objects built outside the core's work, where the GIL is held.
 */
#include "python/FieldDocument.h"

#include <memory>

#include "cli/Json.h"
#include "cli/Render.h"
#include "cli/Steps.h"
#include "framework/CmdTarget.h"
#include "model/ProgramIds.h"
#include "model/Statistics.h"
#include "python/Networks.h"

namespace py = pybind11;

namespace {

// A number argument as the command line reads it; refused in the command line's words.
float NumberArgument(const char* step, const std::string& text) {
  const std::optional<float> value = ParseFloatArgument(text);
  if (!value)
    RaisePython(PyExc_ValueError,
                std::string("argumento no válido para el paso ") + step + ": " + text);
  return *value;
}

// Runs the menu command `id` on `doc` as the window's menu would.
void Execute(CQuelvoDoc& doc, UINT id) {
  CCommandRouter router;
  // Only the document is in the chain, so a command handled by a view or window finds no handler
  // here.
  router.SetChain({&doc});
  router.Execute(id);
}

}  // namespace

// Needed afresh for each call, because RunInCore puts the default services back when the work
// ends.
CoreCallSettings CFieldDocument::Settings() const {
  CoreCallSettings settings;
  settings.seed = m_seed;
  settings.frozenClock = m_bFrozenClock;
  return settings;
}

void CFieldDocument::Change(CoreCallSettings settings,
                            const std::function<bool(CQuelvoDoc&)>& step) {
  // Capturing by reference is sound because RunInCore returns only once the job has ended. The
  // step runs without the GIL, so it must not raise or touch Python objects.
  const std::vector<CoreMessage> messages = RunInCore(settings, [&](const CCoreCall& call) {
    auto copy = std::make_unique<CQuelvoDoc>();
    copy->CopyDataFrom(m_doc);
    const bool changed = step(*copy);
    // A step can return normally after a refusal or a cancel, so both are asked here. A1 with no
    // spanning tree shows a message and returns; the copy is dropped, m_doc stays as it was and
    // the message becomes a ValueError.
    if (changed && !call.MessageShown() && !call.CancelRequested()) m_doc.TakeDataFrom(*copy);
  });
  if (!messages.empty()) RaiseMessages(messages);
}

void CFieldDocument::Command(UINT id, CoreCallSettings settings) {
  Change(std::move(settings), [id](CQuelvoDoc& doc) {
    Execute(doc, id);
    // Always reports a change; whether the result is kept then rests on messages and cancel alone.
    return true;
  });
}

void CFieldDocument::Generate(const std::string& count, const std::optional<std::string>& width,
                              const std::optional<std::string>& height) {
  CoreCallSettings settings = Settings();
  std::map<int, std::string> texts{{IDC_POINT_COUNT, count}};
  if (width) texts[IDC_FIELD_WIDTH] = *width;
  if (height) texts[IDC_FIELD_HEIGHT] = *height;
  settings.dialogAnswers.push_back(std::move(texts));
  Command(ID_GENERATE_POINTS, std::move(settings));
}

void CFieldDocument::Add(const std::string& x, const std::string& y) {
  // Both texts are parsed before the core is entered, while the GIL needed for raising is still
  // held.
  const float fx = NumberArgument("add", x);
  const float fy = NumberArgument("add", y);
  Change(Settings(), [fx, fy](CQuelvoDoc& doc) {
    doc.AddPoint(fx, fy);
    return true;
  });
}

void CFieldDocument::Move(int index, const std::string& dx, const std::string& dy) {
  const float fdx = NumberArgument("move", dx);
  const float fdy = NumberArgument("move", dy);
  bool known = true;
  Change(Settings(), [&](CQuelvoDoc& doc) {
    // Tested inside the job, under the core mutex, so the count cannot change between the test and
    // the move.
    known = index >= 0 && index < doc.m_nPoints;
    if (!known) return false;
    // Each step is a drag of its own: a press, then one movement.
    doc.BeginPointDrag();
    doc.MovePoint(index, fdx, fdy);
    return true;
  });
  // Raised only here because the step had no GIL; it returned false, so m_doc was not replaced.
  if (!known) RaisePython(PyExc_IndexError, "move: no hay ningún punto " + std::to_string(index));
}

void CFieldDocument::Clear() {
  Command(ID_CLEAR_POINTS, Settings());
}

void CFieldDocument::ImportTable(const std::string& path) {
  CoreCallSettings settings = Settings();
  settings.fileName = path;
  Command(ID_IMPORT_POINTS, std::move(settings));
}

// Writing the table changes nothing in the document: it runs on the document itself.
void CFieldDocument::ExportTable(const std::string& path) {
  CoreCallSettings settings = Settings();
  settings.fileName = path;
  const std::vector<CoreMessage> messages =
      RunInCore(settings, [this](const CCoreCall&) { Execute(m_doc, ID_EXPORT_POINTS); });
  // A file that does not open or write arrives as a message and is raised as OSError.
  if (!messages.empty()) RaiseMessages(messages);
}

void CFieldDocument::Mst() {
  Command(ID_SOLVE_MST, Settings());
}

void CFieldDocument::RandomSearch(const std::string& iterations, const std::string& candidates) {
  CoreCallSettings settings = Settings();
  settings.dialogAnswers.push_back({{IDC_ITERATIONS, iterations}, {IDC_CANDIDATES, candidates}});
  Command(ID_SOLVE_RANDOM_STEINER, std::move(settings));
}

void CFieldDocument::A1(const std::optional<std::string>& maxIterations,
                        const std::optional<std::string>& factor) {
  CoreCallSettings settings = Settings();
  std::map<int, std::string> texts;
  if (maxIterations) texts[IDC_ITERATIONS] = *maxIterations;
  if (factor) texts[IDC_APPROX_FACTOR] = *factor;
  // Pushed even when empty: an empty map accepts the dialog with the texts it offers, whereas no
  // entry at all would cancel it and nothing would be solved.
  settings.dialogAnswers.push_back(std::move(texts));
  Command(ID_SOLVE_STEINER_A1, std::move(settings));
}

void CFieldDocument::Contour() {
  Command(ID_SOLVE_CONTOUR, Settings());
}

void CFieldDocument::Fst() {
  Change(Settings(), [](CQuelvoDoc& doc) {
    doc.OnSolveFstNetwork();
    return true;
  });
}

void CFieldDocument::Smt(int seconds) {
  // Zero is let through and handed to the solver unchanged.
  if (seconds < 0) RaisePython(PyExc_ValueError, "smt: el límite de tiempo no puede ser negativo");
  Change(Settings(), [seconds](CQuelvoDoc& doc) {
    doc.SolveOptimalSteiner(seconds);
    return true;
  });
}

std::string CFieldDocument::Stats() {
  std::string text;
  ReadInCore([&] {
    const StatisticsText lines = StatisticsOf(m_doc);
    for (const std::string& line : lines.summary) text += line + '\n';
    for (const std::string& line : lines.column) text += line + '\n';
  });
  return text;
}

std::string CFieldDocument::Json() {
  std::string json;
  ReadInCore([&] { json = DocumentJson(m_doc); });
  return json;
}

void CFieldDocument::Render(const std::string& path, int width, int height) {
  int w = 0;
  int h = 0;
  // Joined so that the command line's parser sets the limits: 800 and 600 become "800x600".
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (!ParseSize(size, w, h))
    RaisePython(PyExc_ValueError, "argumento no válido para el paso render: " + size);
  bool drawn = false;
  std::string error;
  ReadInCore([&] { drawn = RenderToFile(m_doc, path, w, h, error); });
  if (!drawn)
    RaisePython(error.rfind("no hay memoria", 0) == 0 ? PyExc_MemoryError : PyExc_OSError,
                "render: " + error);
}

// Copied out under the core's lock, turned into Python objects after it: no thread waits for
// the GIL while it holds the core.
py::object CFieldDocument::Points() {
  std::vector<FPOINT> points;
  ReadInCore([&] {
    // With no point array the vector stays empty.
    if (m_doc.m_pPoints)
      points.assign(m_doc.m_pPoints.get(), m_doc.m_pPoints.get() + m_doc.m_nPoints);
  });
  return PointArray(points);
}

float CFieldDocument::Width() {
  float width = 0.0f;
  ReadInCore([&] { width = m_doc.m_fWidth; });
  return width;
}

float CFieldDocument::Height() {
  float height = 0.0f;
  ReadInCore([&] { height = m_doc.m_fHeight; });
  return height;
}

py::object CFieldDocument::Network(const std::string& kind) {
  if (kind != "mst" && kind != "steiner" && kind != "fst" && kind != "smt")
    RaisePython(PyExc_ValueError, "red desconocida: " + kind);
  std::optional<NetworkData> network;
  ReadInCore([&] {
    // A network not yet computed leaves the optional empty and gives None: "fst" before Fst has
    // run returns None, while an unknown kind has already raised ValueError.
    if (kind == "mst" && m_doc.m_pMstAdj) network = MstData(m_doc);
    if (kind == "steiner" && m_doc.m_pSteinerAdj) network = SteinerData(m_doc);
    if (kind == "fst" && m_doc.m_pFstNetwork) network = TreeData(*m_doc.m_pFstNetwork);
    if (kind == "smt" && m_doc.m_pOptimalTree) network = OptimalData(*m_doc.m_pOptimalTree);
  });
  return network ? py::object(NetworkDict(*network)) : py::none();
}
