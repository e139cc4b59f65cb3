// The Qt side of the framework's dialogs: templates laid out in dialog units, the field
// exchange on OK, the message box and the file dialog.

#include <unistd.h>

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>

#include "ShellTestSupport.h"
#include "app/AboutDlg.h"
#include "app/UiTables.h"
#include "framework/qt/QtDialogHost.h"
#include "framework/qt/QtFileDialog.h"
#include "framework/qt/QtMessageBox.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"

namespace {

// Checks dialogs by building real Qt widgets, sending them keys and clicks, then comparing what
// they show and what comes back. Some slots build a CQtDialog directly from a program dialog and
// the template TemplateOf finds, and drive it without blocking. Others make a blocking call such
// as DoModal, Show or Run; for those, WhenModal has to be called first, because its queued action
// is what closes the window and lets the call return. Message boxes and the dialog host are
// swapped through framework-wide setters, so the order of installing them matters. An id with no
// template ends the program through qFatal, so the lookup has no null case.
const DialogTemplate& TemplateOf(UINT id) {
  for (const DialogTemplate& t : DialogTemplates()) {
    if (t.id == id) return t;
  }
  qFatal("no template %u", id);
}

// Runs `action` on the modal window once it is up.
template <class F>
void WhenModal(F action) {
  // The zero timer cannot fire until an event loop runs, and the next one to run is the nested
  // loop of the modal call that follows. The action is copied into the timer, but anything it
  // captures by reference must outlive that call. A failed QVERIFY here leaves only this lambda,
  // not the test slot.
  QTimer::singleShot(0, [action] {
    QWidget* modal = QApplication::activeModalWidget();
    QVERIFY(modal);
    action(modal);
  });
}

struct Placement {
  int id;
  int x, y, cx, cy;  // dialog units
};

}  // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot named without that ending. Renaming one of a pair without the other leaves the test
// with no rows to fetch.
class DialogTest : public QObject {
  Q_OBJECT

