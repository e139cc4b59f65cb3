// Named pipes and other files that are not regular files: the window's file commands and its
// command line refuse them at once. Every test is bounded in time by an alarm, so a command
// that waits for the pipe's other end ends this program instead of stopping the suite.

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <memory>

#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "app/QuelvoApp.h"
#include "app/UiTables.h"
#include "framework/CommandIds.h"
#include "framework/testing/Fakes.h"
#include "model/ProgramIds.h"
#include "model/QuelvoDoc.h"

namespace {

constexpr unsigned kSecondsPerTest = 30;

const QByteArray kTable = "NUMERO DE PUNTOS\r\n2\r\nPUNTOS\r\n0.5   0.25\r\n0.75   1.5\r\n";

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

class NamedPipesTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    alarm(kSecondsPerTest);
    auto settings = CQuelvoApp::OpenSettings();
    settings->remove(QString::fromUtf8(kRecentFileSection));
    m_dir = std::make_unique<QTemporaryDir>();
    m_fifo = m_dir->filePath("tubo");
    QCOMPARE(mkfifo(QFile::encodeName(m_fifo).constData(), 0600), 0);
  }
  void cleanup() { alarm(0); }

  // "&Abrir...", a recent file and "Importar puntos..." on a pipe: the open message, and the
  // document, caption and recent files as they were.
  void fileCommandsRefuseAPipe() {
    CFakeServices fakes;
    CQuelvoApp app(false);
    QVERIFY(app.InitInstance({}));
    const QString good = m_dir->filePath("bueno.txt");
    WriteFile(good, kTable);
    QVERIFY(app.OpenDocumentFile(good));
    CMainFrame& frame = app.Frame();
    const QString caption = frame.windowTitle();

    fakes.files.m_path = m_fifo.toStdString();
    frame.OnCommand(ID_FILE_OPEN);
    frame.OnCommand(ID_IMPORT_POINTS);
    // The recent file has become a pipe.
    QVERIFY(QFile::remove(good));
    QCOMPARE(mkfifo(QFile::encodeName(good).constData(), 0600), 0);
    frame.OnCommand(ID_FILE_MRU_FILE1);

    const std::vector<std::string> texts = {"No se pudo abrir el fichero",
                                            "No se pudo abrir el fichero para importar",
                                            "No se pudo abrir el fichero"};
    QCOMPARE(fakes.messages.m_messages.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      QCOMPARE(fakes.messages.m_messages[i].text, texts[i]);
      QCOMPARE(fakes.messages.m_messages[i].caption, std::string("error"));
    }
    QCOMPARE(app.Document().m_nPoints, 2);
    QCOMPARE(app.Document().m_pPoints[1].y, 1.5f);
    QCOMPARE(frame.windowTitle(), caption);
    QCOMPARE(app.RecentFiles().Count(), 0);

    // Saved onto a pipe: refused, nothing waits for a reader.
    frame.OnCommand(ID_FILE_SAVE_AS);
    QCOMPARE(fakes.messages.m_messages.size(), size_t{4});
    QCOMPARE(fakes.messages.m_messages.back().text,
             std::string("No se pudo abrir el fichero para guardar"));
    QCOMPARE(frame.windowTitle(), caption);
    app.ExitInstance();
  }

  // The command line: a pipe to open or to print from ends the start-up with status 1, and so
  // does a pipe to print into.
  void commandLineRefusesAPipe() {
    const QString pdf = m_dir->filePath("x.pdf");
    const QString table = m_dir->filePath("t.txt");
    WriteFile(table, kTable);
    const QList<QStringList> runs = {
        {m_fifo}, {m_fifo, "--print-to=" + pdf}, {table, "--print-to=" + m_fifo}};
    for (const QStringList& arguments : runs) {
      CFakeServices fakes;
      CQuelvoApp app(false);
      QVERIFY2(!app.InitInstance(arguments), qPrintable(arguments.join(' ')));
      QCOMPARE(app.ExitCode(), 1);
      QCOMPARE(fakes.messages.m_messages.size(), size_t{1});
      app.ExitInstance();
    }
    QVERIFY(!QFile::exists(pdf));
  }

 private:
  std::unique_ptr<QTemporaryDir> m_dir;
  QString m_fifo;
};

QUELVO_SHELL_TEST_MAIN(NamedPipesTest)
#include "test_named_pipes.moc"
