// The FST network and the exact optimum in the window: their commands, the time-limit dialog,
// the two layers with their check marks and colours on screen, the progress of a long optimum
// and what Cancelar leaves. Every computation is bounded by a watchdog that cancels it, so a
// hang fails the test instead of stopping the suite.

#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "ShellTestSupport.h"
#include "WindowProgram.h"
#include "app/MainFrame.h"
#include "app/QuelvoApp.h"
#include "app/UiTables.h"
#include "cli/Json.h"
#include "framework/FieldText.h"
#include "framework/qt/QtDialogHost.h"
#include "framework/qt/QtViewWidget.h"
#include "framework/qt/QtWorkRunner.h"
#include "framework/testing/Fakes.h"
#include "model/ProgramIds.h"
#include "model/QuelvoDoc.h"
#include "model/Statistics.h"
#include "tests/support/Pixels.h"
#include "tests/support/document/DocumentChecks.h"
#include "view/QuelvoView.h"
#include "view/Statistics.h"

namespace {

const QRgb kOrange = PixelOf(kFstNetworkColour);
const QRgb kGreen = PixelOf(kOptimalTreeColour);

void SolveOptimal(Program& p, const char* seconds) {
  p.fakes.dialogs.Push({IDOK, {{IDC_TIME_LIMIT, seconds}}});
  p.frame().OnCommand(ID_SOLVE_STEINER_OPTIMAL);
}

QImage Screen(Program& p) {
  return p.frame().ViewWidget()->grab().toImage();
}

// The pixel of a field point in the view, as the view maps it (the field gives room to the
// statistics lines of the new networks).
QPoint PixelOf(Program& p, double x, double y) {
  const QSize size = p.frame().ViewWidget()->size();
  const FieldMapping map = LayOutPlot(p.doc(), CRect{0, 0, size.width(), size.height()}).map;
  const PixelPos pixel = FieldToPixel(map, DPOINT{x, y});
  return {static_cast<int>(pixel.x), static_cast<int>(pixel.y)};
}

// Whether the 3 x 3 square around `at` has a pixel of `colour`.
bool ColourNear(const QImage& image, QPoint at, QRgb colour) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const QPoint q = at + QPoint(dx, dy);
      if (image.rect().contains(q) && (image.pixel(q) & 0xffffff) == (colour & 0xffffff)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

class NewNetworksTest : public QObject {
  Q_OBJECT

 private slots:
  // Both commands through the window give what the document's own solves give; the optimum's
  // dialog offers the limit kept in the document, 60 at first, and its Cancel changes nothing.
  void commandsSolveLikeTheDocument() {
    Program p;
    QVERIFY(p.started);
    p.Generate(40);
    p.frame().OnCommand(ID_SOLVE_MST);
    p.frame().OnCommand(ID_SOLVE_STEINER_FST);
    QVERIFY(p.doc().m_pFstNetwork);
    SolveOptimal(p, "30");
    QVERIFY(p.doc().m_pOptimalTree);
    QVERIFY(p.doc().m_pOptimalTree->optimal);
    QCOMPARE(p.doc().m_nOptimalSeconds, 30);
    QCOMPARE(p.fakes.dialogs.m_offered.back().at(IDC_TIME_LIMIT), std::string("60"));

    CQuelvoDoc direct;
    direct.CopyDataFrom(p.doc());
    direct.OnSolveFstNetwork();
    direct.SolveOptimalSteiner(30);
    // The exact solve times itself on the system's clock: only its time may differ.
    QVERIFY(direct.m_pOptimalTree);
    direct.m_pOptimalTree->timeMs = p.doc().m_pOptimalTree->timeMs;
    QCOMPARE(DocumentJson(p.doc()), DocumentJson(direct));

    const std::string before = DocumentJson(p.doc());
    p.fakes.dialogs.Push({IDCANCEL, {}});
    p.frame().OnCommand(ID_SOLVE_STEINER_OPTIMAL);
    QCOMPARE(p.fakes.dialogs.m_offered.back().at(IDC_TIME_LIMIT), std::string("30"));
    QCOMPARE(DocumentJson(p.doc()), before);
    QVERIFY(p.fakes.messages.m_messages.empty());
    QCOMPARE(CheckDocument(p.doc()), std::vector<std::string>{});
  }

  // The real dialog: "Steiner óptimo" opens on its field with 60 selected; a value out of range
  // is refused with the framework's message and the dialog stays on the field; a good one runs
  // the solve with it.
  void dialogRefusesOutOfRangeAndKeepsTheField() {
    Program p;
    QVERIFY(p.started);
    p.Generate(12);
    CQtDialogHost host(DialogTemplates());
    fw::SetDialogHost(&host);
    QString caption, offered, selected;
    bool focused = false, refusedOnField = false, stillOpen = false;
    int step = 0;
    Watcher watcher(p.runner(), [&] {
      auto* dialog = qobject_cast<CQtDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isActiveWindow()) return false;
      QLineEdit* field = dialog->Edit(IDC_TIME_LIMIT);
      if (!field) return false;
      if (step == 0) {
        caption = dialog->windowTitle();
        offered = field->text();
        selected = field->selectedText();
        focused = QApplication::focusWidget() == field;
        field->setText(QStringLiteral("86401"));
        QTest::mouseClick(dialog->Button(IDOK), Qt::LeftButton);
        stillOpen = dialog->isVisible();
        refusedOnField = QApplication::focusWidget() == field;
        field->setText(QStringLiteral("5"));
        step = 1;
        QTest::mouseClick(dialog->Button(IDOK), Qt::LeftButton);
        return true;
      }
      return false;
    });
    p.frame().OnCommand(ID_SOLVE_STEINER_OPTIMAL);
    fw::SetDialogHost(&p.fakes.dialogs);

    QVERIFY(!watcher.timedOut);
    QCOMPARE(caption, QStringLiteral("Steiner óptimo"));
    QCOMPARE(offered, QStringLiteral("60"));
    QCOMPARE(selected, QStringLiteral("60"));
    QVERIFY(focused);
    QVERIFY(stillOpen);
    QVERIFY(refusedOnField);
    QCOMPARE(p.fakes.messages.m_messages.size(), size_t{1});
    QCOMPARE(QString::fromStdString(p.fakes.messages.m_messages[0].text),
             QStringLiteral("Introduzca un número entero entre 0 y 86400."));
    QCOMPARE(p.doc().m_nOptimalSeconds, 5);
    QVERIFY(p.doc().m_pOptimalTree);
  }

  // On screen the FST network is orange and the optimum green, at their edges' pixels; each
  // layer's toggle takes its colour off the whole view and puts it back.
  void layersDrawInTheirColours() {
    Program p;
    QVERIFY(p.started);
    QVERIFY(QTest::qWaitForWindowExposed(&p.frame()));
    p.Generate(30);
    p.frame().OnCommand(ID_SOLVE_STEINER_FST);
    QVERIFY(p.doc().m_pFstNetwork);
    // The optimum alone on screen first: the FST layer hidden, then the other way round, since
    // where the two trees agree the optimum is drawn over the network.
    p.frame().OnCommand(ID_SHOW_FST_NET);
    QVERIFY(!p.app->View().m_bShowFstNet);
    QCOMPARE(CountColour(Screen(p), kOrange), 0);
    p.frame().OnCommand(ID_SHOW_FST_NET);
    QImage shown = Screen(p);
    QVERIFY(CountColour(shown, kOrange) > 100);
    QCOMPARE(CountColour(shown, kGreen), 0);

    // Every Steiner point of the network has its orange marker.
    for (const DPOINT& s : p.doc().m_pFstNetwork->steinerPoints) {
      QVERIFY(ColourNear(shown, PixelOf(p, s.x, s.y), kOrange));
    }

    SolveOptimal(p, "30");
    QVERIFY(p.doc().m_pOptimalTree);
    p.frame().OnCommand(ID_SHOW_FST_NET);
    shown = Screen(p);
    QCOMPARE(CountColour(shown, kOrange), 0);
    QVERIFY(CountColour(shown, kGreen) > 100);
    const OptimalSteinerTree& tree = *p.doc().m_pOptimalTree;
    const int n = p.doc().m_nPoints;
    for (const auto& [a, b] : tree.edges) {
      auto at = [&](int node) -> DPOINT {
        if (node < n) return {p.doc().m_pPoints[node].x, p.doc().m_pPoints[node].y};
        return tree.steinerPoints[node - n];
      };
      const DPOINT pa = at(a), pb = at(b);
      const QPoint mid = PixelOf(p, (pa.x + pb.x) / 2, (pa.y + pb.y) / 2);
      QVERIFY2(ColourNear(shown, mid, kGreen), qPrintable(QString("edge %1-%2").arg(a).arg(b)));
    }
    p.frame().OnCommand(ID_SHOW_OPTIMAL_TREE);
    QCOMPARE(CountColour(Screen(p), kGreen), 0);
    p.frame().OnCommand(ID_SHOW_OPTIMAL_TREE);
    p.frame().OnCommand(ID_SHOW_FST_NET);
    shown = Screen(p);
    QVERIFY(CountColour(shown, kGreen) > 100);
    QVERIFY(CountColour(shown, kOrange) > 0);
  }

  // A long optimum: the progress dialog comes up with a figure that moves; Cancelar with "No"
  // to the question leaves the document's JSON as it was; with "Sí" the best tree found stays,
  // not marked optimal.
  void longOptimumShowsProgressAndCancelKeepsTheDocument_data() {
    QTest::addColumn<bool>("keep");
    QTest::newRow("discard") << false;
    QTest::newRow("keep") << true;
  }
  void longOptimumShowsProgressAndCancelKeepsTheDocument() {
    QFETCH(bool, keep);
    Program p;
    QVERIFY(p.started);
    QVERIFY(QTest::qWaitForWindowExposed(&p.frame()));
    p.Generate(kLongPoints);
    p.frame().OnCommand(ID_SOLVE_MST);
    const std::string before = DocumentJson(p.doc());
    const long updates = p.doc().UpdateCount();
    p.fakes.messages.m_yesNoAnswer = keep;

    QStringList labels;
    bool cancelled = false;
    Watcher watcher(p.runner(), [&] {
      QProgressDialog* dialog = p.runner().ProgressDialog();
      if (!dialog) return false;
      if (labels.isEmpty() || labels.last() != dialog->labelText()) labels << dialog->labelText();
      if (labels.size() < 3) return false;
      if (QPushButton* cancel = CancelButton(dialog)) {
        cancel->click();
        cancelled = true;
      }
      return true;
    });
    SolveOptimal(p, "0");

    QVERIFY(!watcher.timedOut);
    QVERIFY(cancelled);
    for (const QString& label : labels) {
      QCOMPARE(label.section('\n', 0, 0), QStringLiteral("Resolviendo Steiner óptimo..."));
    }
    QVERIFY(!p.runner().ProgressDialog());
    // The question comes once the solve has stopped with a tree to offer.
    const auto& questions = p.fakes.messages.m_yesNoQuestions;
    qInfo("last figure: %s; questions: %zu", qPrintable(labels.last()), questions.size());
    QVERIFY(questions.size() <= 1);
    for (const auto& q : questions) QCOMPARE(q.text, std::string(kMsgKeepBestTree));
    if (!keep || questions.empty()) {
      QCOMPARE(DocumentJson(p.doc()), before);
      QCOMPARE(p.doc().UpdateCount(), updates);
    } else {
      QVERIFY(p.doc().m_pOptimalTree);
      QVERIFY(!p.doc().m_pOptimalTree->optimal);
      QVERIFY(p.doc().m_pOptimalTree->lowerBound <= p.doc().m_pOptimalTree->length + 1e-9);
      QCOMPARE(CheckDocument(p.doc()), std::vector<std::string>{});
      QVERIFY(p.frame().MessageText().startsWith(
          QStringLiteral("Búsqueda cancelada: el árbol conservado no está demostrado óptimo")));
    }
    QVERIFY(p.fakes.messages.m_messages.empty());
  }

  // A limit that stops the search keeps the best tree; the lines say that it is not proven and
  // that the networks are compared with the bound, and the message pane says what stopped it.
  void stoppedOptimumSaysWhatItsFiguresAre() {
    Program p;
    QVERIFY(p.started);
    p.Generate(kLongPoints);
    p.frame().OnCommand(ID_SOLVE_MST);
    p.frame().OnCommand(ID_SOLVE_STEINER_FST);
    SolveOptimal(p, "1");
    const OptimalSteinerTree* tree = p.doc().m_pOptimalTree.get();
    QVERIFY(tree && !tree->optimal);
    const std::vector<std::string> summary = StatisticsOf(p.doc()).summary;
    QCOMPARE(summary.size(), std::size_t{4});
    const std::string bound = fw::FormatFixed(tree->lowerBound, 6);
    QCOMPARE(summary[2], "Longitud mejor arbol= " + fw::FormatFixed(tree->length, 6) +
                             " (cota inferior= " + bound + ", sin probar)");
    QVERIFY(summary[3].rfind("FST sobre cota <= ", 0) == 0);
    QCOMPARE(p.frame().MessageText(),
             QString::fromStdString("El límite de tiempo paró la búsqueda: el árbol no está "
                                    "demostrado óptimo; cota inferior= " +
                                    bound));
  }

  // Cancelar on the FST network, at the first look the window takes while it computes, leaves
  // the document as it was. The largest set the document takes keeps the network busy for a
  // few tenths of a second, long enough for that look.
  void cancelledFstLeavesTheDocument() {
    Program p;
    QVERIFY(p.started);
    p.doc().ReleasePointSet();
    p.doc().GeneratePoints(kMaxNodes);
    const std::string before = DocumentJson(p.doc());
    bool cancelled = false;
    Watcher watcher(p.runner(), [&] {
      if (!p.runner().Running()) return false;
      p.runner().RequestCancel();
      cancelled = true;
      return true;
    });
    p.frame().OnCommand(ID_SOLVE_STEINER_FST);
    QVERIFY(!watcher.timedOut);
    QVERIFY(cancelled);
    QCOMPARE(DocumentJson(p.doc()), before);
    QVERIFY(!p.doc().m_pFstNetwork);
    QVERIFY(p.fakes.messages.m_messages.empty());
  }

 private:
  static constexpr int kLongPoints = 2000;
};

QUELVO_SHELL_TEST_MAIN(NewNetworksTest)
#include "test_new_networks.moc"
