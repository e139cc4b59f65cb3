/*
 * Checks the Qt side of the drawing by its results: it draws through CQtDC into images and reads
 * the pixels back, renders documents to PNG and SVG files, and sends mouse events to the view's
 * widget. The drawing rules tested first (a line leaves out its end pixel, text stands above its
 * anchor row) are what the later pixel positions rely on. Painting happens in an inner block, so
 * the device and painter are finished before the image is inspected. A GUI application object has
 * to exist before any of it, which each test ensures first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "cli/Render.h"
#include "framework/qt/HeadlessGui.h"
#include "framework/qt/QtDC.h"
#include "framework/qt/QtViewWidget.h"
#include "framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"
#include "tests/support/FileSizeLimit.h"
#include "view/QuelvoView.h"

namespace {

// qRgb sets full alpha, and so does reading a pixel of a Format_RGB32 image, so whole values can
// be compared directly.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRedPixel = qRgb(255, 0, 0);
const QRgb kBlackPixel = qRgb(0, 0, 0);

class QtDrawing : public ::testing::Test {
 protected:
  // A failed assertion in SetUp makes GoogleTest skip the test body, so no test draws without an
  // application object.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(EnsureGuiApplication(error)) << error;
  }

  static QImage Blank(int w, int h, QColor fill = Qt::white) {
    // A new QImage has undefined contents, so it must be filled before anything is drawn or
    // measured.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
  }

  static std::string Temp(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
  }

  // The smallest rectangle holding every pixel that is not `background`.
  static QRect Ink(const QImage& image, QRgb background) {
    // Starts as a null rectangle, which union ignores, so the first inked pixel sets the box. An
    // image without ink gives back a null rectangle.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
    return box;
  }
};

TEST_F(QtDrawing, LinesLeaveOutTheirEndPixel) {
  QImage image = Blank(20, 20);
  {
    // The device is declared after the painter and so goes first, while the painter it has to
    // restore is still active.
    QPainter painter(&image);
    CQtDC dc(painter);
    const CPen red{RGB(255, 0, 0)};
    dc.SelectPen(&red);
    dc.MoveTo(2, 2);
    dc.LineTo(8, 2);  // rightwards
    dc.LineTo(8, 9);  // then down
    dc.MoveTo(15, 15);
    dc.LineTo(15, 15);  // no length: no pixel
  }
  // The first line stops at x = 7; pixel (8, 2) is red because the second line starts there. That
  // is how connected lines close without a gap.
  for (int x = 2; x <= 8; ++x) EXPECT_EQ(image.pixel(x, 2), kRedPixel) << x;
  for (int y = 3; y <= 8; ++y) EXPECT_EQ(image.pixel(8, y), kRedPixel) << y;
  EXPECT_EQ(image.pixel(8, 9), kWhite);
  EXPECT_EQ(image.pixel(1, 2), kWhite);
  EXPECT_EQ(image.pixel(15, 15), kWhite);
  EXPECT_EQ(Ink(image, kWhite), QRect(QPoint(2, 2), QPoint(8, 8)));
}

TEST_F(QtDrawing, MarkerIsAThreeByThreeSquareFilledWhite) {
  // A blue ground tells the marker's white fill apart from pixels that were not painted.
  QImage image = Blank(10, 10, Qt::blue);
  {
    QPainter painter(&image);
    CQtDC dc(painter);
    const CPen black{RGB(0, 0, 0)};
    dc.SelectPen(&black);
    // The corners are pixel positions and belong to the outline, so 3 to 5 covers three pixels
    // each way and leaves the single centre pixel (4, 4) for the fill.
    const CPoint marker[4] = {{3, 3}, {5, 3}, {5, 5}, {3, 5}};
    dc.Polygon(marker, 4);
  }
  for (int y = 3; y <= 5; ++y) {
    for (int x = 3; x <= 5; ++x) {
      const QRgb want = (x == 4 && y == 4) ? kWhite : kBlackPixel;
      EXPECT_EQ(image.pixel(x, y), want) << x << "," << y;
    }
  }
  EXPECT_EQ(Ink(image, qRgb(0, 0, 255)), QRect(3, 3, 3, 3));
}

TEST_F(QtDrawing, TextSitsOnItsAnchorOnAnOpaqueCell) {
  QImage image = Blank(300, 100, Qt::red);
  {
    QPainter painter(&image);
    CQtDC dc(painter);
    dc.SetTextAlign(TA_BOTTOM | TA_CENTER);
    dc.TextOut(150, 40, "Longitud total");
    dc.SetTextAlign(TA_BOTTOM | TA_LEFT);
    dc.TextOut(10, 90, "Puntos");
  }
  // Each text stands on an opaque white cell whose bottom edge is the anchor's row.
  const QRect centre = Ink(image.copy(0, 0, 300, 50), kRedPixel);
  EXPECT_EQ(centre.bottom(), 39);
  // One pixel of play, since a cell with an even width has no middle column.
  EXPECT_LE(std::abs(centre.center().x() - 150), 1);
  // Coordinates in the crop start at 0, so the box is shifted back down by 50 rows to compare with
  // the anchor at row 90.
  const QRect left = Ink(image.copy(0, 50, 300, 50), kRedPixel).translated(0, 50);
  EXPECT_EQ(left.bottom(), 89);
  EXPECT_EQ(left.left(), 10);
  EXPECT_EQ(image.pixel(150, 40), kRedPixel);
  EXPECT_EQ(image.pixel(9, 85), kRedPixel);
  // Dark glyphs inside the white cell.
  bool dark = false;
  // The limit of 80 also keeps the ground from counting as a glyph: qGray of pure red is 87.
  for (int x = centre.left(); x <= centre.right(); ++x)
    for (int y = centre.top(); y <= centre.bottom(); ++y)
      dark = dark || qGray(image.pixel(x, y)) < 80;
  EXPECT_TRUE(dark);
}

TEST_F(QtDrawing, PainterStateComesBack) {
  QImage image = Blank(4, 4);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::green, 3));
  painter.setBrush(Qt::yellow);
  {
    CQtDC dc(painter);
    const CPen blue{RGB(0, 0, 255)};
    // SelectPen returns the pen selected before, null at first. Selecting null gives the painter
    // its own pen back, here the green one.
    EXPECT_EQ(dc.SelectPen(&blue), nullptr);
    EXPECT_EQ(painter.pen().color(), QColor(0, 0, 255));
    EXPECT_EQ(dc.SelectPen(nullptr), &blue);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_EQ(dc.SetTextAlign(TA_BOTTOM), TA_TOP | TA_LEFT);
  }
  // Read while the painter is still active, since what counts is that the end of the device alone
  // restored pen, brush and background mode.
  EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
  EXPECT_EQ(painter.pen().width(), 3);
  EXPECT_EQ(painter.brush().color(), QColor(Qt::yellow));
  EXPECT_EQ(painter.backgroundMode(), Qt::TransparentMode);
}

TEST_F(QtDrawing, RenderWritesWhatTheViewDraws) {
  CQuelvoDoc doc;
  doc.AddPoint(0.5f, 0.5f);
  const std::string png = Temp("quelvo_view_render.png");
  std::string error;
  ASSERT_TRUE(RenderToFile(doc, png, 800, 600, error)) << error;
  QImage image(QString::fromStdString(png));
  ASSERT_EQ(image.size(), QSize(800, 600));
  // The PNG may load in another pixel format; converting it makes the comparisons with the
  // constants above valid.
  image = image.convertToFormat(QImage::Format_RGB32);
  // The red frame through (160, 540), (640, 540), (640, 60), (160, 60), white inside.
  for (QPoint p : {QPoint(160, 540), QPoint(640, 540), QPoint(640, 60), QPoint(160, 60),
                   QPoint(400, 540), QPoint(160, 300)})
    EXPECT_EQ(image.pixel(p), kRedPixel) << p.x() << "," << p.y();
  // Three of these pixels lie directly outside the frame, which pins its line to a width of one
  // pixel; the last lies inside it.
  for (QPoint p : {QPoint(641, 60), QPoint(159, 300), QPoint(400, 59), QPoint(200, 200)})
    EXPECT_EQ(image.pixel(p), kWhite) << p.x() << "," << p.y();
  // The point's marker around (400, 300).
  EXPECT_EQ(image.pixel(399, 299), kBlackPixel);
  // The marker reaches one pixel to each side of the point, from 399 to 401, so its centre and
  // column 402 stay white.
  EXPECT_EQ(image.pixel(401, 301), kBlackPixel);
  EXPECT_EQ(image.pixel(400, 300), kWhite);
  EXPECT_EQ(image.pixel(402, 300), kWhite);
  // The centre line stands on row 570, centred on column 400.
  const QRect centre = Ink(image.copy(0, 545, 800, 55), kWhite).translated(0, 545);
  EXPECT_LE(centre.bottom(), 569);
  EXPECT_GE(centre.bottom(), 560);
  EXPECT_LE(std::abs(centre.center().x() - 400), 2);
  std::filesystem::remove(png);

  const std::string svg = Temp("quelvo_view_render.svg");
  ASSERT_TRUE(RenderToFile(doc, svg, 800, 600, error)) << error;
  QFile file(QString::fromStdString(svg));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("<svg"));
  EXPECT_TRUE(text.contains("viewBox=\"0 0 800 600\""));
  // The same four frame corners as in the PNG, which ties both formats to one drawing.
  EXPECT_TRUE(text.contains("M160,540 L640,540 L640,60 L160,60"));
  EXPECT_TRUE(text.contains("Puntos originales= 1"));
  file.close();
  std::filesystem::remove(svg);

  EXPECT_FALSE(RenderToFile(doc, "/nonexistent-dir/x.png", 80, 60, error));
  EXPECT_FALSE(error.empty());
}

// A picture that does not get written out whole is an error, and leaves no part of it behind.
TEST_F(QtDrawing, RenderThatCannotBeWrittenFails) {
  CQuelvoDoc doc;
  // The points run from x = 0 to 0.9975, so the picture has enough content to outgrow the limit of
  // 1024 bytes in both formats.
  for (int i = 0; i < 400; ++i) doc.AddPoint(0.0025f * i, 0.5f);
  for (const char* name : {"quelvo_view_cut.png", "quelvo_view_cut.svg"}) {
    SCOPED_TRACE(name);
    const std::string path = Temp(name);
    // Clears a leftover of an earlier run, so the check for existence below speaks of this run
    // alone.
    std::filesystem::remove(path);
    std::string error;
    {
      // Limited to this block, so the object's lifetime ends before the checks and the next file.
      const CFileSizeLimit limit(1024);
      EXPECT_FALSE(RenderToFile(doc, path, 800, 600, error));
    }
    EXPECT_EQ(error, "no se puede escribir " + path);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // On Linux this device accepts being opened but fails each write for lack of space, so the error
  // shows up only while writing. Systems without it skip the check.
  if (std::filesystem::exists("/dev/full")) {
    std::string error;
    EXPECT_FALSE(RenderToFile(doc, "/dev/full", 80, 60, error));
  }
}

TEST_F(QtDrawing, WidgetPaintsAndForwardsTheMouse) {
  CFakeServices services;
  CQuelvoDoc doc;
  doc.AddPoint(0.25f, 0.25f);
  CQuelvoView view;
  view.AttachDocument(&doc);
  // Declared after the view it is given, so the widget is destroyed first.
  CQtViewWidget widget(&view);
  widget.resize(800, 600);
  EXPECT_EQ(widget.ClientRect(), (CRect{0, 0, 800, 600}));

  // The widget shows what an image of the same size shows.
  const std::string png = Temp("quelvo_view_widget.png");
  std::string error;
  ASSERT_TRUE(RenderToFile(doc, png, 800, 600, error)) << error;
  const QImage rendered = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  // grab paints the widget into a pixmap without showing it on a screen, so the result can be
  // compared pixel for pixel with the file.
  const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown, rendered);
  std::filesystem::remove(png);

  // sendEvent delivers at once, so the effects can be checked on the next line. `button` is the
  // one that caused the event and `held` the state afterwards; a move has no causing button, so
  // the held state alone marks a drag.
  auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
  };
  view.OnMouseInput();
  send(QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton, Qt::LeftButton);
  ASSERT_EQ(doc.m_nPoints, 2);
  EXPECT_EQ(doc.m_pPoints[1].x, 0.5f);
  // The right button adds nothing.
  send(QEvent::MouseButtonPress, {300, 300}, Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(doc.m_nPoints, 2);

  // Switches from adding to moving, so the press at the same place now selects the point just
  // added, index 1.
  view.OnMovePoints();
  send(QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton, Qt::LeftButton);
  ASSERT_EQ(view.m_nSelected, 1);
  send(QEvent::MouseMove, {410, 310}, Qt::NoButton, Qt::LeftButton);
  EXPECT_NEAR(doc.m_pPoints[1].x, 0.5208f, 1e-4);
  EXPECT_NEAR(doc.m_pPoints[1].y, 0.4792f, 1e-4);
  // A move without the button only updates the last position.
  send(QEvent::MouseMove, {500, 100}, Qt::NoButton, Qt::NoButton);
  EXPECT_NEAR(doc.m_pPoints[1].x, 0.5208f, 1e-4);
  EXPECT_EQ(view.m_ptLast, (CPoint{500, 100}));
}

using Pixels = std::set<std::pair<int, int>>;

// The pixels a single move-to/line-to inks on a white image.
Pixels LinePixels(CPoint from, CPoint to) {
  // Large enough for each coordinate used below, so no line is clipped and the pixel counts hold.
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    CQtDC dc(painter);
    const CPen red{RGB(255, 0, 0)};
    dc.SelectPen(&red);
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
  }
  Pixels inked;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) inked.insert({x, y});
  return inked;
}

// A line keeps its start pixel and leaves out its end pixel whichever way it runs: leftwards
// and upwards as well as rightwards and downwards.
TEST(QtLineEnds, StartKeptEndLeftOutInEveryDirection) {
  // A plain TEST has no fixture to do this, so the application object is ensured here.
  std::string error;
  ASSERT_TRUE(EnsureGuiApplication(error)) << error;
  struct Case {
    const char* name;
    CPoint from;
    CPoint to;
  };
  const Case cases[] = {
      {"right", {5, 20}, {30, 20}},
      {"left", {30, 20}, {5, 20}},
      {"down", {20, 5}, {20, 30}},
      {"up", {20, 30}, {20, 5}},
      {"down-right diagonal", {5, 5}, {25, 25}},
      {"up-left diagonal", {25, 25}, {5, 5}},
      {"up-right diagonal", {5, 25}, {25, 5}},
      {"down-left diagonal", {25, 5}, {5, 25}},
      {"shallow, leftwards and up", {33, 21}, {4, 9}},
      {"shallow, rightwards and down", {4, 9}, {33, 21}},
      {"steep, upwards and right", {10, 35}, {17, 2}},
      {"steep, downwards and left", {17, 2}, {10, 35}},
      {"one pixel leftwards", {8, 8}, {7, 8}},
      {"one pixel upwards", {8, 8}, {8, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pixels inked = LinePixels(c.from, c.to);
    EXPECT_TRUE(inked.count({c.from.x, c.from.y})) << "start pixel missing";
    EXPECT_FALSE(inked.count({c.to.x, c.to.y})) << "end pixel drawn";
    // A line inks one pixel per step along its longer axis, with the end left out. From (33, 21)
    // to (4, 9) the distances are 29 and 12, so 29 pixels; one pixel leftwards inks the start
    // alone.
    const int steps = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
    EXPECT_EQ(static_cast<int>(inked.size()), steps);
    // Both directions ink the same line: only the left-out end differs.
    Pixels forward = inked;
    // Adding the missing end to both sets makes them comparable. A slanted line that rounded
    // differently on the way back would fail here even with the right count.
    forward.insert({c.to.x, c.to.y});
    Pixels backward = LinePixels(c.to, c.from);
    backward.insert({c.from.x, c.from.y});
    EXPECT_EQ(forward, backward);
  }
}

}  // namespace
