#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "framework/qt/HeadlessGui.h"
#include "framework/qt/QtDC.h"
#include "framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"
#include "tests/support/document/SmallPictures.h"
#include "view/QuelvoView.h"

// The drawing context's short ways on a pixel device must give exactly the pixels the plain
// QPainter calls give. Every case here is drawn both ways and compared bit for bit.
namespace {

class QtFastPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(EnsureGuiApplication(error)) << error;
  }

  // `setUp` prepares the caller's painter (a shift, a clip) before the context is made;
  // `exposed`, when not empty, is the only part a window's repaint may touch.
  static QImage Draw(bool fast, QSize size, QImage::Format format,
                     const std::function<void(CDC&)>& draw,
                     const std::function<void(QPainter&)>& setUp, const QRegion& exposed) {
    QImage image(size, format);
    image.fill(QColor(0, 128, 0));
    image.paintEngine()->setSystemClip(exposed);
    QPainter painter(&image);
    if (setUp) setUp(painter);
    {
      CQtDC dc(painter, fast);
      draw(dc);
    }
    return image;
  }

  static void ExpectSame(QSize size, const std::function<void(CDC&)>& draw,
                         const std::function<void(QPainter&)>& setUp = {},
                         const QRegion& exposed = {}) {
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                  QImage::Format_ARGB32, QImage::Format_RGB16}) {
      const QImage plain = Draw(false, size, format, draw, setUp, exposed);
      const QImage fast = Draw(true, size, format, draw, setUp, exposed);
      EXPECT_TRUE(plain == fast) << "format " << format;
      // Nothing outside the exposed part is touched, so the clip was in force.
      QImage untouched(size, format);
      untouched.fill(QColor(0, 128, 0));
      for (int y = 0; !exposed.isEmpty() && y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
          if (!exposed.contains(QPoint(x, y))) {
            ASSERT_EQ(fast.pixel(x, y), untouched.pixel(x, y)) << x << "," << y;
          }
        }
      }
    }
  }

  // The view's whole drawing of `doc` in an 800 x 600 window, numbers shown.
  static void ExpectSameView(CQuelvoDoc& doc, QSize size = {800, 600}) {
    CFakeViewWindow window{{0, 0, size.width(), size.height()}};
    CQuelvoView view;
    view.AttachWindow(&window);
    view.AttachDocument(&doc);
    view.m_bShowNumbers = TRUE;
    ExpectSame(size, [&](CDC& dc) { view.OnDraw(&dc); });
  }
};

// Every axis-aligned rectangle of sides 0 to 5 (and some long ones), from each corner in both
// turning directions, on and across the image's edges and at negative coordinates.
TEST_F(QtFastPaths, RectanglesMatchThePlainPolygon) {
  const std::vector<QPoint> origins{{10, 10}, {0, 0}, {-1, -2}, {-4, 5}, {37, 17}, {38, 18}};
  const std::vector<int> sides{0, 1, 2, 3, 4, 5, 40, 64, 65, 300};
  for (QPoint o : origins) {
    for (int w : sides) {
      for (int h : sides) {
        const CPoint box[4] = {
            {o.x(), o.y()}, {o.x() + w, o.y()}, {o.x() + w, o.y() + h}, {o.x(), o.y() + h}};
        for (int first = 0; first < 4; ++first) {
          for (int turn : {1, 3}) {
            CPoint corners[4];
            for (int k = 0; k < 4; ++k) corners[k] = box[(first + turn * k) % 4];
            SCOPED_TRACE(testing::Message() << o.x() << "," << o.y() << " " << w << "x" << h
                                            << " from " << first << " turn " << turn);
            auto draw = [&](CDC& dc) {
              const CPen black{RGB(0, 0, 0)};
              const CPen red{RGB(255, 0, 0)};
              dc.SelectPen(&black);
              dc.Polygon(corners, 4);
              // Overdraw in order: a second, shifted rectangle in another colour.
              dc.SelectPen(&red);
              CPoint shifted[4];
              for (int k = 0; k < 4; ++k) shifted[k] = {corners[k].x + 1, corners[k].y + 1};
              dc.Polygon(shifted, 4);
            };
            ExpectSame({40, 20}, draw);
            ExpectSame({40, 20}, draw, {}, QRegion(QRect(3, 2, 30, 14)));
          }
        }
      }
    }
  }
}

// Every line of up to 64 pixels along each axis (and a few longer ones), each in a cell of its
// own so that no other line hides a wrong pixel, drawn in pens that change along the way.
TEST_F(QtFastPaths, EveryShortLineMatchesTheRasteriser) {
  constexpr int kReach = 66;
  for (int dy = -kReach; dy <= kReach; ++dy) {
    SCOPED_TRACE(testing::Message() << "dy " << dy);
    const int height = std::abs(dy) + 8;
    int width = 4;
    for (int dx = -kReach; dx <= kReach; ++dx) width += std::abs(dx) + 4;
    auto draw = [dy](CDC& dc) {
      const CPen black{RGB(0, 0, 0)};
      const CPen blue{RGB(0, 0, 255)};
      int left = 4;
      for (int dx = -kReach; dx <= kReach; ++dx) {
        dc.SelectPen(dx % 7 == 0 ? &blue : &black);
        const int x = left + (dx < 0 ? -dx : 0);
        const int y = 4 + (dy < 0 ? -dy : 0);
        dc.MoveTo(x, y);
        dc.LineTo(x + dx, y + dy);
        left += std::abs(dx) + 4;
      }
    };
    ExpectSame({width, height}, draw);
  }
}

