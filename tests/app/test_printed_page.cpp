// The printed page keeps the screen's proportions between the statistics text and the
// picture: checked on the PDF file, rasterised, for a maximised window.

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "app/Printing.h"
#include "app/QuelvoApp.h"
#include "framework/CommandIds.h"
#include "model/ProgramIds.h"
#include "framework/qt/QtDC.h"
#include "framework/qt/QtViewWidget.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/QuelvoDoc.h"
#include "view/QuelvoView.h"

namespace {

bool IsRed(QRgb c) {
  return qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) < 90;
}
bool IsDark(QRgb c) {
  return qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128;
}

// The box the red frame spans, and the dark (text) pixels inside and outside it.
struct PageInk {
  QRect frame;
  int darkInside = 0;
  int darkOutside = 0;
  QRect text;  // every dark pixel
};

PageInk Measure(const QImage& image) {
  PageInk ink;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (IsRed(row[x])) ink.frame |= QRect(x, y, 1, 1);
    }
  }
  // The frame's own antialiased edge belongs to it, not to the text.
  const QRect inside = ink.frame.adjusted(3, 3, -3, -3);
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (!IsDark(row[x])) continue;
      ink.text |= QRect(x, y, 1, 1);
      if (inside.contains(x, y)) {
        ++ink.darkInside;
      } else {
        ++ink.darkOutside;
      }
    }
  }
  return ink;
}

}  // namespace

class PrintedPageTest : public QObject {
  Q_OBJECT

 private slots:
  // A maximised window, 5000 points in a wide field, every statistics line drawn, the layers
  // hidden so that only the frame and the text are left: on screen the text stays outside the
  // frame, and so it does on the page, where it has the same size against the picture.
  void statisticsStayOutOfTheFrame() {
    const QString rasteriser = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (rasteriser.isEmpty()) QSKIP("pdftoppm (poppler-utils) is not installed");
    CFakeServices fakes;
    fw::SetFixedSeed(7u);
    CQuelvoApp app(false);
    QVERIFY(app.InitInstance({}));
    CMainFrame& frame = app.Frame();
    // Maximised on a screen of 1920 x 1080 (the offscreen screen is smaller).
    frame.showNormal();
    frame.setGeometry(0, 0, 1920, 1080);
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_COMPARE(frame.size(), QSize(1920, 1080));
    fakes.dialogs.Push(
        {IDOK, {{IDC_POINT_COUNT, "5000"}, {IDC_FIELD_WIDTH, "1.6"}, {IDC_FIELD_HEIGHT, "1"}}});
    frame.OnCommand(ID_GENERATE_POINTS);
    frame.OnCommand(ID_SOLVE_MST);
    fakes.dialogs.Push({IDOK, {{IDC_ITERATIONS, "3"}, {IDC_APPROX_FACTOR, "0.8"}}});
    frame.OnCommand(ID_SOLVE_STEINER_A1);
    QVERIFY(app.Document().m_pMstAdj && app.Document().m_pSteinerAdj);
    CQuelvoView& view = app.View();
    view.m_bShowPoints = view.m_bShowSteinerPoints = view.m_bShowMst = FALSE;
    view.m_bShowSteinerNet = view.m_bShowContour = FALSE;

    CQtViewWidget& widget = *frame.ViewWidget();
    QVERIFY(widget.width() > 1800 && widget.height() > 900);
    QImage screen(widget.size(), QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
      QPainter painter(&screen);
      painter.setFont(widget.font());
      CQtDC dc(painter);
      view.OnDraw(&dc);
    }
    const PageInk shown = Measure(screen);
    QVERIFY(!shown.frame.isEmpty());
    QCOMPARE(shown.darkInside, 0);
    QVERIFY(shown.darkOutside > 0);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("pagina.pdf");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(PrintViewToPdfFile(view, printer));
    // Rasterised at the printer's resolution: a device unit of the page is a pixel.
    const int dpi = printer.resolution();
    QProcess run;
    run.start(rasteriser,
              {"-r", QString::number(dpi), "-png", "-singlefile", pdf, dir.filePath("pagina")});
    QVERIFY(run.waitForFinished(120000));
    QCOMPARE(run.exitCode(), 0);
    const QImage page = QImage(dir.filePath("pagina.png")).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!page.isNull());
    const PageInk printed = Measure(page);
    QVERIFY(!printed.frame.isEmpty());
    // The picture is the screen's, unit for unit.
    QVERIFY(qAbs(printed.frame.width() - shown.frame.width()) <= 3);
    QVERIFY(qAbs(printed.frame.height() - shown.frame.height()) <= 3);
    QCOMPARE(printed.darkInside, 0);
    QVERIFY(printed.darkOutside > 0);
    // So is the text: its block spans what it spans on screen, against the frame.
    const QPoint shift = printed.frame.topLeft() - shown.frame.topLeft();
    const QRect expected = shown.text.translated(shift);
    QVERIFY2(qAbs(printed.text.width() - expected.width()) <= expected.width() / 10 &&
                 qAbs(printed.text.height() - expected.height()) <= expected.height() / 10,
             qPrintable(QStringLiteral("text on the page %1x%2, on screen %3x%4")
                            .arg(printed.text.width())
                            .arg(printed.text.height())
                            .arg(expected.width())
                            .arg(expected.height())));
    app.ExitInstance();
  }
};

QUELVO_SHELL_TEST_MAIN(PrintedPageTest)
#include "test_printed_page.moc"
