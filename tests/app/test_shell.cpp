// The main window: menus, accelerators, toolbar, status bar, caption, file commands, recent
// files and printing.

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <clocale>
#include <cstdio>
#include <memory>
#include <new>

#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "app/Printing.h"
#include "app/QuelvoApp.h"
#include "app/UiTables.h"
#include "framework/CommandIds.h"
#include "framework/qt/QtViewWidget.h"
#include "framework/testing/Fakes.h"
#include "model/ProgramIds.h"
#include "model/QuelvoDoc.h"
#include "tests/support/FileSizeLimit.h"
#include "view/QuelvoView.h"

namespace {

// Answers the print dialogs without showing them; a print dialog "OK" prints into `pdfPath`.
class CFakePrintDialogs : public IPrintDialogs {
 public:
  // An empty `pdfPath` plays the user who cancels: the count goes up, the printer is left alone
  // and false comes back. With a path set, the printer is turned to PDF output into that file, so
  // a test gets real pages without a print dialog.
  bool RunPrintDialog(QPrinter& printer, QWidget*) override {
    ++printDialogs;
    if (pdfPath.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    return true;
  }
  // The paint callback is left uncalled, so a preview command shows up only in the count. The
  // drawing itself is checked in previewShowsOnePage, which uses Qt's own preview widget.
  void RunPreview(QPrinter&, const std::function<void(QPrinter*)>&, QWidget*) override {
    ++previews;
  }
  // Returning false stands for a cancelled dialog; the printer keeps its settings.
  bool RunPrintSetup(QPrinter&, QWidget*) override {
    ++setups;
    return false;
  }
  // Empty by default, which makes RunPrintDialog refuse. Set it before the print command to have a
  // PDF file written.
  QString pdfPath;
  int printDialogs = 0, previews = 0, setups = 0;
};

// One running program: the application started with no arguments, every service faked.
struct Program {
  // The fakes come first: InitInstance can already report messages, and the application is never
  // handed the fakes explicitly, so they have to exist before it starts.
  explicit Program(const QStringList& arguments = {}) {
    fakes = std::make_unique<CFakeServices>();
    app = std::make_unique<CQuelvoApp>(false);
    started = app->InitInstance(arguments);
    // The frame starts maximised; a normal 800 x 600 window gives the tests the same client area
    // each time. When the start-up fails none of this is done, so a test that expects a window can
    // look at `started` first.
    if (started) {
      app->SetPrintDialogs(&printDialogs);
      app->Frame().resize(800, 600);
      app->Frame().showNormal();
    }
  }
  // The application has to go before the fakes it reports to. Left to the members' own
  // destruction, which runs in reverse order of declaration, `fakes` would go before `app`; the
  // explicit resets turn that round. `printDialogs` is still alive here, since members are
  // destroyed only after this body.
  ~Program() {
    app->ExitInstance();
    app.reset();
    fakes.reset();
  }
  CMainFrame& frame() { return app->Frame(); }
  CQuelvoDoc& doc() { return app->Document(); }

  std::unique_ptr<CQuelvoApp> app;
  bool started = false;
  std::unique_ptr<CFakeServices> fakes;
  CFakePrintDialogs printDialogs;
};

// Menu items as "text|id|enabled|checked"; "-" for a separator, ">text" and "<" around a
// submenu.
QStringList DescribeMenu(CMainFrame& frame, QMenu* menu) {
  QStringList out;
  // Qt sends this signal when a menu is about to open. Emitting it by hand lets the frame bring
  // the items up to date, so their states can be read without a menu on screen.
  emit menu->aboutToShow();
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      out << "-";
    } else if (action->menu()) {
      out << ">" + action->text();
      // The recursion emits the signal for the submenu as well, so its items are as fresh as those
      // of the menu around it.
      out << DescribeMenu(frame, action->menu());
      out << "<";
    } else {
      // An item that is on and checked gives "Puntos originales|32776|on|x"; an unchecked one ends
      // in an empty field, so splitting at "|" gives four fields either way.
      out << QStringLiteral("%1|%2|%3|%4")
                 .arg(action->text())
                 .arg(CMainFrame::CommandOf(action))
                 .arg(action->isEnabled() ? "on" : "off")
                 .arg(action->isChecked() ? "x" : "");
    }
  }
  return out;
}

// Puts the whole menu bar into one flat list, where "#" marks the start of each top menu, so that
// one comparison covers texts, order, ids and states.
QStringList DescribeMenuBar(CMainFrame& frame) {
  QStringList out;
  for (QAction* top : frame.menuBar()->actions()) {
    out << "#" + top->text();
    out << DescribeMenu(frame, top->menu());
  }
  return out;
}

// Searches all descendants of the widget and returns the first action with this id, or null when
// there is none. Unlike MenuAction it refreshes nothing.
QAction* FindAction(QWidget* widget, UINT id) {
  for (QAction* action : widget->findChildren<QAction*>()) {
    if (CMainFrame::CommandOf(action) == id) return action;
  }
  return nullptr;
}

// Emits aboutToShow on each menu before looking into it, so the enabled and checked states of the
// returned action are current. Submenus are found too, because findChildren goes down the whole
// tree. Returns null when no menu has the command.
QAction* MenuAction(CMainFrame& frame, UINT id) {
  for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>()) {
    emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
      if (CMainFrame::CommandOf(action) == id) return action;
    }
  }
  return nullptr;
}

// Latin-1 gives one character per byte and the file is not opened in text mode, so comparing two
// results compares the bytes, line ends included. Two unreadable files would give equal strings; a
// caller that compares files should also check that the content starts as expected.
QString ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<unreadable>");
  return QString::fromLatin1(f.readAll());
}