// Markers and lines in every direction under what a caller may have set on the painter: a
// whole-pixel shift, a clip, a fractional shift and a scale (where the short ways stand aside).
TEST_F(QtFastPaths, ShapesMatchUnderTheCallersPainterState) {
  auto draw = [](CDC& dc) {
    const CPen black{RGB(0, 0, 0)};
    const CPen blue{RGB(0, 0, 255)};
    dc.SelectPen(&black);
    for (int y = -2; y < 34; y += 6) {
      for (int x = -2; x < 50; x += 5) {
        const CPoint marker[4] = {{x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}};
        dc.Polygon(marker, 4);
      }
    }
    dc.SelectPen(&blue);
    for (int dx = -9; dx <= 9; dx += 3) {
      for (int dy = -9; dy <= 9; dy += 2) {
        dc.MoveTo(24, 16);
        dc.LineTo(24 + dx, 16 + dy);
        dc.LineTo(24 + dx - dy, 16 + dy + dx);
      }
    }
    dc.MoveTo(-5, 30);
    dc.LineTo(60, -3);
    dc.LineTo(-5, 12);
    const CPoint triangle[3] = {{3, 3}, {20, 8}, {6, 25}};
    dc.Polygon(triangle, 3);
    dc.SelectPen(nullptr);
    const CPoint square[4] = {{30, 20}, {35, 20}, {35, 25}, {30, 25}};
    dc.Polygon(square, 4);
    // With no pen of the view's selected, lines are the caller's pen's.
    dc.MoveTo(8, 20);
    dc.LineTo(20, 26);
    dc.LineTo(12, 10);
  };
  ExpectSame({48, 32}, draw);
  ExpectSame({48, 32}, draw, [](QPainter& p) { p.translate(3, -2); });
  ExpectSame({48, 32}, draw, [](QPainter& p) { p.setClipRect(QRect(5, 4, 30, 20)); });
  ExpectSame({48, 32}, draw, [](QPainter& p) { p.translate(0.5, 0.25); });
  ExpectSame({48, 32}, draw, [](QPainter& p) { p.scale(1.5, 0.75); });
  ExpectSame({48, 32}, draw, {}, QRegion(QRect(6, 3, 20, 12)) + QRegion(QRect(30, 20, 9, 9)));
  ExpectSame(
      {48, 32}, draw, [](QPainter& p) { p.translate(-7, 4); }, QRegion(QRect(6, 3, 20, 12)));
}

TEST_F(QtFastPaths, ViewDrawingMatchesOnDocuments) {
  CFakeServices services;
  {
    SCOPED_TRACE("empty field");
    CQuelvoDoc doc;
    ExpectSameView(doc);
  }
  {
    SCOPED_TRACE("generated field with every layer");
    fw::SetFixedSeed(11u);
    CQuelvoDoc doc;
    doc.GeneratePoints(5000);
    doc.OnSolveMst();
    doc.m_nMaxIterations = 20;
    doc.RunSteinerA1();
    doc.OnSolveContour();
    ASSERT_TRUE(doc.m_pMstAdj && doc.m_pSteinerAdj && doc.m_pContour);
    ExpectSameView(doc);
    ExpectSameView(doc, {301, 97});
  }
  {
    SCOPED_TRACE("points outside the frame and at negative coordinates");
    CQuelvoDoc doc;
    const std::vector<FPOINT> at{{0.5f, 0.5f},   {-0.2f, 0.3f}, {1.4f, -0.6f}, {0.9f, 1.7f},
                                 {-3.0f, -2.0f}, {0.0f, 0.0f},  {1.0f, 1.0f},  {0.25f, 0.8f}};
    for (std::size_t i = 0; i < at.size(); ++i) doc.AddPoint(0.5f, 0.5f);
    ASSERT_EQ(doc.m_nPoints, static_cast<int>(at.size()));
    for (std::size_t i = 0; i < at.size(); ++i) doc.m_pPoints[i] = at[i];
    doc.OnSolveMst();
    doc.RunSteinerA1();
    doc.OnSolveContour();
    ExpectSameView(doc);
    ExpectSameView(doc, {120, 700});
  }
  {
    SCOPED_TRACE("zero-height field");
    fw::SetFixedSeed(5u);
    CQuelvoDoc doc;
    doc.GeneratePoints(200);
    doc.m_fHeight = 0.0f;
    doc.OnSolveMst();
    doc.RunSteinerA1();
    ExpectSameView(doc);
  }
}