 private slots:
  void templatesLaidOutInDialogUnits_data() {
    QTest::addColumn<uint>("id");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    // The list is flat, in groups of five. In the row for 130 the first group, 1, 23, 92, 50, 14,
    // puts control 1 at (23, 92) with a size of 50 by 14.
    QTest::addColumn<QList<int>>("placements");  // id, x, y, cx, cy of every edit and button
    QTest::newRow("130") << 130u << "Genera puntos..." << QSize(156, 113)
                         << QList<int>{1,  23, 92,   50, 14, 2,  83, 92,   50, 14, 1000, 77, 19,
                                       40, 14, 1001, 77, 42, 40, 14, 1002, 77, 65, 40,   14};
    QTest::newRow("131") << 131u << "Steiner fuerza bruta" << QSize(148, 95)
                         << QList<int>{1,    18, 74, 50, 14, 2,    79, 74, 50, 14,
                                       1003, 94, 21, 40, 14, 1004, 94, 41, 40, 14};
    QTest::newRow("132") << 132u << "Resolver Steiner A1" << QSize(147, 87)
                         << QList<int>{1,    17, 66, 50, 14, 2,    81, 66, 50, 14,
                                       1003, 77, 17, 40, 14, 1006, 77, 39, 40, 14};
    QTest::newRow("133") << 133u << "Steiner óptimo" << QSize(147, 65)
                         << QList<int>{1, 17, 44, 50, 14, 2, 81, 44, 50, 14, 1007, 77, 17, 40, 14};
    QTest::newRow("100") << 100u << "Acerca de quelvo" << QSize(235, 55)
                         << QList<int>{1, 178, 7, 50, 14};
  }
  void templatesLaidOutInDialogUnits() {
    QFETCH(uint, id);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(QList<int>, placements);
    CDialog dialog(id);
    CQtDialog window(dialog, TemplateOf(id), {});
    QCOMPARE(window.windowTitle(), caption);
    QCOMPARE(window.font().pointSize(), 8);

    // The base units are measured from the window's own font, so the expected pixels follow
    // whatever font the machine supplies. Fixed pixel values would hold only where the font
    // metrics matched.
    const QSize base = CQtDialog::BaseUnits(window.font());
    QVERIFY(base.width() > 0 && base.height() > 0);
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height. With a base of 6 by 13, a 50 by 14 button becomes 75 by 23 pixels: 50*6/4 = 75,
    // and 14*13/8 = 22.75, rounded. The product is taken in double, so nothing is cut off before
    // the rounding.
    auto px = [](int du, int unit, int per) { return qRound(double(du) * unit / per); };
    QCOMPARE(window.size(),
             QSize(px(size.width(), base.width(), 4), px(size.height(), base.height(), 8)));
    for (int i = 0; i < placements.size(); i += 5) {
      const int control = placements[i];
      // Ids 1 and 2 are IDOK and IDCANCEL, which are buttons; the higher ids in these rows are
      // edit fields. The casts give both branches one pointer type, as the conditional operator
      // needs.
      QWidget* widget = control <= 2 ? static_cast<QWidget*>(window.Button(control))
                                     : static_cast<QWidget*>(window.Edit(control));
      // Checked before the geometry is read, so a control the window did not create fails with its
      // id in the message instead of crashing on a null pointer.
      QVERIFY2(widget, qPrintable(QString::number(control)));
      QCOMPARE(
          widget->geometry(),
          QRect(px(placements[i + 1], base.width(), 4), px(placements[i + 2], base.height(), 8),
                px(placements[i + 3], base.width(), 4), px(placements[i + 4], base.height(), 8)));
    }
    QVERIFY(window.Button(IDOK)->isDefault());
    // Template 100 has its own wording for OK and lists no second button, which is why the Cancel
    // text is compared only for the others.
    QCOMPARE(window.Button(IDOK)->text(), id == 100 ? QStringLiteral("Aceptar") : "OK");
    if (id != 100) QCOMPARE(window.Button(IDCANCEL)->text(), QStringLiteral("Cancel"));
  }

  void labelsAndTabOrder() {
    CGeneratePointsDlg dialog;
    CQtDialog window(dialog, TemplateOf(130), {});
    QStringList labels;
    // The labels are compared in the order findChildren returns them, so the check depends on the
    // order in which the window creates them as well as on their texts.
    for (QLabel* label : window.findChildren<QLabel*>()) labels << label->text();
    QCOMPARE(labels, QStringList({"Numero de puntos", "Ancho", "Alto"}));
    // Tab order is template order; the dialog opens on its first field.
    window.show();
    // The application has a focus widget only while one of its windows is active. Without this
    // wait focusWidget() could be null, and the key click below would have no target.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QList<QWidget*> order;
    // Five controls take the focus. The loop notes the current one before pressing Tab, so the
    // sixth entry shows the order wrapping from Cancel back to field 1000.
    for (int i = 0; i < 6; ++i) {
      order << QApplication::focusWidget();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order,
             (QList<QWidget*>{window.Edit(1000), window.Edit(1001), window.Edit(1002),
                              window.Button(IDOK), window.Button(IDCANCEL), window.Edit(1000)}));
  }

