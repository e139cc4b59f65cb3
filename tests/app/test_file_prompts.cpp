// What the window's file commands say and ask: messages in the words of the command the user
// gave, the document's modified state, and the question before changes are lost.

#include <QFile>
#include <memory>

#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "app/QuelvoApp.h"
#include "app/Resources.h"
#include "app/framework/CommandIds.h"
#include "app/framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"
#include "tests/support/FileSizeLimit.h"

namespace {

const QByteArray kTable = "NUMERO DE PUNTOS\r\n2\r\nPUNTOS\r\n0.5   0.25\r\n0.75   1.5\r\n";

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// One running program with every service faked.
struct Program {
  explicit Program(const QStringList& arguments = {}) {
    started = app.InitInstance(arguments);
    if (started) app.Frame().resize(800, 600);
  }
  ~Program() { app.ExitInstance(); }
  CMainFrame& frame() { return app.Frame(); }
  CQuelvoDoc& doc() { return app.Document(); }
  std::string LastMessage() const {
    return fakes.messages.m_messages.empty() ? "" : fakes.messages.m_messages.back().text;
  }

  CFakeServices fakes;
  CQuelvoApp app{false};
  bool started = false;
};

}  // namespace

class FilePromptsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    auto settings = CQuelvoApp::OpenSettings();
    settings->remove(QString::fromUtf8(kRecentFileSection));
    m_dir = std::make_unique<QTemporaryDir>();
  }

  // Each message names what the user did: saving, opening (a recent file and the command line
  // open too); the table commands keep their own words.
  void messagesNameTheCommand() {
    Program p;
    p.doc().AddPoint(0.5f, 0.5f);
    p.fakes.files.m_path = m_dir->filePath("no/hay/t.txt").toStdString();
    p.frame().OnCommand(ID_FILE_SAVE_AS);
    QCOMPARE(p.LastMessage(), std::string("No se pudo abrir el fichero para guardar"));
    p.fakes.files.m_path = m_dir->filePath("t.txt").toStdString();
    {
      const CFileSizeLimit limit(8);
      p.frame().OnCommand(ID_FILE_SAVE_AS);
    }
    QCOMPARE(p.LastMessage(), std::string("No se pudo escribir el fichero guardado"));
    {
      const CFileSizeLimit limit(8);
      p.frame().OnCommand(ID_EXPORT_POINTS);
    }
    QCOMPARE(p.LastMessage(), std::string("No se pudo escribir el fichero exportado"));

    p.fakes.files.m_path = m_dir->filePath("falta.txt").toStdString();
    p.frame().OnCommand(ID_FILE_OPEN);
    QCOMPARE(p.LastMessage(), std::string("No se pudo abrir el fichero"));
    p.frame().OnCommand(ID_IMPORT_POINTS);
    QCOMPARE(p.LastMessage(), std::string("No se pudo abrir el fichero para importar"));

    const QString gone = m_dir->filePath("ida.txt");
    WriteFile(gone, kTable);
    QVERIFY(p.app.OpenDocumentFile(gone));
    QVERIFY(QFile::remove(gone));
    p.frame().OnCommand(ID_FILE_MRU_FILE1);
    QCOMPARE(p.LastMessage(), std::string("No se pudo abrir el fichero"));
    for (const auto& shown : p.fakes.messages.m_messages) {
      QCOMPARE(shown.caption, std::string("error"));
    }

    Program missing({m_dir->filePath("falta.txt")});
    QVERIFY(!missing.started);
    QCOMPARE(missing.app.ExitCode(), 1);
    QCOMPARE(missing.LastMessage(), std::string("No se pudo abrir el fichero"));
  }

 private:
  std::unique_ptr<QTemporaryDir> m_dir;
};

QUELVO_SHELL_TEST_MAIN(FilePromptsTest)
#include "test_file_prompts.moc"