// Pictures with a side under five pixels: whatever the view draws stays within the image's
// own pixels, which are the plain drawing's. The image lies in a buffer with guard bytes on
// both sides, so a pixel written past its bounds shows without the sanitizer too.
TEST_F(QtFastPaths, SmallPicturesDrawWithinTheirPixels) {
  CFakeServices services;
  fw::SetFixedSeed(3u);
  const auto docs = SmallPictureDocuments();
  constexpr unsigned char kGuard = 0x5a;
  for (auto [w, h] : SmallPictureSizes()) {
    const QSize size(w, h);
    for (std::size_t d = 0; d < docs.size(); ++d) {
      CQuelvoDoc* doc = docs[d].get();
      SCOPED_TRACE(testing::Message() << w << "x" << h << " document " << d);
      CFakeViewWindow window{{0, 0, size.width(), size.height()}};
      CQuelvoView view;
      view.AttachWindow(&window);
      view.AttachDocument(doc);
      const qsizetype stride = 4 * size.width();
      const qsizetype guard = std::max<qsizetype>(4096, 8 * stride);
      std::vector<unsigned char> buffer(guard + stride * size.height() + guard, kGuard);
      QImage fast(buffer.data() + guard, size.width(), size.height(), stride, QImage::Format_RGB32);
      fast.fill(Qt::white);
      {
        QPainter painter(&fast);
        CQtDC dc(painter);
        view.OnDraw(&dc);
      }
      const auto untouched = [&](qsizetype from, qsizetype to) {
        return std::all_of(buffer.begin() + from, buffer.begin() + to,
                           [](unsigned char b) { return b == kGuard; });
      };
      EXPECT_TRUE(untouched(0, guard)) << "written before the image";
      EXPECT_TRUE(untouched(guard + stride * size.height(), buffer.size()))
          << "written after the image";
      QImage plain(size, QImage::Format_RGB32);
      plain.fill(Qt::white);
      {
        QPainter painter(&plain);
        CQtDC dc(painter, false);
        view.OnDraw(&dc);
      }
      EXPECT_TRUE(fast.copy() == plain);
    }
  }
}

// Random scenes: lines short and long, near and across the edges, markers, other rectangles
// and polygons, pens changing (none selected now and then), under random shifts, clips and
// exposed parts.
TEST_F(QtFastPaths, RandomScenesMatch) {
  std::mt19937 random(2026);
  auto below = [&random](int bound) { return static_cast<int>(random() % bound); };
  auto around = [&](int extent) { return below(extent + 20) - 10; };
  const CPen pens[3] = {{RGB(0, 0, 0)}, {RGB(255, 0, 0)}, {RGB(0, 0, 255)}};
  for (int scene = 0; scene < 60; ++scene) {
    SCOPED_TRACE(testing::Message() << "scene " << scene);
    const QSize size(40 + below(160), 30 + below(120));
    std::vector<std::function<void(CDC&)>> steps;
    for (int k = 0; k < 150; ++k) {
      const int kind = below(10);
      if (kind == 0) {
        const int pen = below(4);
        steps.push_back([&pens, pen](CDC& dc) { dc.SelectPen(pen == 3 ? nullptr : &pens[pen]); });
      } else if (kind <= 2) {
        const int x = around(size.width()), y = around(size.height());
        const int w = below(4) == 0 ? below(80) : 2, h = below(4) == 0 ? below(80) : 2;
        steps.push_back([x, y, w, h](CDC& dc) {
          const CPoint box[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
          dc.Polygon(box, 4);
        });
      } else if (kind == 3) {
        const CPoint a{around(size.width()), around(size.height())};
        const CPoint b{around(size.width()), around(size.height())};
        const CPoint c{around(size.width()), around(size.height())};
        steps.push_back([a, b, c](CDC& dc) {
          const CPoint triangle[3] = {a, b, c};
          dc.Polygon(triangle, 3);
        });
      } else {
        const int x = around(size.width()), y = around(size.height());
        const int reach = below(3) == 0 ? 200 : 12;
        const int dx = below(2 * reach + 1) - reach, dy = below(2 * reach + 1) - reach;
        const bool path = below(3) == 0;
        steps.push_back([x, y, dx, dy, path](CDC& dc) {
          if (!path) dc.MoveTo(x, y);
          dc.LineTo(x + dx, y + dy);
        });
      }
    }
    auto draw = [&steps](CDC& dc) {
      for (const auto& step : steps) step(dc);
    };
    const int shiftX = below(3) == 0 ? below(9) - 4 : 0;
    const int shiftY = below(3) == 0 ? below(9) - 4 : 0;
    const bool clip = below(4) == 0;
    const QRect clipRect(below(20), below(20), 10 + below(size.width()), 10 + below(size.height()));
    auto setUp = [=](QPainter& painter) {
      painter.translate(shiftX, shiftY);
      if (clip) painter.setClipRect(clipRect);
    };
    QRegion exposed;
    if (below(3) == 0) exposed += QRect(below(20), below(20), 15 + below(60), 15 + below(60));
    if (below(4) == 0) exposed += QRect(below(60), below(40), 10 + below(40), 10 + below(40));
    ExpectSame(size, draw, setUp, exposed);
  }
}

}  // namespace
