#include "app/QuelvoApp.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSettings>
#include <cstdio>
#include <utility>

#include "app/AboutDlg.h"
#include "app/DocFileCommands.h"
#include "app/Images.h"
#include "app/MainFrame.h"
#include "app/UiTables.h"
#include "app/WindowCloseFilter.h"
#include "framework/BackgroundWork.h"
#include "framework/CommandIds.h"
#include "framework/Services.h"
#include "framework/WorkRunner.h"
#include "framework/qt/QtBackgroundWork.h"
#include "framework/qt/QtDialogHost.h"
#include "framework/qt/QtFileDialog.h"
#include "framework/qt/QtMessageBox.h"
#include "framework/qt/QtWorkRunner.h"
#include "model/DocumentWork.h"
#include "model/ProgramIds.h"
#include "model/QuelvoDoc.h"
#include "model/Statistics.h"
#include "view/QuelvoView.h"

namespace {

constexpr int kExitBadArguments = 2;
constexpr int kExitOpenFailed = 1;
constexpr int kExitPrintFailed = 1;
// The size of the window the print switch draws, which is never shown.
constexpr QSize kHiddenFrameSize(1024, 768);
// The share of the screen the window takes when it is not maximised.
constexpr double kNormalShare = 0.75;

// Recent files are absent here because their ids form a range, which DispatchCommand and
// DispatchUpdate test before they turn to this map. The array size is written out, so a new entry
// needs it raised.
constexpr std::array<CommandEntry<CQuelvoApp>, 5> kMessageMap{{
    {ID_FILE_NEW, &CQuelvoApp::OnFileNew, nullptr},
    {ID_FILE_OPEN, &CQuelvoApp::OnFileOpen, nullptr},
    {ID_FILE_PRINT_SETUP, &CQuelvoApp::OnFilePrintSetup, nullptr},
    {ID_APP_ABOUT, &CQuelvoApp::OnAppAbout, nullptr},
    {ID_APP_EXIT, &CQuelvoApp::OnAppExit, nullptr},
}};

// Both ends belong to the range; the distance from ID_FILE_MRU_FILE1 is the index in the
// recent-file list.
bool IsRecentFileCommand(UINT id) {
  return id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST;
}

}  // namespace

const char* CommandLineUsage() {
  return "Uso: quelvo [FICHERO] [--print | -p] [--print-to=FICHERO.pdf]\n"
         "     quelvo --help | --version\n"
         "Abre la ventana de quelvo, con la tabla de puntos FICHERO si se da.\n"
         "\n"
         "Opciones:\n"
         "  -p, --print              imprime el dibujo de FICHERO (o de un campo vacío) en la\n"
         "                           impresora predeterminada, sin mostrar la ventana, y termina\n"
         "  --print-to=FICHERO.pdf   lo mismo, en un fichero PDF\n"
         "  -h, --help               muestra esta ayuda y termina\n"
         "  -v, --version            muestra la versión y termina\n"
         "\n"
         "Estado de salida: 0 si todo fue bien, 1 si FICHERO no se abre o no se pudo imprimir,\n"
         "2 si la línea de órdenes no es válida.\n";
}

// The first check that applies decides: parse failure, help, version, surplus file, empty PDF
// name, then the action. So "--help a b" shows the help, although two files would otherwise be an
// error. When error is not empty, action means nothing.
CCommandLineInfo ParseCommandLine(const QStringList& arguments) {
  CCommandLineInfo info;
  const QString needsPdf = QStringLiteral("--print-to necesita el nombre de un fichero PDF");
  QCommandLineParser parser;
  // Short options can be joined: -pv is read as -p and -v, and the version wins because it is
  // tested before printing.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  const QCommandLineOption print({"p", "print"}, QString());
  const QCommandLineOption printTo("print-to", QString(), QStringLiteral("FICHERO.pdf"));
  const QCommandLineOption help({"h", "help"}, QString());
  const QCommandLineOption version({"v", "version"}, QString());
  parser.addOptions({print, printTo, help, version});
  parser.addPositionalArgument(QStringLiteral("FICHERO"), QString());
  // The parser's messages are its own; the program says what went wrong in its words.
  if (!parser.parse(QStringList{QString::fromUtf8(kAppName)} + arguments)) {
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) {
      info.error = needsPdf;
    } else {
      // Just the first unknown name is reported, with its dashes put back: x becomes -x, foo
      // becomes --foo.
      const QString& name = unknown.first();
      info.error = QStringLiteral("opción desconocida: ") + (name.size() == 1 ? "-" : "--") + name;
    }
    return info;
  }
  if (parser.isSet(help)) {
    info.action = CCommandLineInfo::Action::kHelp;
    return info;
  }
  if (parser.isSet(version)) {
    info.action = CCommandLineInfo::Action::kVersion;
    return info;
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) {
    info.error = QStringLiteral("sobra el argumento: ") + files[1];
    return info;
  }
  if (!files.isEmpty()) info.fileName = files.first();
  if (parser.isSet(printTo)) {
    info.printToFile = parser.value(printTo);
    // "--print-to=" parses with an empty value. It has to stop here, since InitInstance takes an
    // empty printToFile to mean the default printer.
    if (info.printToFile.isEmpty()) {
      info.error = needsPdf;
      return info;
    }
  }
  const bool printing = parser.isSet(print) || parser.isSet(printTo);
  // Printing outranks opening: "a.txt -p" gives kFilePrint with the name kept, "a.txt" alone gives
  // kFileOpen, and no arguments give kFileNew.
  info.action = printing                  ? CCommandLineInfo::Action::kFilePrint
                : info.fileName.isEmpty() ? CCommandLineInfo::Action::kFileNew
                                          : CCommandLineInfo::Action::kFileOpen;
  return info;
}

