#pragma once

#include <QPrinter>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "app/Printing.h"
#include "app/RecentFileList.h"
#include "framework/CmdTarget.h"

class CDocFileCommands;
class CQtBackgroundWork;
class CWindowCloseFilter;
class CDocumentWork;
class CMainFrame;
class CQtDialogHost;
class CQtFileDialog;
class CQtMessageBox;
class CQtWorkRunner;
class CQuelvoDoc;
class CQuelvoView;
class QSettings;

// What the command line asks for: a new document, a file to open, printing (the file or a new
// document) without showing the window, or only the usage or the version.
struct CCommandLineInfo {
  enum class Action { kFileNew, kFileOpen, kFilePrint, kHelp, kVersion };
  Action action = Action::kFileNew;
  QString fileName;
  QString printToFile;  // print into this PDF file instead of the default printer
  QString error;        // an option the program does not know, or a missing argument
};
// Arguments without the program name: [FILE] [--print | -p] [--print-to=FILE.pdf], or
// --help (-h) or --version (-v).
CCommandLineInfo ParseCommandLine(const QStringList& arguments);
// The usage text --help shows (Spanish).
const char* CommandLineUsage();
// What a command line needs no window for: the usage, the version and a bad command line are
// answered on standard output or error. Returns the program's exit status, or nothing when the
// command line asks for the window (or for printing). Needs no display, nor any Qt object.
std::optional<int> AnswerWithoutWindow(const CCommandLineInfo& info);

// The application: starts the one document, frame and view, handles the framework's
// application commands (new, open, recent files, print setup, About, exit) and keeps the
// recent-file list in the settings.
class CQuelvoApp : public CCmdTarget {
 public:
  // With `qtServices` false the services in force stay (tests install their fakes first).
  explicit CQuelvoApp(bool qtServices = true);
  ~CQuelvoApp() override;
  CQuelvoApp(const CQuelvoApp&) = delete;
  CQuelvoApp& operator=(const CQuelvoApp&) = delete;

  // Start-up; false ends the program with ExitCode() as its status.
  bool InitInstance(const QStringList& arguments);
  // Stores the recent-file list; called once on the way out.
  void ExitInstance();
  int ExitCode() const { return m_nExitCode; }

  CQuelvoDoc& Document() { return *m_pDoc; }
  CQuelvoView& View() { return *m_pView; }
  CMainFrame& Frame() { return *m_pFrame; }
  CRecentFileList& RecentFiles() { return m_recentFiles; }
  QPrinter& Printer() { return m_printer; }
  CCommandRouter& Router() { return m_router; }
  // Runs the computing commands off the user-interface thread, with their progress dialog.
  CQtWorkRunner& WorkRunner() { return *m_pWorkRunner; }
  // Replaces the print, preview and setup dialogs (tests); null puts Qt's back.
  void SetPrintDialogs(IPrintDialogs* dialogs) { m_pPrintDialogs = dialogs; }
  IPrintDialogs& PrintDialogs() { return m_pPrintDialogs ? *m_pPrintDialogs : m_qtPrintDialogs; }

  void OnFileNew();
  void OnFileOpen();
  void OnFilePrintSetup();
  void OnAppAbout();
  void OnAppExit();
  void OnOpenRecentFile(UINT id);
  // Reads the point table at `path` into the document, off the window's thread as "Importar
  // puntos..." does; on success the file gives the caption and joins the recent files. A file
  // that is no table, or a reading the user cancels, leaves everything as it was.
  bool OpenDocumentFile(const QString& path);

  // The settings of the program: organisation "Local AppWizard-Generated Applications",
  // application "quelvo".
  static std::unique_ptr<QSettings> OpenSettings();

 protected:
  bool DispatchCommand(UINT id) override;
  bool DispatchUpdate(UINT id, CCmdUI& ui) override;

 private:
  void CreateDocumentFrameView();
  void InstallServices();
  void AddToRecentFiles(const QString& path);
  void PrepareHiddenFrame();

  CRecentFileList m_recentFiles;
  QPrinter m_printer;
  CQtPrintDialogs m_qtPrintDialogs;
  IPrintDialogs* m_pPrintDialogs = nullptr;
  CCommandRouter m_router;
  // Declared before the document, so it goes after it: the document cancels its background
  // solve as it goes, and the runner then waits only for that solve's next checkpoint.
  std::unique_ptr<CQtBackgroundWork> m_pBackgroundWork;
  std::unique_ptr<CQuelvoDoc> m_pDoc;
  std::unique_ptr<CQuelvoView> m_pView;
  std::unique_ptr<CViewPrintCommands> m_pPrintCommands;
  std::unique_ptr<CDocumentWork> m_pDocumentWork;
  std::unique_ptr<CQtWorkRunner> m_pWorkRunner;
  std::unique_ptr<CDocFileCommands> m_pDocFileCommands;
  std::unique_ptr<CMainFrame> m_pFrame;
  std::unique_ptr<CWindowCloseFilter> m_pCloseFilter;
  std::unique_ptr<CQtMessageBox> m_pMessageBox;
  std::unique_ptr<CQtFileDialog> m_pFileDialog;
  std::unique_ptr<CQtDialogHost> m_pDialogHost;
  bool m_bQtServices;
  bool m_bExited = false;
  bool m_bCloseWhenIdle = false;  // the window was closed while a command computed
  bool m_bOpenCancelled = false;  // the last OpenDocumentFile ended with a cancel
  int m_nExitCode = 0;
};
