// The view's window shrunk to a few pixels: its painting stays within the window's backing
// store and shows what the plain drawing shows.

#include <QBackingStore>
#include <QImage>
#include <QPainter>

#include "ShellTestSupport.h"
#include "framework/qt/QtDC.h"
#include "framework/qt/QtViewWidget.h"
#include "framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"
#include "tests/support/document/SmallPictures.h"
#include "view/QuelvoView.h"

class SmallViewTest : public QObject {
  Q_OBJECT

 private slots:
  void paintsWithinTheWindow_data() {
    QTest::addColumn<QSize>("size");
    for (auto [w, h] : SmallPictureSizes()) QTest::addRow("%dx%d", w, h) << QSize(w, h);
  }

  void paintsWithinTheWindow() {
    QFETCH(QSize, size);
    CFakeServices services;
    fw::SetFixedSeed(3u);
    const auto docs = SmallPictureDocuments();
    for (const auto& doc : docs) {
      CQuelvoView view;
      view.AttachDocument(doc.get());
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