  // Every dialog with fields opens with the first one focused and its text selected, so typing
  // replaces the preset value, and Enter is still OK.
  void dialogsOpenOnTheirFirstFieldSelected_data() {
    QTest::addColumn<uint>("id");
    QTest::addColumn<int>("field");
    QTest::newRow("130") << 130u << IDC_POINT_COUNT;
    QTest::newRow("131") << 131u << IDC_ITERATIONS;
    QTest::newRow("132") << 132u << IDC_ITERATIONS;
    QTest::newRow("133") << 133u << IDC_TIME_LIMIT;
  }
  void dialogsOpenOnTheirFirstFieldSelected() {
    QFETCH(uint, id);
    QFETCH(int, field);
    // All four dialogs are filled, though a row uses just one. The presets are valid values, so
    // the later Enter is judged on the typed 7 and not on some other field left out of range.
    CGeneratePointsDlg generate;
    generate.m_nPointCount = 25;
    generate.m_fFieldWidth = generate.m_fFieldHeight = 1.0f;
    CRandomSteinerDlg random;
    random.m_nIterationCount = 4;
    CSteinerA1Dlg a1;
    a1.m_nMaxIterations = 9;
    a1.m_fApproxFactor = 0.8f;
    CSteinerOptimalDlg optimal;
    optimal.m_nSeconds = 60;
    // The four classes are unrelated to one another except through CDialog, so each branch is cast
    // to that base to give the conditional a common type. It binds a reference and copies nothing.
    CDialog& dialog = id == 130   ? static_cast<CDialog&>(generate)
                      : id == 131 ? static_cast<CDialog&>(random)
                      : id == 132 ? static_cast<CDialog&>(a1)
                                  : static_cast<CDialog&>(optimal);
    CQtDialog window(dialog, TemplateOf(id), {});
    // The window has not been shown yet, so this also pins down that the constructor already moves
    // the dialog's members into the fields. An empty field would make the selection check below
    // pass without proving anything.
    QVERIFY(!window.Edit(field)->text().isEmpty());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), window.Edit(field));
    QCOMPARE(window.Edit(field)->selectedText(), window.Edit(field)->text());
    // With the preset selected, typing 7 over 25 leaves 7; if the text were merely focused, the
    // digit would be added to it. 7 is accepted by the first field of all four dialogs, so Return
    // can then close the window as accepted.
    QTest::keyClicks(window.Edit(field), "7");
    QCOMPARE(window.Edit(field)->text(), QStringLiteral("7"));
    QTest::keyClick(window.Edit(field), Qt::Key_Return);
    QCOMPARE(window.result(), int(QDialog::Accepted));
  }

  void aboutBox() {
    CAboutDlg dialog;
    // The third argument maps resource ids to icons. The pixmap's contents are not set, but its 32
    // by 32 size makes it non-null, which is all the picture check below needs.
    CQtDialog window(dialog, TemplateOf(100), {{IDR_MAINFRAME, QIcon(QPixmap(32, 32))}});
    QStringList texts;
    bool picture = false;
    for (QLabel* label : window.findChildren<QLabel*>()) {
      if (!label->pixmap().isNull()) picture = true;
      // A label that carries the picture has no text, so it is left out of the list and the count
      // of two covers written lines only.
      if (!label->text().isEmpty()) texts << label->text();
    }
    QVERIFY(picture);
    QCOMPARE(texts.value(0), QStringLiteral("quelvo Versión 1.0"));
    QCOMPARE(texts.size(), 2);
  }

  // A refused value keeps the dialog open on its field, with the framework's exact message.
  void refusedValuesKeepTheDialogOpen_data() {
    QTest::addColumn<uint>("id");
    // Controls and texts run in parallel: texts[i] is typed into controls[i]. A field not listed
    // keeps what the dialog put there, as in the "count letters" row, where the first field alone
    // is enough to stop the exchange.
    QTest::addColumn<QList<int>>("controls");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("message");
    // A well-formed number outside its limits gets the message that names the range. Text that is
    // not a whole number, such as "diez" or "1.5", gets the shorter message without one.
    QTest::newRow("count 0") << 130u << QList<int>{1000, 1001, 1002} << QStringList{"0", "1", "1"}
                             << 1000 << "Introduzca un número entero entre 1 y 10000.";
    QTest::newRow("count letters") << 130u << QList<int>{1000} << QStringList{"diez"} << 1000
                                   << "Introduzca un número entero.";
    QTest::newRow("width") << 130u << QList<int>{1000, 1001} << QStringList{"10", "ancho"} << 1001
                           << "Introduzca un número.";
    // The decimal sign is a point whatever the language of the messages, so "1,5" is refused as
    // not being a number at all.
    QTest::newRow("height") << 130u << QList<int>{1000, 1002} << QStringList{"10", "1,5"} << 1002
                            << "Introduzca un número.";
    // Only the first value is wrong here: 1001 is one above the limit, while 0 is the lowest value
    // the candidates field takes. The next row turns this round, so the exchange has to pass the
    // first field to reach the fault in the second.
    QTest::newRow("iterations") << 131u << QList<int>{1003, 1004} << QStringList{"1001", "0"}
                                << 1003 << "Introduzca un número entero entre 1 y 1000.";
    QTest::newRow("candidates") << 131u << QList<int>{1003, 1004} << QStringList{"5", "-1"} << 1004
                                << "Introduzca un número entero entre 0 y 10000.";
    QTest::newRow("a1 limit") << 132u << QList<int>{1003, 1006} << QStringList{"1.5", "0.8"} << 1003
                              << "Introduzca un número entero.";
    // The first field takes -3 without complaint, so the limit has no lower bound at this stage
    // and the refusal comes from the factor.
    QTest::newRow("a1 factor") << 132u << QList<int>{1003, 1006} << QStringList{"-3", "k"} << 1006
                               << "Introduzca un número.";
    QTest::newRow("optimum limit high") << 133u << QList<int>{1007} << QStringList{"86401"} << 1007
                                        << "Introduzca un número entero entre 0 y 86400.";
    QTest::newRow("optimum limit negative") << 133u << QList<int>{1007} << QStringList{"-1"} << 1007
                                            << "Introduzca un número entero entre 0 y 86400.";
    QTest::newRow("optimum limit fraction")
        << 133u << QList<int>{1007} << QStringList{"1.5"} << 1007 << "Introduzca un número entero.";
  }
  void refusedValuesKeepTheDialogOpen() {
    QFETCH(uint, id);
    QFETCH(QList<int>, controls);
    QFETCH(QStringList, texts);
    QFETCH(int, failed);
    QFETCH(QString, message);
    CGeneratePointsDlg generate;
    CRandomSteinerDlg random;
    CSteinerA1Dlg a1;
    CSteinerOptimalDlg optimal;
    CDialog& dialog = id == 130   ? static_cast<CDialog&>(generate)
                      : id == 131 ? static_cast<CDialog&>(random)
                      : id == 132 ? static_cast<CDialog&>(a1)
                                  : static_cast<CDialog&>(optimal);
    // Stands in for the real box, whose modal loop would hold the click on OK until someone
    // answered it. The recorder returns at once and keeps the text and caption.
    CRecordingMessageBox messages;
    fw::SetMessageBox(&messages);
    CQtDialog window(dialog, TemplateOf(id), {});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (int i = 0; i < controls.size(); ++i) window.Edit(controls[i])->setText(texts[i]);
    QTest::mouseClick(window.Button(IDOK), Qt::LeftButton);
    // Put back ahead of the checks below, since a failing QCOMPARE returns immediately and the
    // recorder is a local that ends with this slot.
    fw::SetMessageBox(nullptr);

    QCOMPARE(messages.m_messages.size(), size_t{1});
    QCOMPARE(QString::fromStdString(messages.m_messages[0].text), message);
    QCOMPARE(messages.m_messages[0].caption, std::string("quelvo"));
    QVERIFY(window.isVisible());
    // Zero is both the starting result and QDialog::Rejected, so it shows only that the dialog was
    // not accepted. Together with the visible window it means that OK did not close it.
    QCOMPARE(window.result(), 0);
    QCOMPARE(QApplication::focusWidget(), window.Edit(failed));
    QCOMPARE(window.Edit(failed)->selectedText(), window.Edit(failed)->text());
  }

  void okReadsTheFieldsBack() {
    CFakeServices fakes;
    CQtDialogHost host(DialogTemplates());
    CGeneratePointsDlg dialog;
    // Zero is below the permitted 1 to 10000, yet it is shown as it stands: the limits are applied
    // when OK reads the field, not when the member fills it. That makes the first Enter a refusal
    // without any typing.
    dialog.m_nPointCount = 0;
    dialog.m_fFieldWidth = 1.0f;
    dialog.m_fFieldHeight = 0.8f;
    // Installed after the fakes are constructed, so DoModal goes to the real Qt host while
    // messages still land in the fake box, where the refusal is counted below.
    fw::SetDialogHost(&host);
    QStringList offered;
    // The list is filled inside the modal loop and read after DoModal returns, so capturing it by
    // reference is sound.
    WhenModal([&offered](QWidget* modal) {
      auto* window = static_cast<CQtDialog*>(modal);
      for (int id : {1000, 1001, 1002}) offered << window->Edit(id)->text();
      // Enter presses OK, the default button; the first try is refused, the second taken.
      QTest::keyClick(window->Edit(1000), Qt::Key_Return);
      window->Edit(1000)->setText("250");
      window->Edit(1001)->setText("2");
      // The spaces around the number and the missing leading zero are both accepted: " .5 " is
      // read back as 0.5, a value a float holds exactly, so the comparison below needs no
      // tolerance.
      window->Edit(1002)->setText(" .5 ");
      QTest::keyClick(window->Edit(1002), Qt::Key_Return);
    });
    QCOMPARE(dialog.DoModal(), IDOK);
    // The floats are written in short form, 1.0f as "1" and 0.8f as "0.8", without trailing zeros
    // or the digits of the nearest binary value.
    QCOMPARE(offered, QStringList({"0", "1", "0.8"}));
    QCOMPARE(fakes.messages.m_messages.size(), size_t{1});
    QCOMPARE(dialog.m_nPointCount, 250);
    QCOMPARE(dialog.m_fFieldWidth, 2.0f);
    QCOMPARE(dialog.m_fFieldHeight, 0.5f);

    // Cancel, Escape and the window's close button all cancel and leave the members alone.
    WhenModal([](QWidget* modal) {
      // The 7 would be a valid count, so the later check that the member is still 250 proves that
      // cancelling skips the exchange, not that the value was refused.
      static_cast<CQtDialog*>(modal)->Edit(1000)->setText("7");
      QTest::mouseClick(static_cast<CQtDialog*>(modal)->Button(IDCANCEL), Qt::LeftButton);
    });
    QCOMPARE(dialog.DoModal(), IDCANCEL);
    WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    QCOMPARE(dialog.DoModal(), IDCANCEL);
    QCOMPARE(dialog.m_nPointCount, 250);

    // No template has id 999, and the host reports that with -1, a value distinct from both IDOK
    // and IDCANCEL. No WhenModal is queued, because no window is expected to open.
    CDialog unknown(999);
    QCOMPARE(host.RunModal(unknown), -1);
  }

  void messageBoxHasTextCaptionAndOneButton() {
    CQtMessageBox box;
    QString title, text;
    int buttons = 0;
    WhenModal([&](QWidget* modal) {
      auto* message = qobject_cast<QMessageBox*>(modal);
      QVERIFY(message);
      title = message->windowTitle();
      text = message->text();
      buttons = static_cast<int>(message->buttons().size());
      // This box was given no fallback window and none of the test's own is showing, so it has no
      // parent to open over.
      QCOMPARE(message->parentWidget(), nullptr);
      // The click ends the box's modal loop, which lets Show return. The title, text and count are
      // copied out before it and compared afterwards.
      message->buttons().value(0)->click();
    });
    box.Show("Primero genera la MST hombre", "Necio");
    QCOMPARE(title, QStringLiteral("Necio"));
    QCOMPARE(text, QStringLiteral("Primero genera la MST hombre"));
    QCOMPARE(buttons, 1);
  }

  // A box opens over what caused it: the modal dialog in front, else the active window, else
  // the window it was given; never at the centre of the screen over nothing.
  void messageBoxOpensOverTheWindowThatCausedIt() {
    // Never shown, so it cannot become the active window. It can turn up as the parent only by
    // being handed to the constructor.
    QWidget fallback;
    CQtMessageBox box(&fallback);
    QWidget* parent = nullptr;
    const auto showAndClose = [&] {
      // Cleared for each round so that a parent left from the previous one cannot satisfy the next
      // comparison.
      parent = nullptr;
      WhenModal([&](QWidget* modal) {
        parent = modal->parentWidget();
        qobject_cast<QMessageBox*>(modal)->buttons().value(0)->click();
      });
      box.Show("No se pudo abrir el fichero", "quelvo");
    };
    showAndClose();
    QCOMPARE(parent, &fallback);

    QWidget window;
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    showAndClose();
    QCOMPARE(parent, &window);

    QDialog dialog(&window);
    // Made modal but opened with show(), which returns, unlike exec(). The test keeps control
    // while the dialog counts as the active modal widget, and the box must then prefer it to the
    // plain window beneath.
    dialog.setModal(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(QApplication::activeModalWidget(), &dialog);
    showAndClose();
    QCOMPARE(parent, &dialog);
    bool yes = true;
    WhenModal([&](QWidget* modal) {
      parent = modal->parentWidget();
      // The default button is the No, so pressing it must give false. This also shows that
      // questions choose their parent as plain messages do.
      qobject_cast<QMessageBox*>(modal)->defaultButton()->click();
    });
    yes = box.AskYesNo("¿Conservar?", "quelvo");
    QVERIFY(!yes);
    QCOMPARE(parent, &dialog);
  }

  // The question before changes are lost: Qt's box with its Save, Discard and Cancel buttons,
  // in Spanish, Save the default; each button gives its answer.
  // The yes-or-no question: "Sí" and "No", No the default, each button its answer.
  void yesNoQuestion_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Sí") << "Sí" << true;
    QTest::newRow("No") << "No" << false;
  }
  void yesNoQuestion() {
    QFETCH(QString, button);
    QFETCH(bool, answer);
    CQtMessageBox box;
    QString title, text, preset;
    QStringList buttons;
    WhenModal([&](QWidget* modal) {
      auto* message = qobject_cast<QMessageBox*>(modal);
      QVERIFY(message);
      title = message->windowTitle();
      text = message->text();
      for (QAbstractButton* b : message->buttons()) buttons << b->text();
      preset = message->defaultButton()->text();
      for (QAbstractButton* b : message->buttons()) {
        // The button is found by its visible label, so a row whose label is missing from the box
        // clicks nothing. The click closes the box, and the loop goes on over a list returned by
        // value, which it does not disturb.
        if (b->text() == button) b->click();
      }
    });
    QCOMPARE(box.AskYesNo("¿Conservar?", "quelvo"), answer);
    QCOMPARE(title, QStringLiteral("quelvo"));
    QCOMPARE(text, QStringLiteral("¿Conservar?"));
    // The layout order of the buttons may differ between platforms and styles, so only the set of
    // labels is compared.
    buttons.sort();
    QCOMPARE(buttons, QStringList({"No", "Sí"}));
    QCOMPARE(preset, QStringLiteral("No"));
  }

  void saveChangesQuestion_data() {
    QTest::addColumn<QString>("button");
    // The enum travels as an int, a type Qt Test can store in a column and print without any
    // registration.
    QTest::addColumn<int>("answer");
    QTest::newRow("Guardar") << "Guardar" << int(SaveChangesAnswer::kSave);
    QTest::newRow("No guardar") << "No guardar" << int(SaveChangesAnswer::kDiscard);
    QTest::newRow("Cancelar") << "Cancelar" << int(SaveChangesAnswer::kCancel);
  }
  void saveChangesQuestion() {
    QFETCH(QString, button);
    QFETCH(int, answer);
    CQtMessageBox box;
    QString text;
    QStringList buttons;
    QString preset;
    WhenModal([&](QWidget* modal) {
      auto* message = qobject_cast<QMessageBox*>(modal);
      QVERIFY(message);
      text = message->text();
      for (QAbstractButton* b : message->buttons()) buttons << b->text();
      preset = message->defaultButton()->text();
      QAbstractButton* chosen = nullptr;
      for (QAbstractButton* b : message->buttons())
        if (b->text() == button) chosen = b;
      // The label is looked up first and clicked only when found, so a wording change fails here
      // by name of the check and not through a null pointer.
      QVERIFY(chosen);
      chosen->click();
    });
    QCOMPARE(int(box.AskSaveChanges("campo.txt")), answer);
    QCOMPARE(text, QStringLiteral("¿Desea guardar los cambios de campo.txt?"));
    buttons.sort();
    QCOMPARE(buttons, QStringList({"Cancelar", "Guardar", "No guardar"}));
    QCOMPARE(preset, QStringLiteral("Guardar"));
  }

  void fileDialogRequests() {
    FileDialogRequest request;
    request.open = false;
    request.defaultExtension = "txt";
    request.filters = {{"Ficheros txt (*.txt)", "*.txt"}, {"Todos los ficheros (*.*)", "*.*"}};
    request.promptOverwrite = true;
    QFileDialog dialog;
    // Configure only sets properties, so they can be read straight back from a dialog that has not
    // been shown.
    CQtFileDialog::Configure(dialog, request);
    // "*.*" shows every file, those without an extension too.
    QCOMPARE(dialog.nameFilters(), QStringList({"Ficheros txt (*.txt)", "Todos los ficheros (*)"}));
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("txt"));
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));

    // The same dialog is configured a second time, so the open settings must replace the save ones
    // left by the first call.
    request.open = true;
    CQtFileDialog::Configure(dialog, request);
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
  }

  // The dialog reads no file's contents. A file without an extension holding a PNG picture is
  // typed by its name alone; /proc, which holds /proc/kmsg, whose read waits for the kernel's
  // next message, is shown and a path in it typed, as the user did, without waiting. An alarm
  // ends the program if anything waits.
  void fileDialogReadsNoContents() {
    // SIGALRM ends the process by default. A Qt timeout would not help here, because a read that
    // blocks the main thread also stops the event loop that would deliver it.
    alarm(60);
    QTemporaryDir dir;
    const QString picture = dir.filePath("datos");
    QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(picture, "PNG"));
    const QString pngType = QMimeDatabase().mimeTypeForName("image/png").comment();
    // Establishes the premise: Qt's default lookup does read this file and recognises the picture
    // despite its bare name. Without that, the icon provider's different answer below would prove
    // nothing.
    QCOMPARE(QMimeDatabase().mimeTypeForFile(picture).comment(), pngType);

    FileDialogRequest request;
    request.open = false;
    request.defaultExtension = "txt";
    request.filters = {{"Ficheros txt (*.txt)", "*.txt"}, {"Todos los ficheros (*.*)", "*.*"}};
    QFileDialog dialog;
    CQtFileDialog::Configure(dialog, request);
    QVERIFY(dialog.iconProvider());
    QVERIFY(dialog.iconProvider()->type(QFileInfo(picture)) != pngType);

    dialog.setDirectory(QStringLiteral("/proc"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // This is the object name of the line edit inside Qt's own widget dialog; a native dialog
    // would have no such child to find. The same holds for the tree view looked up by name in the
    // next test.
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QTest::keyClicks(name, QStringLiteral("/proc/x.txt"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model);
    // The model answers on this thread for a path it is asked about, as completion does.
    const QModelIndex kmsg = model->index(QStringLiteral("/proc/kmsg"));
    QVERIFY(model->type(kmsg) != pngType);
    // Keeps the event loop going while the alarm is still armed, so that work the typing and the
    // listing have queued also falls under the time limit.
    QTest::qWait(200);
    dialog.reject();
    alarm(0);
  }

  // The type column speaks Spanish (Qt's own words where its catalogue has them), and at the
  // dialog's first size every column shows its whole header and contents.
  void fileDialogTypesInSpanishAndColumnsThatFit() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("campos de prueba")));
    // The long name and the 5000 bytes written below give the name and size columns real contents
    // to make room for, so that header widths alone are not what is tested.
    const QString table = dir.filePath("una tabla de puntos con un nombre largo.txt");
    QFile file(table);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(5000, 'x'));
    file.close();
    FileDialogRequest request;
    request.open = true;
    request.filters = {{"Todos los archivos (*.*)", "*.*"}};
    QFileDialog dialog;
    CQtFileDialog::Configure(dialog, request);
    const QAbstractFileIconProvider* icons = dialog.iconProvider();
    QVERIFY(icons);
    QCOMPARE(icons->type(QFileInfo(dir.filePath("campos de prueba"))), QStringLiteral("Carpeta"));
    QCOMPARE(icons->type(QFileInfo(QStringLiteral("/"))), QStringLiteral("Unidad"));

    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model);
    // The spy is attached before the directory is set, so a load that finishes quickly is still
    // recorded.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.setDirectory(dir.path());
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The load may already have finished while the window was being exposed. wait() looks only for
    // a further signal, so the count is tested first; otherwise it could run out its ten seconds
    // for nothing.
    QVERIFY(loaded.count() > 0 || loaded.wait(10000));
    QTest::qWait(100);
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(tree);
    // Column 2 of QFileSystemModel is the type, after name and size. Asking the model shows that
    // the provider's word reaches the column itself.
    QCOMPARE(model->data(model->index(dir.filePath("campos de prueba"), 2)).toString(),
             QStringLiteral("Carpeta"));
    QHeaderView* header = tree->header();
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column)) continue;
      // QTreeView makes sizeHintForColumn protected while the base class has it public, hence the
      // cast; the call is virtual, so the tree's own version still runs. The larger of the
      // contents' and the header's needs is the width required.
      const int needed = std::max(static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column),
                                  header->sectionSizeHint(column));
      QVERIFY2(header->sectionSize(column) >= needed,
               qPrintable(QStringLiteral("column %1: %2 of %3")
                              .arg(column)
                              .arg(header->sectionSize(column))
                              .arg(needed)));
    }
    dialog.reject();
  }

  void fileDialogAddsTheDefaultExtension() {
    QTemporaryDir dir;
    FileDialogRequest request;
    request.open = false;
    request.defaultExtension = "txt";
    request.filters = {{"Ficheros txt (*.txt)", "*.txt"}, {"Todos los ficheros (*.*)", "*.*"}};
    CQtFileDialog files;
    WhenModal([&dir](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      dialog->setDirectory(dir.path());
      dialog->selectFile("tabla");
      // QFileDialog redeclares accept as protected, so it is invoked by name through the
      // meta-object. This takes the path a press on the save button would, where the default
      // suffix is added.
      QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<std::string> path = files.Run(request);
    QVERIFY(path);
    // "tabla" comes back as "tabla.txt" inside the chosen directory. The file does not exist,
    // which a save request allows.
    QCOMPARE(QString::fromStdString(*path), dir.filePath("tabla.txt"));
  }
};

// The macro supplies the program's main. Since the Q_OBJECT class is declared in a .cpp, its moc
// output has to be included here, after the full class definition.
QUELVO_SHELL_TEST_MAIN(DialogTest)
#include "test_dialogs.moc"