// Opening for writing truncates, so a second call replaces the old content. A failed QVERIFY marks
// the test as failed but returns only from this helper; the caller carries on. The file is flushed
// and closed when `f` goes out of scope.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Counts the page objects by their "/Type /Page" entry. The (?!s) keeps out "/Type /Pages", the
// node that groups them, which would otherwise make a one-page file count as two. It is a plain
// text search, so it needs those entries uncompressed in the file. Returns -1 when the file does
// not open, which matches no expected count.
int PdfPageCount(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray pdf = f.readAll();
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
  return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// Three points that are not on one line, with coordinates in eighths, which a float holds exactly.
// Tests that use them expect a point count of 3.
void AddPoints(CQuelvoDoc& doc) {
  doc.AddPoint(0.25f, 0.5f);
  doc.AddPoint(0.75f, 0.125f);
  doc.AddPoint(0.5f, 0.875f);
}

}  // namespace

// Every test starts its own program, mostly through Program, and drives it by commands, clicks or
// keys; the fakes then tell which dialogs and messages came up. The tests share only the settings
// file and the directory in `m_dir`, and init() resets both. Tests that need the application
// without a window, or before it is resized, build CQuelvoApp themselves, with a CFakeServices
// declared before it.
class ShellTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and, for functions with a _data partner, before
  // each row.
  void init() {
    // Every test starts from an empty recent-file list.
    auto settings = CQuelvoApp::OpenSettings();
    // Removing the section's name removes all the entries under it.
    settings->remove(QString::fromUtf8(kRecentFileSection));
    // Assigning the new directory destroys the previous QTemporaryDir, which deletes the files the
    // last test left.
    m_dir = std::make_unique<QTemporaryDir>();
  }

  void settingsLiveUnderTheProgramsKey() {
    auto settings = CQuelvoApp::OpenSettings();
    QCOMPARE(settings->organizationName(),
             QStringLiteral("Local AppWizard-Generated Applications"));
    QCOMPARE(settings->applicationName(), QStringLiteral("quelvo"));
    // The recent files are kept in this file, so XDG_CONFIG_HOME decides which list the tests read
    // and clear.
    QVERIFY(settings->fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
  }

  void startsUntitledReadyAndMaximized() {
    CFakeServices fakes;
    CQuelvoApp app(false);
    QVERIFY(app.InitInstance({}));
    // "[*]" is Qt's place for the mark of a modified document. windowTitle() returns the raw text,
    // so the marker appears in every caption these tests expect although the user does not see it.
    QCOMPARE(app.Frame().windowTitle(), QStringLiteral("Sin título[*] - quelvo"));
    QCOMPARE(app.Frame().MessageText(), QStringLiteral("Preparado"));
    // windowState() is a set of flags, so the maximised one is tested on its own and others may be
    // set beside it.
    QVERIFY(app.Frame().windowState() & Qt::WindowMaximized);
    QCOMPARE(app.Frame().toolBarArea(app.Frame().ToolBar()), Qt::TopToolBarArea);
    QCOMPARE(app.Frame().Indicators().size(), size_t{3});
    app.ExitInstance();
  }

  // Restoring the maximised window gives a normal one that fits the screen with room for a
  // window manager's frame and title bar on every side.
  void restoredWindowFitsTheScreenWithItsFrame() {
    CFakeServices fakes;
    CQuelvoApp app(false);
    QVERIFY(app.InitInstance({}));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The geometry a maximised window goes back to. It leaves out the window manager's frame,
    // which is why the margins are added by hand below.
    const QRect normal = app.Frame().normalGeometry();
    constexpr int kBorder = 8;
    constexpr int kTitleBar = 40;
    // The rectangle grows by 8 pixels at the left, right and bottom and by 40 at the top. A normal
    // geometry of 800 x 600 at 100,100 would need 816 x 648 at 92,60 to lie on the screen.
    QVERIFY2(available.contains(normal.adjusted(-kBorder, -kTitleBar, kBorder, kBorder)),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(normal.x())
                            .arg(normal.y())
                            .arg(normal.width())
                            .arg(normal.height())));
    app.Frame().showNormal();
    // The new size arrives through window events, so the comparison is retried for a while instead
    // of being made once.
    QTRY_COMPARE(app.Frame().geometry(), normal);
    app.ExitInstance();
  }

  void menuTableWithStatesAndCheckMarks() {
    Program p;
    const QStringList expected = {
        "#&Archivo",
        "&Nuevo\tCtrl+N|57600|on|",
        "&Abrir...\tCtrl+A|57601|on|",
        "&Guardar\tCtrl+G|57603|on|",
        "Guardar c&omo...|57604|on|",
        "-",
        "&Imprimir...\tCtrl+I|57607|on|",
        "&Presentación preliminar|57609|on|",
        "Con&figurar impresora...|57606|on|",
        "-",
        "Exportar puntos...|32772|on|",
        "Importar puntos...|32774|on|",
        "-",
        "Archivo reciente|57616|off|",
        "-",
        "&Salir|57665|on|",
        "#&Editar",
        "&Deshacer\tCtrl+Z|57643|off|",
        "-",
        "Cor&tar\tCtrl+X|57635|off|",
        "&Copiar\tCtrl+C|57634|off|",
        "&Pegar\tCtrl+V|57637|off|",
        "#Herramientas",
        "Generar puntos...|32771|on|",
        "Borrar puntos|32783|on|",
        ">Introducir puntos",
        "Raton|32784|on|",
        "Teclado|32785|off|",
        "<",
        "Mover puntos|32787|on|",
        "-",
        "Resolver MST|32773|on|",
        "Resolver Steiner aleatorio...|32775|on|",
        "Resolver Steiner A1...|32782|on|",
        "Resolver contorno|32780|on|",
        "-",
        "Resolver Steiner FST|32788|on|",
        "Resolver Steiner óptimo...|32789|on|",
        "#&Ver",
        "Puntos originales|32776|on|x",
        "Puntos de Steiner|32777|on|x",
        "Red Minima(MST)|32778|on|x",
        "Red Steiner|32779|on|x",
        "Contorno|32781|on|x",
        "Numeracion|32786|on|",
        "Red FST|32790|on|x",
        "Red óptima|32791|on|x",
        "-",
        "Barra de &herramientas|59392|on|x",
        "Barra de &estado|59393|on|x",
        "#Ay&uda",
        "&Acerca de quelvo...|57664|on|",
    };
    QCOMPARE(DescribeMenuBar(p.frame()), expected);

    // The check marks follow the update handlers after each toggle.
    for (UINT id : {ID_SHOW_MST, ID_SHOW_NUMBERS, ID_MOUSE_INPUT, ID_VIEW_STATUS_BAR,
                    ID_SHOW_FST_NET, ID_SHOW_OPTIMAL_TREE}) {
      // One trigger flips each state of the table above: the MST, the status bar and the two new
      // layers go from on to off, the numbering and the mouse input from off to on.
      MenuAction(p.frame(), id)->trigger();
    }
    // Looks the action up again each time, because the search is what refreshes the check mark.
    auto checked = [&p](UINT id) { return MenuAction(p.frame(), id)->isChecked(); };
    QVERIFY(!checked(ID_SHOW_MST));
    QVERIFY(checked(ID_SHOW_NUMBERS));
    QVERIFY(checked(ID_MOUSE_INPUT));
    QVERIFY(!checked(ID_VIEW_STATUS_BAR));
    QVERIFY(!checked(ID_SHOW_FST_NET));
    QVERIFY(!checked(ID_SHOW_OPTIMAL_TREE));
    QVERIFY(!p.app->View().m_bShowFstNet);
    QVERIFY(!p.app->View().m_bShowOptimalTree);
    // Only the optimum is switched back on, which shows that the two new layers do not share a
    // flag.
    MenuAction(p.frame(), ID_SHOW_OPTIMAL_TREE)->trigger();
    QVERIFY(checked(ID_SHOW_OPTIMAL_TREE));
    QVERIFY(!checked(ID_SHOW_FST_NET));
    // isHidden() tells that the bar itself was hidden; isVisible() would also be false if just the
    // window around it were not shown.
    QVERIFY(p.frame().statusBar()->isHidden());
    // Moving points and entering them with the mouse exclude each other: choosing one clears the
    // check mark of the other.
    MenuAction(p.frame(), ID_MOVE_POINTS)->trigger();
    QVERIFY(!checked(ID_MOUSE_INPUT));
    QVERIFY(checked(ID_MOVE_POINTS));
    MenuAction(p.frame(), ID_VIEW_TOOLBAR)->trigger();
    QVERIFY(p.frame().ToolBar()->isHidden());
    QVERIFY(!checked(ID_VIEW_TOOLBAR));
  }

  // Five files are opened and the menu keeps four, newest first: e, d, c, b. The oldest, a.txt,
  // drops out.
  void recentFilesReplaceThePlaceholder() {
    Program p;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
      const QString path = m_dir->filePath(name);
      WriteFile(path, "NUMERO DE PUNTOS\r\n1\r\nPUNTOS\r\n0.5   0.5\r\n");
      QVERIFY(p.app->OpenDocumentFile(path));
    }
    const QStringList items = DescribeMenu(p.frame(), p.frame().FileMenu());
    // The first entry comes two places after "Importar puntos...", with the separator between
    // them.
    const int first = static_cast<int>(items.indexOf("Importar puntos...|32774|on|")) + 2;
    const char* names[] = {"e.txt", "d.txt", "c.txt", "b.txt"};
    for (int i = 0; i < 4; ++i) {
      const QStringList fields = items[first + i].split('|');
      // Each text starts with its number as mnemonic, "&1 " to "&4 ", and ends with the file's
      // name even when the path before it is shortened.
      QVERIFY2(fields[0].startsWith(QStringLiteral("&%1 ").arg(i + 1)), qPrintable(fields[0]));
      QVERIFY2(fields[0].endsWith(names[i]), qPrintable(fields[0]));
      // The ids run on from ID_FILE_MRU_FILE1, so the command alone tells which entry was chosen.
      QCOMPARE(fields[1], QString::number(ID_FILE_MRU_FILE1 + i));
      QCOMPARE(fields[2], QStringLiteral("on"));
    }
    // A separator straight after the fourth entry shows that there is no fifth.
    QCOMPARE(items[first + 4], QStringLiteral("-"));
    // The list itself keeps the full paths; only the menu shortens them.
    QCOMPARE(p.app->RecentFiles()[0], m_dir->filePath("e.txt"));
    QCOMPARE(p.app->RecentFiles()[3], m_dir->filePath("b.txt"));
  }

  void recentFileNamesAreShortened_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short") << "/tmp/a.txt"
                           << "/tmp/a.txt";
    // The limit is 30 characters and this path has 47. Whole directories are dropped from the
    // front: the result has 28, and keeping "/proyectos" as well would make it 38.
    QTest::newRow("long") << "/home/usuario/proyectos/steiner/datos/campo.txt"
                          << "/.../steiner/datos/campo.txt";
    // The name alone has 44 characters, more than the limit, yet it is shown whole without any
    // directory: a file name is not cut.
    QTest::newRow("long name") << "/home/u/un_nombre_de_fichero_muy_largo_de_verdad.txt"
                               << "un_nombre_de_fichero_muy_largo_de_verdad.txt";
  }
  void recentFileNamesAreShortened() {
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QCOMPARE(CRecentFileList::AbbreviateName(path, 30), shown);
    CRecentFileList list("x", 4);
    // A single "&" in a menu text marks the mnemonic, so one in a file name has to be doubled to
    // be shown as itself.
    list.Add("/srv/a&b.txt");
    // A file in the directory given as second argument is shown by its name alone; from another
    // directory the path stays in front.
    QCOMPARE(list.MenuText(0, "/srv"), QStringLiteral("&1 a&&b.txt"));
    QCOMPARE(list.MenuText(0, "/elsewhere"), QStringLiteral("&1 /srv/a&&b.txt"));
  }

  // The order counts as well as the keys. toString() without arguments gives Qt's portable names,
  // so the Spanish translations do not change the expected texts.
  void acceleratorTable() {
    Program p;
    QStringList keys;
    for (QShortcut* s : p.frame().Shortcuts()) keys << s->key().toString();
    QCOMPARE(keys, QStringList({"Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+P", "Ctrl+Z", "Ctrl+X",
                                "Ctrl+C", "Ctrl+V", "Alt+Backspace", "Shift+Del", "Ctrl+Ins",
                                "Shift+Ins", "F6", "Shift+F6"}));
  }

  void acceleratorsActOrDoNothing() {
    Program p;
    // Qt gives shortcuts only to the active window; pressed earlier, the keys would do nothing and
    // the checks on inert keys would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(&p.frame()));
    AddPoints(p.doc());
    // Taken after the points are added, so that any later difference comes from a key.
    const long updates = p.doc().UpdateCount();
    auto press = [&p](Qt::Key key, Qt::KeyboardModifiers mods) {
      QTest::keyClick(&p.frame(), key, mods);
    };

    // Keys bound to nothing, or to commands without a handler.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> inert[] = {
        {Qt::Key_A, Qt::ControlModifier},    {Qt::Key_G, Qt::ControlModifier},
        {Qt::Key_I, Qt::ControlModifier},    {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_X, Qt::ControlModifier},    {Qt::Key_C, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier},    {Qt::Key_Backspace, Qt::AltModifier},
        {Qt::Key_Delete, Qt::ShiftModifier}, {Qt::Key_Insert, Qt::ControlModifier},
        {Qt::Key_Insert, Qt::ShiftModifier}, {Qt::Key_F6, Qt::NoModifier},
        {Qt::Key_F6, Qt::ShiftModifier},
    };
    for (auto [key, mods] : inert) press(key, mods);
    // An inert key may open no file dialog, no print dialog and no message, and may not change or
    // update the document. Everything is checked after the whole list, so a failure here does not
    // name the key.
    QVERIFY(p.fakes->files.m_requests.empty());
    QCOMPARE(p.printDialogs.printDialogs, 0);
    QVERIFY(p.fakes->messages.m_messages.empty());
    QCOMPARE(p.doc().m_nPoints, 3);
    QCOMPARE(p.doc().UpdateCount(), updates);

    press(Qt::Key_O, Qt::ControlModifier);
    // The requests pile up in the fake: the first belongs to Ctrl+O, the second to Ctrl+S.
    QCOMPARE(p.fakes->files.m_requests.size(), size_t{1});
    QVERIFY(p.fakes->files.m_requests[0].open);
    press(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(p.fakes->files.m_requests.size(), size_t{2});
    QVERIFY(!p.fakes->files.m_requests[1].open);
    // `pdfPath` is empty, so the dialog counts as cancelled and no page is printed.
    press(Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(p.printDialogs.printDialogs, 1);
    // The document is still untitled here; without another title first, the caption would be right
    // even if Ctrl+N did nothing.
    p.doc().SetTitle("otro");
    press(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(p.frame().windowTitle(), QStringLiteral("Sin título[*] - quelvo"));
  }

  void toolbarItemsAndPressedButtons() {
    Program p;
    QToolBar* bar = p.frame().ToolBar();
    QList<UINT> ids;
    for (QAction* action : bar->actions()) ids << CMainFrame::CommandOf(action);
    // A 0 is a separator, which carries no command.
    QCOMPARE(ids, QList<UINT>({32771, 32784, 32787, 0, 32773, 32782, 0, 32778, 32779, 32786, 0,
                               32788, 32789}));
    QVERIFY(bar->isMovable());
    QVERIFY(bar->isFloatable());
    QCOMPARE(bar->allowedAreas(), Qt::AllToolBarAreas);
    QCOMPARE(bar->iconSize(), QSize(16, 15));

    // The bar makes a button for each action; this finds the one the user would click, to read its
    // pressed state or click it.
    auto button = [bar](UINT id) {
      return qobject_cast<QToolButton*>(bar->widgetForAction(FindAction(bar, id)));
    };
    // The specified buttons have no tooltip; the two added ones say what they do. Every button
    // has a picture of its own.
    QList<QImage> pictures;
    for (QAction* action : bar->actions()) {
      if (action->isSeparator()) continue;
      const UINT id = CMainFrame::CommandOf(action);
      if (id == ID_SOLVE_STEINER_FST) {
        QCOMPARE(action->toolTip(),
                 QStringLiteral("Resolver Steiner FST: calcula la red de "
                                "Steiner por concatenación de árboles completos"));
      } else if (id == ID_SOLVE_STEINER_OPTIMAL) {
        QCOMPARE(
            action->toolTip(),
            QStringLiteral("Resolver Steiner óptimo: calcula la red de Steiner mínima exacta"));
      } else {
        // When no tooltip is set, QAction falls back on its text, so an empty result needs an
        // action without text too.
        QVERIFY(action->toolTip().isEmpty());
      }
      // value(0) gives an invalid size when the icon has no picture at all, so the comparison
      // fails cleanly instead of reading past an empty list.
      QCOMPARE(action->icon().availableSizes().value(0), QSize(16, 15));
      const QImage picture = action->icon().pixmap(QSize(16, 15)).toImage();
      // The images are compared by their pixels with those of the buttons before, so two commands
      // cannot share a drawing.
      QVERIFY2(!pictures.contains(picture), qPrintable(QString::number(id)));
      pictures << picture;
    }
    QVERIFY(button(ID_SHOW_MST)->isChecked());
    QVERIFY(button(ID_SHOW_STEINER_NET)->isChecked());
    QVERIFY(!button(ID_SHOW_NUMBERS)->isChecked());
    QVERIFY(!button(ID_MOUSE_INPUT)->isChecked());
    QVERIFY(!button(ID_SOLVE_MST)->isChecked());

    // A click goes the same way as the menu command: it changes the view's flag, and the button
    // then follows that flag.
    QTest::mouseClick(button(ID_SHOW_MST), Qt::LeftButton);
    QTest::mouseClick(button(ID_MOUSE_INPUT), Qt::LeftButton);
    QVERIFY(!button(ID_SHOW_MST)->isChecked());
    QVERIFY(button(ID_MOUSE_INPUT)->isChecked());
    QVERIFY(!p.app->View().m_bShowMst);
    QVERIFY(p.app->View().m_bMouseInput);
    QTest::mouseClick(button(ID_MOVE_POINTS), Qt::LeftButton);
    QVERIFY(!button(ID_MOUSE_INPUT)->isChecked());
    QVERIFY(button(ID_MOVE_POINTS)->isChecked());
    // Clicking the MST button solves; the button does not stay down.
    AddPoints(p.doc());
    QTest::mouseClick(button(ID_SOLVE_MST), Qt::LeftButton);
    QVERIFY(p.doc().m_pMstAdj);
    // Solving is an action and not a state, so its button may not look pressed even though the
    // tree now exists.
    QVERIFY(!button(ID_SOLVE_MST)->isChecked());
  }

  void promptsInTheMessagePane() {
    Program p;
    QCOMPARE(p.frame().MessageText(), QStringLiteral("Preparado"));
    QToolButton* generate = qobject_cast<QToolButton*>(
        p.frame().ToolBar()->widgetForAction(FindAction(p.frame().ToolBar(), ID_SOLVE_MST)));
    QVERIFY(generate);
    // Pointing at the button is not enough: the prompt appears while the button is held down and
    // goes when it is released.
    QTest::mouseMove(generate);
    QCOMPARE(p.frame().MessageText(), QStringLiteral("Preparado"));
    QTest::mousePress(generate, Qt::LeftButton);
    QCOMPARE(p.frame().MessageText(), QStringLiteral("Encuentra el arbol de minimo tendido"));
    // Releasing over the button also completes the click, so the solve command runs, here on an
    // empty document; the pane still has to end on "Preparado".
    QTest::mouseRelease(generate, Qt::LeftButton);
    QCOMPARE(p.frame().MessageText(), QStringLiteral("Preparado"));

    // A highlighted menu item shows its prompt; closing the menu shows "Preparado" again.
    const std::pair<UINT, const char*> prompts[] = {
        {ID_GENERATE_POINTS, "Genera una red aleatoria con n puntos."},
        {ID_SOLVE_STEINER_A1, "Algoritmo 1"},
        {ID_KEYBOARD_INPUT, "Introduce puntos a traves del teclado"},
        {ID_SHOW_NUMBERS, "Numera los nodos"},
        {ID_SOLVE_STEINER_FST, "Calcula la red de Steiner por concatenación de árboles completos"},
        {ID_SOLVE_STEINER_OPTIMAL, "Calcula la red de Steiner mínima exacta"},
        {ID_SHOW_FST_NET, "Muestra la red FST"},
        {ID_FILE_NEW, "Crea un documento nuevo"},
    };
    for (auto [id, text] : prompts) {
      QAction* action = MenuAction(p.frame(), id);
      // The menu that owns the action is needed because the signal below is the menu's and not the
      // action's.
      auto* menu = qobject_cast<QMenu*>(action->parent());
      QVERIFY(menu);
      // Stands for moving the highlight onto the item, without opening the menu.
      emit menu->hovered(action);
      QCOMPARE(p.frame().MessageText(), QString::fromUtf8(text));
    }
    // The last prompt shown came from "&Nuevo", an item of this menu, so its closing is what has
    // to clear the pane.
    emit p.frame().FileMenu()->aboutToHide();
    QCOMPARE(p.frame().MessageText(), QStringLiteral("Preparado"));
  }

  void saveWritesThePointTableAndOpenReadsItBack() {
    const QString saved = m_dir->filePath("campo.txt");
    const QString exported = m_dir->filePath("exportado.txt");
    {
      Program p;
      AddPoints(p.doc());
      // Solved before saving, so that the later checks can tell whether saving or "&Nuevo" throws
      // a result away.
      p.doc().OnSolveMst();
      p.fakes->files.m_path = saved.toStdString();
      // The document has no path yet, so "&Guardar" has to ask for one, as "Guardar c&omo..."
      // does.
      p.frame().OnCommand(ID_FILE_SAVE);
      QCOMPARE(p.fakes->files.m_requests.size(), size_t{1});
      const FileDialogRequest& request = p.fakes->files.m_requests[0];
      QVERIFY(!request.open);
      QVERIFY(request.promptOverwrite);
      // No extension is added to what the user types: further down, "otro" is saved under exactly
      // that name.
      QVERIFY(request.defaultExtension.empty());
      QCOMPARE(request.filters.size(), size_t{1});
      QCOMPARE(request.filters[0].description, std::string("Todos los archivos (*.*)"));
      QCOMPARE(p.frame().windowTitle(), QStringLiteral("campo.txt[*] - quelvo"));
      QCOMPARE(p.app->RecentFiles()[0], saved);

      // The saved file is byte for byte what "Exportar puntos..." writes.
      QVERIFY(p.doc().ExportPointsTo(exported.toStdString()));
      QCOMPARE(ReadAll(saved), ReadAll(exported));
      QVERIFY(ReadAll(saved).startsWith("NUMERO DE PUNTOS\r\n3\r\nPUNTOS\r\n"));

      // "&Guardar" again writes to the same file without asking; the points stay.
      p.doc().AddPoint(0.125f, 0.25f);
      p.frame().OnCommand(ID_FILE_SAVE);
      // Still the one request from the first save: the document remembered its path.
      QCOMPARE(p.fakes->files.m_requests.size(), size_t{1});
      // The header now says 4, so the file was rewritten with the new point and not left as it
      // was.
      QVERIFY(ReadAll(saved).startsWith("NUMERO DE PUNTOS\r\n4\r\n"));
      QVERIFY(p.doc().m_pMstAdj);

      // "Guardar c&omo..." always asks.
      const QString other = m_dir->filePath("otro");
      p.fakes->files.m_path = other.toStdString();
      p.frame().OnCommand(ID_FILE_SAVE_AS);
      QCOMPARE(p.fakes->files.m_requests.size(), size_t{2});
      QCOMPARE(ReadAll(other), ReadAll(saved));
      QCOMPARE(p.frame().windowTitle(), QStringLiteral("otro[*] - quelvo"));

      // "&Nuevo" retitles and keeps every point and result.
      p.frame().OnCommand(ID_FILE_NEW);
      QCOMPARE(p.frame().windowTitle(), QStringLiteral("Sin título[*] - quelvo"));
      QCOMPARE(p.doc().m_nPoints, 4);
      QVERIFY(p.doc().m_pMstAdj);
      // The path is cleared together with the caption, so the document no longer belongs to the
      // file it was saved in.
      QVERIFY(p.doc().GetPathName().empty());
      QVERIFY(p.fakes->messages.m_messages.empty());
    }
    {
      // The first program ended with its block, so whatever this one knows of the points comes
      // from the file.
      Program p;
      p.fakes->files.m_path = saved.toStdString();
      p.frame().OnCommand(ID_FILE_OPEN);
      const FileDialogRequest& request = p.fakes->files.m_requests.at(0);
      QVERIFY(request.open);
      QCOMPARE(request.filters.at(0).description, std::string("Todos los archivos (*.*)"));
      QCOMPARE(p.doc().m_nPoints, 4);
      QCOMPARE(p.doc().m_pPoints[0].x, 0.25f);
      QCOMPARE(p.doc().m_pPoints[0].y, 0.5f);
      // Index 3 is the point added before the second save; with index 0 it shows that the order of
      // the points is kept.
      QCOMPARE(p.doc().m_pPoints[3].x, 0.125f);
      QCOMPARE(p.doc().m_pPoints[3].y, 0.25f);
      QCOMPARE(p.frame().windowTitle(), QStringLiteral("campo.txt[*] - quelvo"));
      QCOMPARE(p.app->RecentFiles()[0], saved);
      QVERIFY(p.fakes->messages.m_messages.empty());
    }
  }

  void openRefusesAFileThatIsNoTable() {
    Program p;
    const QString good = m_dir->filePath("bueno.txt");
    WriteFile(good, "NUMERO DE PUNTOS\r\n2\r\nPUNTOS\r\n0.5   0.25\r\n0.75   1.5\r\n");
    QVERIFY(p.app->OpenDocumentFile(good));
    p.doc().OnSolveMst();
    const QString bad = m_dir->filePath("malo.txt");
    WriteFile(bad, "esto no es una tabla\n");

    // The first pass opens a bad file through the dialog, the second one through the recent list.
    // The same checks follow both, so the second also shows that the first left the document
    // whole.
    for (bool viaRecent : {false, true}) {
      if (viaRecent) {
        // A file listed among the recent ones that has become unreadable as a table.
        WriteFile(good, "NUMERO DE PUNTOS\r\n5\r\nPUNTOS\r\n0.5   0.25\r\n");
        // The first entry is the good file, since the refused one never got in front of it. Its
        // header now promises 5 points and only one follows.
        p.frame().OnCommand(ID_FILE_MRU_FILE1);
      } else {
        p.fakes->files.m_path = bad.toStdString();
        p.frame().OnCommand(ID_FILE_OPEN);
      }
      // Messages add up over the passes: one after the first, two after the second.
      QCOMPARE(p.fakes->messages.m_messages.size(), size_t{viaRecent ? 2u : 1u});
      QCOMPARE(p.fakes->messages.m_messages.back().caption, std::string("error"));
      // Points, tree and caption are still those of the good file as first read, so a refused
      // table may not touch the document, not even in part.
      QCOMPARE(p.doc().m_nPoints, 2);
      QCOMPARE(p.doc().m_pPoints[1].y, 1.5f);
      QVERIFY(p.doc().m_pMstAdj);
      QCOMPARE(p.frame().windowTitle(), QStringLiteral("bueno.txt[*] - quelvo"));
    }
    // The unreadable recent file left the list; the refused one never joined it.
    QCOMPARE(p.app->RecentFiles().Count(), 0);
  }

  void recentListSurvivesARestart() {
    const QString a = m_dir->filePath("a.txt");
    const QString b = m_dir->filePath("b.txt");
    WriteFile(a, "NUMERO DE PUNTOS\r\n1\r\nPUNTOS\r\n0.5   0.5\r\n");
    WriteFile(b, "NUMERO DE PUNTOS\r\n2\r\nPUNTOS\r\n0.5   0.5\r\n1   2\r\n");
    {
      Program p;
      QVERIFY(p.app->OpenDocumentFile(a));
      QVERIFY(p.app->OpenDocumentFile(b));
    }  // the program ends here and stores its list
    {
      auto settings = CQuelvoApp::OpenSettings();
      settings->beginGroup("Recent File List");
      // File1 is the newest entry. The keys are written out here because a list stored by one run
      // must be found by the next.
      QCOMPARE(settings->value("File1").toString(), b);
      QCOMPARE(settings->value("File2").toString(), a);
      QVERIFY(!settings->contains("File3"));
    }
    // A second start reads the list back from the settings, in the same order.
    Program p;
    QCOMPARE(p.app->RecentFiles().Count(), 2);
    QCOMPARE(p.app->RecentFiles()[0], b);
    QCOMPARE(p.app->RecentFiles()[1], a);
    // The second entry opens like "&Abrir..." and moves to the top.
    p.frame().OnCommand(ID_FILE_MRU_FILE1 + 1);
    // One point is what a.txt holds, while b.txt holds two, so the right file was opened.
    QCOMPARE(p.doc().m_nPoints, 1);
    QCOMPARE(p.frame().windowTitle(), QStringLiteral("a.txt[*] - quelvo"));
    QCOMPARE(p.app->RecentFiles()[0], a);
  }

  // The action is held as an int so that the column needs no registered type. Rows with an error
  // put 0 there, which is not compared, since commandLine() stops at the error. For help and
  // version the file and PDF columns are not compared either.
  void commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<bool>("error");
    using A = CCommandLineInfo::Action;
    QTest::newRow("none") << QStringList{} << int(A::kFileNew) << ""
                          << "" << false;
    QTest::newRow("file") << QStringList{"t.txt"} << int(A::kFileOpen) << "t.txt"
                          << "" << false;
    QTest::newRow("print") << QStringList{"-p", "t.txt"} << int(A::kFilePrint) << "t.txt"
                           << "" << false;
    // Without a file the switch is still valid: it prints a new document.
    QTest::newRow("print new") << QStringList{"--print"} << int(A::kFilePrint) << ""
                               << "" << false;
    // Giving a PDF file is enough to ask for printing; --print is not needed beside it.
    QTest::newRow("print to") << QStringList{"t.txt", "--print-to=o.pdf"} << int(A::kFilePrint)
                              << "t.txt"
                              << "o.pdf" << false;
    QTest::newRow("print to, two words")
        << QStringList{"--print-to", "o.pdf"} << int(A::kFilePrint) << ""
        << "o.pdf" << false;
    QTest::newRow("print to, nothing") << QStringList{"--print-to"} << 0 << ""
                                       << "" << true;
    QTest::newRow("unknown") << QStringList{"--verbose"} << 0 << ""
                             << "" << true;
    QTest::newRow("two files") << QStringList{"a", "b"} << 0 << ""
                               << "" << true;
    QTest::newRow("print to, empty") << QStringList{"--print-to="} << 0 << ""
                                     << "" << true;
    QTest::newRow("unknown short") << QStringList{"-x"} << 0 << ""
                                   << "" << true;
    QTest::newRow("help") << QStringList{"--help"} << int(A::kHelp) << ""
                          << "" << false;
    // Help wins over a file given with it.
    QTest::newRow("help, short, with a file") << QStringList{"t.txt", "-h"} << int(A::kHelp) << ""
                                              << "" << false;
    QTest::newRow("version") << QStringList{"--version"} << int(A::kVersion) << ""
                             << "" << false;
    QTest::newRow("version, short") << QStringList{"-v"} << int(A::kVersion) << ""
                                    << "" << false;
  }
  void commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, file);
    QFETCH(QString, pdf);
    QFETCH(bool, error);
    const CCommandLineInfo info = ParseCommandLine(arguments);
    // Only the presence of an error is compared, not its wording.
    QCOMPARE(!info.error.isEmpty(), error);
    if (error) return;
    QCOMPARE(int(info.action), action);
    if (action == int(CCommandLineInfo::Action::kHelp) ||
        action == int(CCommandLineInfo::Action::kVersion))
      return;
    QCOMPARE(info.fileName, file);
    QCOMPARE(info.printToFile, pdf);
  }

  void startUpWithAFile() {
    const QString table = m_dir->filePath("inicio.txt");
    WriteFile(table, "NUMERO DE PUNTOS\r\n3\r\nPUNTOS\r\n0   0\r\n1   0\r\n0   1\r\n");
    {
      // The braces end this program before the next fakes are made, so that two sets of fake
      // services never exist together.
      Program p({table});
      QVERIFY(p.started);
      QCOMPARE(p.doc().m_nPoints, 3);
      QCOMPARE(p.frame().windowTitle(), QStringLiteral("inicio.txt[*] - quelvo"));
    }
    // A file that does not open ends the start-up.
    CFakeServices fakes;
    CQuelvoApp app(false);
    // False from InitInstance means that there is nothing more to run; the exit code tells why.
    // Here it is 1, with exactly one message.
    QVERIFY(!app.InitInstance({m_dir->filePath("no-existe.txt")}));
    QCOMPARE(app.ExitCode(), 1);
    QCOMPARE(fakes.messages.m_messages.size(), size_t{1});
  }

  void printSwitchPrintsOnePageWithoutTheWindow() {
    const QString table = m_dir->filePath("p.txt");
    WriteFile(table, "NUMERO DE PUNTOS\r\n3\r\nPUNTOS\r\n0   0\r\n1   0\r\n0   1\r\n");
    const QString pdf = m_dir->filePath("p.pdf");
    CFakeServices fakes;
    CQuelvoApp app(false);
    // InitInstance returns false after a successful print too, because the program has no window
    // to keep running. Success shows in the exit code 0, the absence of messages and the single
    // page.
    QVERIFY(!app.InitInstance({table, "--print-to=" + pdf}));
    QCOMPARE(app.ExitCode(), 0);
    QVERIFY(!app.Frame().isVisible());
    QCOMPARE(PdfPageCount(pdf), 1);
    QVERIFY(fakes.messages.m_messages.empty());

    // A PDF file that cannot be written is reported and the status says so.
    CQuelvoApp failing(false);
    // No table is given, so an empty document is printed; it fails because the directory does not
    // exist. The message count starts from the zero checked above and goes on through the runs
    // below.
    QVERIFY(!failing.InitInstance({"--print-to=" + m_dir->filePath("no/such/dir/p.pdf")}));
    QCOMPARE(failing.ExitCode(), 1);
    QCOMPARE(fakes.messages.m_messages.size(), size_t{1});

    // So is a PDF file that does not take the whole page (a full disk): the file that was
    // there stays as it was.
    {
      // The page needs more than 1024 bytes, so writing it is cut short. The limit object lives
      // only in this block.
      const CFileSizeLimit limit(1024);
      CQuelvoApp cut(false);
      QVERIFY(!cut.InitInstance({table, "--print-to=" + pdf}));
      QCOMPARE(cut.ExitCode(), 1);
    }
    QCOMPARE(fakes.messages.m_messages.size(), size_t{2});
    // The one page is that of the first, successful run: the cut one wrote to the same path and
    // must not have replaced it.
    QCOMPARE(PdfPageCount(pdf), 1);
    // On Linux every write to /dev/full fails for lack of space. Systems without the device leave
    // this part out.
    if (QFile::exists("/dev/full")) {
      CQuelvoApp full(false);
      QVERIFY(!full.InitInstance({table, "--print-to=/dev/full"}));
      QCOMPARE(full.ExitCode(), 1);
    }
  }

  void printResolution_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<int>("dpi");
    // 600 / 7.5 = 80 and 400 / 10 = 40 dots per inch would do, but the resolution does not go
    // below 96.
    QTest::newRow("fits at 96") << QSize(600, 400) << QSizeF(7.5, 10.0) << 96;
    // The width decides: 1500 / 7.5 = 200, against 700 / 10 = 70 for the height.
    QTest::newRow("too wide") << QSize(1500, 700) << QSizeF(7.5, 10.0) << 200;
    // The height decides and is rounded up: 1201 / 10 = 120.1 gives 121. With 120 the last row
    // would fall off the page.
    QTest::newRow("too tall") << QSize(700, 1201) << QSizeF(7.5, 10.0) << 121;
    // A page without size cannot be divided by; the result is the lowest resolution, 96.
    QTest::newRow("empty page") << QSize(700, 500) << QSizeF(0, 0) << 96;
  }
  void printResolution() {
    QFETCH(QSize, client);
    QFETCH(QSizeF, page);
    QFETCH(int, dpi);
    QCOMPARE(ChoosePrintResolution(client, page), dpi);
  }

  void printingToPdfGivesOnePage() {
    Program p;
    AddPoints(p.doc());
    p.doc().OnSolveMst();
    // A path makes the fake dialog accept, so the command goes on to print.
    p.printDialogs.pdfPath = m_dir->filePath("vista.pdf");
    p.frame().OnCommand(ID_FILE_PRINT);
    QCOMPARE(p.printDialogs.printDialogs, 1);
    QCOMPARE(PdfPageCount(p.printDialogs.pdfPath), 1);
    // The picture keeps the window's proportions and fits the printable area.
    const QRectF page = p.app->Printer().pageLayout().paintRect(QPageLayout::Inch);
    const int dpi = p.app->Printer().resolution();
    QVERIFY(dpi >= 96);
    // One device unit of the page takes one pixel of the view, so the view's size in pixels has to
    // fit into inches times dpi. The extra 1 allows for rounding.
    QVERIFY(p.frame().ViewWidget()->width() <= page.width() * dpi + 1);
    QVERIFY(p.frame().ViewWidget()->height() <= page.height() * dpi + 1);

    p.frame().OnCommand(ID_FILE_PRINT_PREVIEW);
    QCOMPARE(p.printDialogs.previews, 1);
    p.frame().OnCommand(ID_FILE_PRINT_SETUP);
    QCOMPARE(p.printDialogs.setups, 1);
  }

  void previewShowsOnePage() {
    Program p;
    AddPoints(p.doc());
    QPrinter printer;
    QPrintPreviewWidget preview(&printer);
    // The widget asks for its pages through this signal. A failed QVERIFY returns from the lambda
    // only, but still fails the test.
    connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
            [&p](QPrinter* target) { QVERIFY(PrintView(p.app->View(), *target)); });
    // The widget is never shown, so the drawing has to be asked for.
    preview.updatePreview();
    QCOMPARE(preview.pageCount(), 1);
  }

  void aboutRunsItsDialog() {
    Program p;
    p.frame().OnCommand(ID_APP_ABOUT);
    QCOMPARE(p.fakes->dialogs.m_offered.size(), size_t{1});
  }

  void spanishAndThePointForNumbers() {
    // The cast is not checked at run time: it needs the test's main to have created a
    // CQuelvoApplication.
    auto* application = static_cast<CQuelvoApplication*>(qApp);
    QVERIFY(application->HasSpanishTranslations());
    // A text of Qt's own, so this shows that Qt's translations are loaded as well as found.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    char text[32];
    // printf takes the decimal sign from the C locale. A Spanish one would give "0,500000", while
    // the point tables are written with a point, so numbers must keep the C form although the
    // texts are Spanish.
    std::snprintf(text, sizeof text, "%f", 0.5);
    QCOMPARE(QString::fromLatin1(text), QStringLiteral("0.500000"));
    QCOMPARE(QString::fromLatin1(std::localeconv()->decimal_point), QStringLiteral("."));
  }

  void failedAllocationIsReportedAndTheProgramGoesOn() {
    CRecordingMessageBox messages;
    fw::SetMessageBox(&messages);
    // Throws from inside an event handler, as a failed allocation in a command would; other events
    // are handled as usual.
    struct Throwing : QObject {
      bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::bad_alloc();
        return QObject::event(e);
      }
    } target;
    QEvent event(QEvent::User);
    // sendEvent goes through the application's notify(), the place where the exception can be
    // caught. If it were not, it would leave this call and the checks below would not be reached.
    QCoreApplication::sendEvent(&target, &event);
    // Taken out before the checks, because a failing QCOMPARE returns at once and would leave a
    // pointer to the local recorder behind.
    fw::SetMessageBox(nullptr);
    QCOMPARE(messages.m_messages.size(), size_t{1});
    QCOMPARE(messages.m_messages[0].text, std::string(fw::kMsgOutOfMemory));
  }

 private:
  // Made anew by init(), so no file passes from one test to the next.
  std::unique_ptr<QTemporaryDir> m_dir;
};

QUELVO_SHELL_TEST_MAIN(ShellTest)
#include "test_shell.moc"