// Document, view and frame stay null until InitInstance has got past the argument checks, so the
// accessors that dereference them are valid only after that.
CQuelvoApp::CQuelvoApp(bool qtServices)
    : m_recentFiles(QString::fromUtf8(kRecentFileSection), kMaxRecentFiles),
      m_bQtServices(qtServices) {}

CQuelvoApp::~CQuelvoApp() {
  if (m_pMessageBox) {
    fw::SetMessageBox(nullptr);
    fw::SetFileDialog(nullptr);
    fw::SetDialogHost(nullptr);
  }
  m_router.SetChain({});
  m_pCloseFilter.reset();
  if (m_pWorkRunner) fw::SetWorkRunner(nullptr);
  if (m_pBackgroundWork) fw::SetBackgroundWork(nullptr);
  m_pFrame.reset();  // the view's window goes before the view
}

// Each call gives a fresh object. QSettings writes pending changes when destroyed, so the
// temporary used in ExitInstance is flushed at the end of its statement.
std::unique_ptr<QSettings> CQuelvoApp::OpenSettings() {
  return std::make_unique<QSettings>(QString::fromUtf8(kSettingsOrganization),
                                     QString::fromUtf8(kAppName));
}

std::optional<int> AnswerWithoutWindow(const CCommandLineInfo& info) {
  if (!info.error.isEmpty()) {
    std::fprintf(stderr, "quelvo: %s\n", info.error.toLocal8Bit().constData());
    return kExitBadArguments;
  }
  switch (info.action) {
    case CCommandLineInfo::Action::kHelp:
      std::fputs(CommandLineUsage(), stdout);
      return 0;
    case CCommandLineInfo::Action::kVersion:
      std::printf("%s %s\n", kAppName, fw::kAppVersion);
      return 0;
    default:
      return std::nullopt;
  }
}

bool CQuelvoApp::InitInstance(const QStringList& arguments) {
  const CCommandLineInfo cmdInfo = ParseCommandLine(arguments);
  // Until the recent-file list has been read there is nothing to store on the way out: an
  // empty list written then would erase the user's.
  if (const std::optional<int> status = AnswerWithoutWindow(cmdInfo)) {
    m_nExitCode = *status;
    m_bExited = true;
    return false;
  }

  m_recentFiles.ReadList(*OpenSettings());
  CreateDocumentFrameView();
  if (m_bQtServices) InstallServices();

  switch (cmdInfo.action) {
    case CCommandLineInfo::Action::kHelp:
    case CCommandLineInfo::Action::kVersion:
      break;  // answered above
    case CCommandLineInfo::Action::kFileNew:
      OnFileNew();
      break;
    case CCommandLineInfo::Action::kFileOpen:
      if (!OpenDocumentFile(cmdInfo.fileName)) {
        m_nExitCode = kExitOpenFailed;
        return false;
      }
      break;
    case CCommandLineInfo::Action::kFilePrint:
      // No window is shown, so no one would answer a box and a script would wait for good:
      // what goes wrong (the file to open, the printer, the PDF file) is said on standard
      // error, and the status says it too.
      if (m_bQtServices) fw::SetMessageBox(nullptr);
      if (cmdInfo.fileName.isEmpty()) {
        OnFileNew();
      } else if (!OpenDocumentFile(cmdInfo.fileName)) {
        m_nExitCode = kExitOpenFailed;
        return false;
      }
      if (!cmdInfo.printToFile.isEmpty()) {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(cmdInfo.printToFile);
      }
      PrepareHiddenFrame();
      m_router.Execute(ID_FILE_PRINT_DIRECT);
      m_nExitCode = m_pPrintCommands->LastPrintSucceeded() ? 0 : kExitPrintFailed;
      return false;
  }

  m_pFrame->UpdateCaption();
  m_pFrame->UpdateToolbar();
  // Restoring the maximised window gives this normal one: centred, with room around it for the
  // window manager's frame and title bar, so that none of them lies off the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    QRect normal(QPoint(0, 0), available.size() * kNormalShare);
    normal.moveCenter(available.center());
    m_pFrame->setGeometry(normal);
  }
  m_pFrame->showMaximized();
  return true;
}

