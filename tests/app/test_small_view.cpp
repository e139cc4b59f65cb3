// The view's window shrunk to a few pixels: its painting stays within the window's backing
// store and shows what the plain drawing shows.

#include <QBackingStore>
#include <QImage>
#include <QPainter>

#include "ShellTestSupport.h"
#include "app/framework/qt/QtDC.h"
#include "app/framework/qt/QtViewWidget.h"
#include "app/framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"
#include "view/QuelvoView.h"

class SmallViewTest : public QObject {
  Q_OBJECT

 private slots:
  void paintsWithinTheWindow_data() {
    QTest::addColumn<QSize>("size");
    for (int w = 1; w <= 6; ++w) {
      for (int h = 1; h <= 6; ++h) {
        QTest::addRow("%dx%d", w, h) << QSize(w, h);
      }
    }
    QTest::newRow("800x1") << QSize(800, 1);
    QTest::newRow("1x600") << QSize(1, 600);
  }

  void paintsWithinTheWindow() {
    QFETCH(QSize, size);
    CFakeServices services;
    fw::SetFixedSeed(3u);
    CQuelvoDoc across;  // a line across the field and past both its sides
    across.AddPoint(-2.0f, 0.0f);
    across.AddPoint(2.0f, 0.0f);
    across.OnSolveMst();
    CQuelvoDoc field;
    field.GeneratePoints(60);
    field.OnSolveMst();
    field.RunSteinerA1();
    field.OnSolveContour();
    for (CQuelvoDoc* doc : {&across, &field}) {
      CQuelvoView view;
      view.AttachDocument(doc);
      CQtViewWidget widget(&view);
      widget.setFixedSize(size);
      widget.show();
      QVERIFY(QTest::qWaitForWindowExposed(&widget));
      QCOMPARE(widget.size(), size);
      widget.repaint();
      QPaintDevice* store = widget.backingStore()->paintDevice();
      QVERIFY(store && store->devType() == QInternal::Image);
      const QImage shown = static_cast<QImage*>(store)
                               ->copy(QRect(QPoint(0, 0), size))
                               .convertToFormat(QImage::Format_RGB32);
      QImage plain(size, QImage::Format_RGB32);
      plain.fill(widget.palette().color(QPalette::Base));
      {
        QPainter painter(&plain);
        CQtDC dc(painter, false);
        view.OnDraw(&dc);
      }
      QVERIFY(shown == plain);
      view.AttachDocument(nullptr);
    }
  }
};

QUELVO_SHELL_TEST_MAIN(SmallViewTest)
#include "test_small_view.moc"
