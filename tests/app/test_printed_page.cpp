// The printed page keeps the screen's proportions between the statistics text and the
// picture: checked on the PDF file, rasterised, for a maximised window. The centre lines of
// every network stay off the field's frame at every window size, on screen and on the page.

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
#include "framework/qt/QtDC.h"
#include "framework/qt/QtViewWidget.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/ProgramIds.h"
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

// Paints only what the view draws besides the left column: the column's place is fixed, and in a
// small window it may reach into the frame whatever the other lines do.
class WithoutLeftColumn : public CDC {
 public:
  explicit WithoutLeftColumn(CDC& dc) : m_dc(dc) {}
  const CPen* SelectPen(const CPen* pen) override { return m_dc.SelectPen(pen); }
  void Polygon(const CPoint* points, int count) override { m_dc.Polygon(points, count); }
  void MoveTo(int x, int y) override { m_dc.MoveTo(x, y); }
  void LineTo(int x, int y) override { m_dc.LineTo(x, y); }
  UINT SetTextAlign(UINT flags) override {
    m_align = flags;
    return m_dc.SetTextAlign(flags);
  }
  void TextOut(int x, int y, std::string_view text) override {
    if (m_align != (TA_BOTTOM | TA_LEFT)) m_dc.TextOut(x, y, text);
  }

 private:
  CDC& m_dc;
  UINT m_align = TA_BOTTOM | TA_LEFT;
};

// The window's program at `size` (its frame, as a window manager would give it), with every
// network and the optimum solved over `points` points of a field `width` wide and 1 high.
struct SolvedWindow {
  SolvedWindow(QSize size, int points, const char* width) {
    fw::SetFixedSeed(7u);
    started = app.InitInstance({});
    CMainFrame& frame = app.Frame();
    frame.showNormal();
    frame.setGeometry(QRect(QPoint(0, 0), size));
    fakes.dialogs.Push({IDOK,
                        {{IDC_POINT_COUNT, std::to_string(points)},
                         {IDC_FIELD_WIDTH, width},
                         {IDC_FIELD_HEIGHT, "1"}}});
    frame.OnCommand(ID_GENERATE_POINTS);
    frame.OnCommand(ID_SOLVE_MST);
    fakes.dialogs.Push({IDOK, {{IDC_ITERATIONS, "3"}, {IDC_APPROX_FACTOR, "0.8"}}});
    frame.OnCommand(ID_SOLVE_STEINER_A1);
    frame.OnCommand(ID_SOLVE_STEINER_FST);
    fakes.dialogs.Push({IDOK, {{IDC_TIME_LIMIT, "60"}}});
    frame.OnCommand(ID_SOLVE_STEINER_OPTIMAL);
  }
  ~SolvedWindow() { app.ExitInstance(); }
  bool Solved() {
    const CQuelvoDoc& doc = app.Document();
    return started && doc.m_pMstAdj && doc.m_pSteinerAdj && doc.m_pFstNetwork && doc.m_pOptimalTree;
  }

  CFakeServices fakes;
  CQuelvoApp app{false};
  bool started = false;
};

}  // namespace

class PrintedPageTest : public QObject {
  Q_OBJECT

 private slots:
  // With the FST network and the optimum the centre block has six lines: in a small window, a
  // common one and a maximised one, none of their pixels falls on the frame or inside it. Every
  // layer is drawn, so a line over the field would also cover the networks.
  void centreLinesStayOffTheFrameAtEverySize() {
    for (const QSize size : {QSize(640, 480), QSize(1024, 768), QSize(1920, 1080)}) {
      SolvedWindow window(size, 100, "1");
      QVERIFY(window.Solved());
      CQtViewWidget& widget = *window.app.Frame().ViewWidget();
      QVERIFY(QTest::qWaitForWindowExposed(&window.app.Frame()));
      QTRY_COMPARE(window.app.Frame().size(), size);
      QImage image(widget.size(), QImage::Format_RGB32);
      QImage withoutText = image;
      for (QImage* target : {&image, &withoutText}) {
        target->fill(Qt::white);
        QPainter painter(target);
        painter.setFont(widget.font());
        CQtDC dc(painter);
        WithoutLeftColumn centre(dc);
        if (target == &image) {
          window.app.View().OnDraw(&centre);
        } else {
          // The same picture with no text at all.
          struct NoText : WithoutLeftColumn {
            using WithoutLeftColumn::WithoutLeftColumn;
            void TextOut(int, int, std::string_view) override {}
          } picture(dc);
          window.app.View().OnDraw(&picture);
        }
      }
      const QRect frame = Measure(withoutText).frame;
      QVERIFY(!frame.isEmpty());
      int covered = 0;
      for (int y = frame.top(); y <= frame.bottom(); ++y) {
        for (int x = frame.left(); x <= frame.right(); ++x)
          covered += image.pixel(x, y) != withoutText.pixel(x, y);
      }
      QVERIFY2(covered == 0, qPrintable(QStringLiteral("%1 x %2: %3 pixels of the frame covered")
                                            .arg(size.width())
                                            .arg(size.height())
                                            .arg(covered)));
    }
  }

  // A maximised window, 5000 points in a wide field, every statistics line drawn (the six of the
  // centre block among them), the layers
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
    // The FST network and an optimum the limit stops: the six centre lines.
    frame.OnCommand(ID_SOLVE_STEINER_FST);
    fakes.dialogs.Push({IDOK, {{IDC_TIME_LIMIT, "1"}}});
    frame.OnCommand(ID_SOLVE_STEINER_OPTIMAL);
    QVERIFY(app.Document().m_pMstAdj && app.Document().m_pSteinerAdj);
    QVERIFY(app.Document().m_pFstNetwork && app.Document().m_pOptimalTree);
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