void CQuelvoApp::CreateDocumentFrameView() {
  m_pDoc = std::make_unique<CQuelvoDoc>();
  m_pView = std::make_unique<CQuelvoView>();
  m_pView->AttachDocument(m_pDoc.get());
  m_pPrintCommands = std::make_unique<CViewPrintCommands>(
      *m_pView, m_printer, [this]() -> IPrintDialogs& { return PrintDialogs(); },
      [this]() -> QWidget* { return m_pFrame.get(); });
  m_pDocFileCommands = std::make_unique<CDocFileCommands>(
      *m_pDoc, [this](const QString& path) { AddToRecentFiles(path); });
  m_pFrame = std::make_unique<CMainFrame>(*m_pView, m_router);
  // The window computes off its thread whichever services are in force.
  m_pDocumentWork = std::make_unique<CDocumentWork>(*m_pDoc);
  m_pWorkRunner = std::make_unique<CQtWorkRunner>(m_pFrame.get());
  m_pFrame->SetCloseGuard([this] {
    // A close that comes while a command computes (before its progress dialog, which would
    // hold it back, is up) waits for the command's end: the save question would otherwise ask
    // about points the command has not finished with.
    if (m_pWorkRunner->Running()) {
      m_bCloseWhenIdle = true;
      return false;
    }
    return m_pDocFileCommands->SaveModified();
  });
  // The window manager's close, which Qt would drop once the progress dialog blocks the window.
  m_pCloseFilter = CWindowCloseFilter::InstallUnderX(
      *m_pFrame, [this] { return m_pWorkRunner->Running(); }, [this] { m_bCloseWhenIdle = true; });
  QObject::connect(m_pWorkRunner.get(), &CQtWorkRunner::Idle, m_pFrame.get(), [this] {
    if (!std::exchange(m_bCloseWhenIdle, false)) return;
    // Once the command's handler has returned.
    QMetaObject::invokeMethod(m_pFrame.get(), &QWidget::close, Qt::QueuedConnection);
  });
  fw::SetWorkRunner(m_pWorkRunner.get());
  // The optimum that follows the edits solves on a thread of its own; the drag never waits.
  m_pBackgroundWork = std::make_unique<CQtBackgroundWork>();
  fw::SetBackgroundWork(m_pBackgroundWork.get());
  m_pFrame->SetCommandEnded([this](UINT id) {
    // An optimum the search did not prove reads as what it is in the message pane too.
    if (id != ID_SOLVE_STEINER_OPTIMAL) return;
    const std::string note = UnprovenOptimumNote(*m_pDoc);
    if (!note.empty()) m_pFrame->SetMessageText(QString::fromStdString(note));
  });
  m_pFrame->SetRecentFileItems([this] {
    std::vector<std::pair<QString, UINT>> items;
    for (int i = 0; i < m_recentFiles.Count(); ++i) {
      items.emplace_back(m_recentFiles.MenuText(i, QDir::currentPath()), ID_FILE_MRU_FILE1 + i);
    }
    return items;
  });
  // The view first, then the document, then the frame, then the application.
  m_router.SetChain({m_pView.get(), m_pPrintCommands.get(), m_pDocumentWork.get(), m_pDoc.get(),
                     m_pDocFileCommands.get(), m_pFrame.get(), this});
}

void CQuelvoApp::InstallServices() {
  m_pMessageBox = std::make_unique<CQtMessageBox>(m_pFrame.get());
  m_pFileDialog = std::make_unique<CQtFileDialog>(m_pFrame.get());
  m_pDialogHost = std::make_unique<CQtDialogHost>(DialogTemplates());
  m_pDialogHost->SetParent(m_pFrame.get());
  m_pDialogHost->SetIcon(IDR_MAINFRAME, AppIcon());
  fw::SetMessageBox(m_pMessageBox.get());
  fw::SetFileDialog(m_pFileDialog.get());
  fw::SetDialogHost(m_pDialogHost.get());
}

