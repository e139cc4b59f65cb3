#include "cli/Runner.h"

#include <new>
#include <ostream>

#include "cli/Json.h"
#include "cli/Progress.h"
#include "cli/Render.h"
#include "cli/Steps.h"
#include "framework/FieldText.h"
#include "framework/ScriptedDialogHost.h"
#include "framework/Services.h"
#include "model/Dialogs.h"
#include "model/ProgramIds.h"
#include "model/QuelvoDoc.h"
#include "model/Statistics.h"

namespace {

// Message boxes become "caption: text" lines on standard error, never inside a progress line.
class StreamMessageBox : public IMessageBox {
 public:
  StreamMessageBox(std::ostream& err, CTerminalProgress& progress)
      : m_err(err), m_progress(progress) {}
  void Show(const std::string& text, const std::string& caption) override {
    m_progress.Clear();
    m_err << caption << ": " << text << '\n';
    m_shown = true;
  }
  bool Shown() const { return m_shown; }

 private:
  std::ostream& m_err;
  CTerminalProgress& m_progress;
  bool m_shown = false;
};

// The file dialog answers with the step's file name.
class NamedFileDialog : public IFileDialog {
 public:
  std::optional<std::string> Run(const FileDialogRequest&) override { return m_path; }
  std::optional<std::string> m_path;
};

// Puts the framework's services back as they were when the run ends.
struct ServiceScope {
  ~ServiceScope() { fw::RestoreDefaultServices(); }
};

// A tree the time limit or the full trees' size limit left unproven is kept with its bound; the
// run says which stopped it and goes on.
void NoteStoppedSearch(const CQuelvoDoc& doc, const std::string& step, std::ostream& err) {
  if (doc.m_pOptimalTree && !doc.m_pOptimalTree->optimal)
    err << "quelvo-cli: " << step << ": el límite de "
        << (doc.m_pOptimalTree->sizeLimit ? "tamaño" : "tiempo")
        << " paró la búsqueda; cota inferior= "
        << fw::FormatFixed(doc.m_pOptimalTree->lowerBound, 6) << '\n';
}

// Applies one step as the menu command would. Returns false when the step failed without a
// message box (the message is already on `err`).
bool RunStep(const CliStep& step, CQuelvoDoc& doc, const CCommandRouter& router,
             CScriptedDialogHost& dialogs, NamedFileDialog& files, std::ostream& out,
             std::ostream& err) {
  const auto& a = step.args;
  if (step.name == "add") {
    // An optimum solves again before the next step, as the window's does in the background.
    const bool solving = doc.m_pOptimalTree != nullptr;
    doc.AddPoint(*ParseFloatArgument(a[0]), *ParseFloatArgument(a[1]));
    if (solving) NoteStoppedSearch(doc, step.name, err);
  } else if (step.name == "mst") {
    router.Execute(ID_SOLVE_MST);
  } else if (step.name == "stats") {
    const StatisticsText text = StatisticsOf(doc);
    for (const std::string& line : text.summary) out << line << '\n';
    for (const std::string& line : text.column) out << line << '\n';
  } else if (step.name == "json") {
    out << DocumentJson(doc) << '\n';
  } else if (step.name == "generate") {
    dialogs.Push(
        {IDOK, {{IDC_POINT_COUNT, a[0]}, {IDC_FIELD_WIDTH, a[1]}, {IDC_FIELD_HEIGHT, a[2]}}});
    router.Execute(ID_GENERATE_POINTS);
  } else if (step.name == "clear") {
    router.Execute(ID_CLEAR_POINTS);
  } else if (step.name == "move") {
    const int index = *ParseIntArgument(a[0]);
    if (index < 0 || index >= doc.m_nPoints) {
      err << "quelvo-cli: move: no hay ningún punto " << index << '\n';
      return false;
    }
    // Each step is a drag of its own: a press, then one movement.
    doc.BeginPointDrag();
    const bool solving = doc.m_pOptimalTree != nullptr;
    doc.MovePoint(index, *ParseFloatArgument(a[1]), *ParseFloatArgument(a[2]));
    if (solving) NoteStoppedSearch(doc, step.name, err);
  } else if (step.name == "import") {
    files.m_path = a[0];
    router.Execute(ID_IMPORT_POINTS);
  } else if (step.name == "export") {
    files.m_path = a[0];
    router.Execute(ID_EXPORT_POINTS);
  } else if (step.name == "random") {
    dialogs.Push({IDOK, {{IDC_ITERATIONS, a[0]}, {IDC_CANDIDATES, a[1]}}});
    router.Execute(ID_SOLVE_RANDOM_STEINER);
  } else if (step.name == "a1") {
    dialogs.Push({IDOK, {{IDC_ITERATIONS, a[0]}, {IDC_APPROX_FACTOR, a[1]}}});
    router.Execute(ID_SOLVE_STEINER_A1);
  } else if (step.name == "contour") {
    router.Execute(ID_SOLVE_CONTOUR);
  } else if (step.name == "fst") {
    doc.OnSolveFstNetwork();
  } else if (step.name == "smt") {
    const int seconds = *ParseIntArgument(a[0]);
    if (seconds < 0) {
      err << "quelvo-cli: smt: el límite de tiempo no puede ser negativo\n";
      return false;
    }
    doc.SolveOptimalSteiner(seconds);
    NoteStoppedSearch(doc, step.name, err);
  } else if (step.name == "render") {
    int w = 0;
    int h = 0;
    ParseSize(a[1], w, h);
    std::string renderError;
    if (!RenderToFile(doc, a[0], w, h, renderError)) {
      err << "quelvo-cli: render: " << renderError << '\n';
      return false;
    }
  } else if (step.name == "help") {
    out << CliUsage();
  }
  return true;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CSpanningOptions& spanning, bool progressLine) {
  std::string error;
  std::optional<CliProgram> program = ParseCommandLine(args, error);
  if (!program) {
    err << "quelvo-cli: " << error << '\n';
    return 2;
  }
  if (program->help || program->version) {
    if (program->help) out << CliUsage();
    if (program->version) out << "quelvo-cli " << fw::kAppVersion << '\n';
    out.flush();
    return out ? 0 : 1;
  }
  if (program->steps.empty()) {
    err << CliUsage();
    return 2;
  }

  ServiceScope scope;
  CTerminalProgress progress(err);
  const fw::CProgressScope progressScope(progressLine ? &progress : nullptr);
  StreamMessageBox messages(err, progress);
  NamedFileDialog files;
  CScriptedDialogHost dialogs;
  fw::SetMessageBox(&messages);
  fw::SetNoticeSink([&](const std::string& text) {
    progress.Clear();
    err << "aviso: " << text << '\n';
  });
  fw::SetFileDialog(&files);
  fw::SetDialogHost(&dialogs);
  if (program->frozenClock) fw::SetClock(&fw::FrozenClock());
  fw::SetFixedSeed(program->seed);

  CQuelvoDoc doc;
  doc.m_spanningOptions = spanning;
  CCommandRouter router;
  router.SetChain({&doc});
  bool failed = false;

  for (const CliStep& step : program->steps) {
    dialogs.Clear();
    files.m_path.reset();
    progress.BeginStep(step.name);
    try {
      if (!RunStep(step, doc, router, dialogs, files, out, err)) failed = true;
    } catch (const std::bad_alloc&) {
      fw::ReportOutOfMemory();
    } catch (...) {
      fw::ReportCommandFailure();
    }
    progress.Clear();
    // A step's results are out before the next step runs, so nothing a later step does can
    // take them back.
    out.flush();
    err.flush();
  }
  // Results lost on the way out (a full disk, a closed pipe) make the run a failure.
  if (!out) {
    err << "quelvo-cli: no se pudo escribir la salida\n";
    failed = true;
  }
  return (failed || messages.Shown()) ? 1 : 0;
}
