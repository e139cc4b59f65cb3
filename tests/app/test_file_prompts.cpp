// What the window's file commands say and ask: messages in the words of the command the user
// gave, the document's modified state, and the question before changes are lost.

#include <QFile>
#include <QMouseEvent>
#include <memory>

#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "app/QuelvoApp.h"
#include "app/UiTables.h"
#include "framework/CommandIds.h"
#include "framework/qt/QtViewWidget.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/ProgramIds.h"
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

  // The document is modified when its point set changes (generated, cleared, clicked, dragged,
  // imported), not when a network is solved, and no longer once saved or opened; the caption
  // shows it as Qt applications do.
  void modifiedFollowsThePointSet() {
    Program p;
    p.frame().show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.frame()));
    QCOMPARE(p.frame().windowTitle(), QStringLiteral("Sin título[*] - quelvo"));
    const QString saved = m_dir->filePath("campo.txt");
    auto expect = [&](bool modified, const char* after) {
      QCoreApplication::processEvents();  // the caption catches up with a click or a drag
      QVERIFY2(p.doc().IsModified() == modified, after);
      QVERIFY2(p.frame().isWindowModified() == modified, after);
    };
    auto save = [&] {
      p.fakes.files.m_path = saved.toStdString();
      p.frame().OnCommand(ID_FILE_SAVE);
    };
    expect(false, "started");

    p.fakes.dialogs.Push(
        {IDOK, {{IDC_POINT_COUNT, "20"}, {IDC_FIELD_WIDTH, "1"}, {IDC_FIELD_HEIGHT, "1"}}});
    p.frame().OnCommand(ID_GENERATE_POINTS);
    expect(true, "generated");
    save();
    expect(false, "saved");
    QCOMPARE(p.frame().windowTitle(), QStringLiteral("campo.txt[*] - quelvo"));
    p.frame().OnCommand(ID_SOLVE_MST);
    expect(false, "solved");

    QWidget* view = p.frame().ViewWidget();
    const QPoint at = view->rect().center();
    p.frame().OnCommand(ID_MOUSE_INPUT);
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    QCOMPARE(p.doc().m_nPoints, 21);
    expect(true, "clicked");
    save();
    p.frame().OnCommand(ID_MOVE_POINTS);
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(10, 10)),
                     view->mapToGlobal(QPointF(at + QPoint(10, 10))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at + QPoint(10, 10));
    expect(true, "dragged");
    save();
    p.frame().OnCommand(ID_CLEAR_POINTS);
    expect(true, "cleared");
    save();
    p.frame().OnCommand(ID_CLEAR_POINTS);
    expect(false, "cleared again: nothing changed");
    p.frame().OnCommand(ID_IMPORT_POINTS);
    expect(true, "imported");
    p.frame().OnCommand(ID_FILE_OPEN);
    expect(false, "opened");
    QVERIFY(p.fakes.messages.m_messages.empty());
  }

  // Before closing, "&Abrir..." or a recent file would lose changes, Qt's question: Cancel
  // stops there, No guardar goes on, Guardar saves first (and a save that fails stops there).
  // An unchanged document, and "&Nuevo", which keeps the points, ask nothing.
  void askBeforeChangesAreLost() {
    Program p;
    p.frame().show();
    const QString first = m_dir->filePath("primero.txt");
    WriteFile(first, kTable);
    QVERIFY(p.app.OpenDocumentFile(first));
    auto& questions = p.fakes.messages.m_questions;
    p.frame().OnCommand(ID_FILE_OPEN);
    QVERIFY(questions.empty());

    p.doc().AddPoint(0.125f, 0.125f);
    p.fakes.messages.m_saveAnswer = SaveChangesAnswer::kCancel;
    const size_t dialogs = p.fakes.files.m_requests.size();
    p.frame().OnCommand(ID_FILE_OPEN);
    p.frame().OnCommand(ID_FILE_MRU_FILE1);
    QVERIFY(!p.frame().close());
    QCOMPARE(questions, (std::vector<std::string>(3, "primero.txt")));
    QCOMPARE(p.fakes.files.m_requests.size(), dialogs);
    QCOMPARE(p.doc().m_nPoints, 3);
    QVERIFY(p.frame().isVisible());

    p.frame().OnCommand(ID_FILE_NEW);
    QCOMPARE(questions.size(), size_t{3});
    QCOMPARE(p.doc().m_nPoints, 3);
    QVERIFY(p.doc().IsModified());
    QCOMPARE(p.frame().windowTitle(), QStringLiteral("Sin título[*] - quelvo"));

    // Guardar on an untitled document: its save dialog, then the open goes on (the fake file
    // dialog answers both with the same file).
    p.fakes.messages.m_saveAnswer = SaveChangesAnswer::kSave;
    const QString second = m_dir->filePath("segundo.txt");
    p.fakes.files.m_path = second.toStdString();
    p.frame().OnCommand(ID_FILE_OPEN);
    QCOMPARE(questions.back(), std::string("Sin título"));
    QCOMPARE(p.fakes.files.m_requests.size(), dialogs + 2);
    QVERIFY(!p.fakes.files.m_requests[dialogs].open);
    QVERIFY(p.fakes.files.m_requests[dialogs + 1].open);
    QCOMPARE(p.doc().m_nPoints, 3);
    QVERIFY(!p.doc().IsModified());
    QCOMPARE(p.frame().windowTitle(), QStringLiteral("segundo.txt[*] - quelvo"));

    // A save that fails keeps the window open.
    p.doc().AddPoint(0.25f, 0.125f);
    p.fakes.files.m_path = m_dir->filePath("no/hay/t.txt").toStdString();
    p.doc().SetPathName("");
    QVERIFY(!p.frame().close());
    QCOMPARE(p.LastMessage(), std::string("No se pudo abrir el fichero para guardar"));

    p.fakes.messages.m_saveAnswer = SaveChangesAnswer::kDiscard;
    QVERIFY(p.frame().close());
    QCOMPARE(questions.size(), size_t{6});
  }

 private:
  std::unique_ptr<QTemporaryDir> m_dir;
};

QUELVO_SHELL_TEST_MAIN(FilePromptsTest)
#include "test_file_prompts.moc"