void CQuelvoApp::PrepareHiddenFrame() {
  // The picture is drawn at the size of the view's client area, so the window that is never
  // shown still needs its size and its layout.
  QSize size = kHiddenFrameSize;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    size = screen->availableSize();
  }
  m_pFrame->resize(size);
  // Qt puts off laying out a hidden window, so the layout is activated by hand to give the view
  // its size before printing.
  if (QLayout* layout = m_pFrame->layout()) layout->activate();
}

// A second call does nothing, nor does a call after InitInstance stopped before reading the list.
void CQuelvoApp::ExitInstance() {
  if (m_bExited) return;
  m_bExited = true;
  m_recentFiles.WriteList(*OpenSettings());
}

bool CQuelvoApp::DispatchCommand(UINT id) {
  if (IsRecentFileCommand(id)) {
    // With two recent files, the id at offset 1 opens the second, while offset 2 is reported as
    // not handled.
    if (static_cast<int>(id - ID_FILE_MRU_FILE1) >= m_recentFiles.Count()) return false;
    OnOpenRecentFile(id);
    return true;
  }
  return RunCommandMap<CQuelvoApp>(*this, kMessageMap, id);
}

bool CQuelvoApp::DispatchUpdate(UINT id, CCmdUI& ui) {
  if (IsRecentFileCommand(id)) {
    // The placeholder stays disabled while the list is empty.
    ui.Enable(static_cast<int>(id - ID_FILE_MRU_FILE1) < m_recentFiles.Count());
    return true;
  }
  return RunUpdateMap<CQuelvoApp>(*this, kMessageMap, id, ui);
}

void CQuelvoApp::OnFileNew() {
  // The points stay, so nothing is lost and nothing asks to save; changes not saved yet stay
  // changes, so the modified flag stays as it was.
  const bool modified = m_pDoc->IsModified();
  m_pDoc->OnNewDocument();
  m_pDoc->SetModifiedFlag(modified);
  m_pDoc->SetTitle(kUntitled);
  m_pView->OnUpdate(nullptr, 0, nullptr);
  m_pFrame->UpdateCaption();
}

void CQuelvoApp::OnFileOpen() {
  // The save question comes before the file dialog; if it does not let the command go on, no file
  // is chosen.
  if (!m_pDocFileCommands->SaveModified()) return;
  FileDialogRequest request;
  request.open = true;
  request.filters = {{kAllFilesFilter, "*.*"}};
  const std::optional<std::string> path = fw::FileDialog().Run(request);
  if (path) OpenDocumentFile(QString::fromStdString(*path));
}

// Does not ask about unsaved changes: the menu handlers call SaveModified first, and at start-up
// the document is new.
bool CQuelvoApp::OpenDocumentFile(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  bool imported = false;
  // The import works on a copy and reports through imported, captured by reference. RunOnCopy's
  // own result tells a cancel from a finished run, so both have to be checked before the document
  // takes the new name.
  m_bOpenCancelled = !m_pDocumentWork->RunOnCopy(kOpeningTitle, [&](CQuelvoDoc& doc) {
    imported = doc.ImportPointsFrom(absolute.toStdString(), {kMsgOpenFailed, nullptr});
  });
  if (m_bOpenCancelled || !imported) return false;
  m_pDoc->SetPathName(absolute.toStdString());
  m_pDoc->SetTitle(DocumentTitleOf(absolute).toStdString());
  m_pDoc->SetModifiedFlag(false);
  AddToRecentFiles(absolute);
  m_pView->OnUpdate(nullptr, 0, nullptr);
  m_pFrame->UpdateCaption();
  return true;
}

// A false from OpenDocumentFile covers both a failed import and a cancel; m_bOpenCancelled, set by
// that same call, tells them apart.
void CQuelvoApp::OnOpenRecentFile(UINT id) {
  const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
  if (index >= m_recentFiles.Count()) return;
  if (!m_pDocFileCommands->SaveModified()) return;
  // A file that no longer opens leaves the list, as the framework does; one whose reading the
  // user cancelled stays.
  if (!OpenDocumentFile(m_recentFiles[index]) && !m_bOpenCancelled) m_recentFiles.Remove(index);
}

void CQuelvoApp::AddToRecentFiles(const QString& path) {
  m_recentFiles.Add(path);
}

// The settings go into the printer the print commands use, so they apply to the next page printed.
void CQuelvoApp::OnFilePrintSetup() {
  PrintDialogs().RunPrintSetup(m_printer, m_pFrame.get());
}

void CQuelvoApp::OnAppAbout() {
  CAboutDlg aboutDlg;
  aboutDlg.DoModal();
}

// Closing the frame, rather than quitting outright, takes the exit command through the close guard
// and its save question.
void CQuelvoApp::OnAppExit() {
  m_pFrame->close();
}
