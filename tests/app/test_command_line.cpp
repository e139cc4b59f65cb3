// The window's command line: --help and --version answer on standard output and end the
// program with status 0, a bad command line ends it with status 2, and neither touches the
// recent files nor needs a display. Printing without the window says what went wrong on
// standard error and never waits for a box.

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

#include "ShellTestSupport.h"
#include "app/QuelvoApp.h"
#include "app/UiTables.h"
#include "framework/testing/Fakes.h"

namespace {

// Standard output and error of the process while it lives, kept in files.
class CapturedOutput {
 public:
  // The flush sends text still buffered to the real streams first, so it does not land in the
  // files. The originals are kept as duplicates because dup2 in Redirect closes the descriptor it
  // takes over.
  CapturedOutput() {
    std::fflush(nullptr);
    m_savedOut = dup(STDOUT_FILENO);
    m_savedErr = dup(STDERR_FILENO);
    m_out = m_dir.filePath("out");
    m_err = m_dir.filePath("err");
    Redirect(m_out, STDOUT_FILENO);
    Redirect(m_err, STDERR_FILENO);
  }
  // Covers a test that leaves before Take. After Take it does nothing, as Restore has set
  // m_savedOut to -1.
  ~CapturedOutput() { Restore(); }
  // Puts the streams back and returns what was written to each.
  std::pair<QByteArray, QByteArray> Take() {
    Restore();
    return {Read(m_out), Read(m_err)};
  }

 private:
  static void Redirect(const QString& path, int fd) {
    const int file = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, fd);
    close(file);
  }
  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void Restore() {
    if (m_savedOut < 0) return;
    // This flush must come before dup2: text still in stdio's buffers would otherwise reach the
    // real streams and be missing from the files.
    std::fflush(nullptr);
    dup2(m_savedOut, STDOUT_FILENO);
    dup2(m_savedErr, STDERR_FILENO);
    close(m_savedOut);
    close(m_savedErr);
    m_savedOut = m_savedErr = -1;
  }

  QTemporaryDir m_dir;
  QString m_out, m_err;
  int m_savedOut = -1;
  int m_savedErr = -1;
};

// The window's program run as a child with `arguments`, its settings in `settings`, and the
// platform `platform` (none: no platform variable and no display at all). Bounded in time: a
// run that waits for something ends killed, with status -1.
struct WindowRun {
  int status = -1;
  QByteArray out;
  QByteArray err;
};
WindowRun RunWindowProgram(const QStringList& arguments, const QString& settings,
                           const QString& platform = QString()) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
  if (!platform.isEmpty()) env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings);
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(QUELVO_WINDOW_PATH), arguments);
  WindowRun run;
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  if (process.exitStatus() == QProcess::NormalExit) run.status = process.exitCode();
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

}  // namespace

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void answersAndEnds_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    // The expected text is the program's own, so these rows prove the stream and the status; the
    // wording is checked in usageIsSpanishAndNamesEverySwitch.
    const QByteArray usage(CommandLineUsage());
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QByteArray();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QByteArray();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("quelvo 1.0.0.1\n")
                               << QByteArray();
    QTest::newRow("unknown option") << QStringList{"--verbose"} << 2 << QByteArray()
                                    << QByteArray("quelvo: opción desconocida: --verbose\n");
    QTest::newRow("print to nothing")
        << QStringList{"--print-to"} << 2 << QByteArray()
        << QByteArray("quelvo: --print-to necesita el nombre de un fichero PDF\n");
  }
  void answersAndEnds() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    // Planted in the first recent-file slot before the run: a run that stored or cleared a recent
    // file there would change what is read back at the end.
    const QString kept = QStringLiteral("/tmp/guardado.txt");
    {
      auto settings = CQuelvoApp::OpenSettings();
      settings->setValue(QStringLiteral("Recent File List/File1"), kept);
    }
    CFakeServices fakes;
    CapturedOutput captured;
    {
      CQuelvoApp app(false);
      const bool started = app.InitInstance(arguments);
      app.ExitInstance();
      // Taken after ExitInstance, so output written while ending counts too, and before the
      // checks, because QtTest reports failures on standard output by default.
      const auto [shownOut, shownErr] = captured.Take();
      QVERIFY(!started);
      QCOMPARE(app.ExitCode(), status);
      QCOMPARE(shownOut, out);
      // Standard error is compared by its ending, which leaves room for lines written ahead of the
      // program's own; standard output must match exactly.
      QVERIFY2(shownErr.endsWith(err), shownErr.constData());
    }
    QVERIFY(fakes.messages.m_messages.empty());
    auto settings = CQuelvoApp::OpenSettings();
    QCOMPARE(settings->value(QStringLiteral("Recent File List/File1")).toString(), kept);
  }

  // Over ssh there is no display: the usage and the version are answered all the same.
  void answersWithoutADisplay() {
    QTemporaryDir settings;
    const WindowRun help = RunWindowProgram({"--help"}, settings.path());
    QCOMPARE(help.status, 0);
    QCOMPARE(help.out, QByteArray(CommandLineUsage()));
    const WindowRun version = RunWindowProgram({"-v"}, settings.path());
    QCOMPARE(version.status, 0);
    QCOMPARE(version.out, QByteArray("quelvo 1.0.0.1\n"));
    // Qt's own options are still Qt's: taken out before the program reads its command line.
    const WindowRun qtOption =
        RunWindowProgram({"-platform", "offscreen", "--version"}, settings.path());
    QCOMPARE(qtOption.status, 0);
    QCOMPARE(qtOption.out, QByteArray("quelvo 1.0.0.1\n"));
    const WindowRun bad = RunWindowProgram({"--verbose"}, settings.path(), "offscreen");
    QCOMPARE(bad.status, 2);
    QVERIFY(bad.err.endsWith("quelvo: opción desconocida: --verbose\n"));
  }

  // Printing without the window: a PDF file that cannot be written, or a table that does not
  // open, is said on standard error in its own words and ends with status 1, with no box
  // waiting for a click.
  void printingWithoutTheWindowReportsOnStandardError() {
    QTemporaryDir settings;
    const QString pdf = settings.filePath("no/such/dir/p.pdf");
    const WindowRun unwritable =
        RunWindowProgram({"--print-to=" + pdf}, settings.path(), QStringLiteral("offscreen"));
    QCOMPARE(unwritable.status, 1);
    QVERIFY2(unwritable.err.contains(
                 ("quelvo: No se pudo escribir el fichero PDF: " + pdf + "\n").toUtf8()),
             unwritable.err.constData());
    QVERIFY(!unwritable.err.contains("impresora"));
    const WindowRun missing =
        RunWindowProgram({settings.filePath("no-existe.txt"), "--print-to=" + pdf}, settings.path(),
                         QStringLiteral("offscreen"));
    QCOMPARE(missing.status, 1);
    QVERIFY2(missing.err.contains(": No se pudo abrir el fichero\n"), missing.err.constData());
  }

  void usageIsSpanishAndNamesEverySwitch() {
    const QString usage = QString::fromUtf8(CommandLineUsage());
    QVERIFY(usage.startsWith("Uso: quelvo [FICHERO] [--print | -p] [--print-to=FICHERO.pdf]\n"));
    for (const char* word : {"--help", "--version", "-p, --print", "Estado de salida"}) {
      QVERIFY2(usage.contains(QString::fromUtf8(word)), word);
    }
  }
};

QUELVO_SHELL_TEST_MAIN(CommandLineTest)
#include "test_command_line.moc"
