#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <set>
#include <string>
#include <utility>

#include "app/framework/qt/HeadlessGui.h"
#include "app/framework/qt/QtDC.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The pixels a single move-to/line-to inks on a white image.
Pixels LinePixels(CPoint from, CPoint to) {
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
    const int steps = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
    EXPECT_EQ(static_cast<int>(inked.size()), steps);
    // Both directions ink the same line: only the left-out end differs.
    Pixels forward = inked;
    forward.insert({c.to.x, c.to.y});
    Pixels backward = LinePixels(c.to, c.from);
    backward.insert({c.from.x, c.from.y});
    EXPECT_EQ(forward, backward);
  }
}

}  // namespace
