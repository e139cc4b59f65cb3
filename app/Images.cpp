/*
 * Draws the toolbar pictures pixel by pixel and renders the application icon from an SVG resource.
 * ToolbarImage picks a picture by command id: some are character grids coloured through
 * PaletteColor, some are words or digits in a tiny font, and two are trees made of lines and
 * blocks. These toolbar pictures start from the same blank transparent image, so whatever is not
 * painted lets the button show through. No state is kept between calls; a picture is built anew
 * each time it is asked for.
 */
#include "app/Images.h"

#include <QPainter>
#include <QSvgRenderer>
#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ProgramIds.h"

namespace {

// Colours of the 16-colour palette the images use; '.' is the button face, left transparent.
QRgb PaletteColor(char c) {
  // Besides '.', a letter missing from this list also gives a fully transparent pixel, so a
  // mistyped letter in a grid shows as a hole and raises no error.
  switch (c) {
    case 'k':
      return qRgb(0, 0, 0);
    case 'w':
      return qRgb(255, 255, 255);
    case 'r':
      return qRgb(255, 0, 0);
    case 'y':
      return qRgb(255, 255, 0);
    case 'c':
      return qRgb(0, 255, 255);
    case 'C':
      return qRgb(0, 128, 128);
    case 'g':
      return qRgb(128, 128, 128);
    case 'G':
      return qRgb(0, 128, 0);
    case 'o':
      return qRgb(255, 128, 0);
    default:
      return qRgba(0, 0, 0, 0);
  }
}

using Grid = std::array<std::string_view, kButtonHeight>;

// Rows must be exactly 16 characters long and there must be 15 of them: FromGrid indexes by button
// size without looking at the length of a row, and the compiler does not check it either.
constexpr Grid kScatteredDots = {
    "................",  //
    ".kk.........kk..",  //
    ".kk.........kk..",  //
    "......kk........",  //
    "......kk........",  //
    "..............kk",  //
    "..kk..........kk",  //
    "..kk......kk....",  //
    "..........kk....",  //
    "................",  //
    "......kk........",  //
    "kk....kk.....kk.",  //
    "kk...........kk.",  //
    "................",  //
    "................",  //
};

constexpr Grid kOneSquare = {
    "................",  //
    "................",  //
    "................",  //
    "................",  //
    ".....kkkkkk.....",  //
    ".....kkkkkk.....",  //
    ".....kkkkkk.....",  //
    ".....kkkkkk.....",  //
    ".....kkkkkk.....",  //
    ".....kkkkkk.....",  //
    "................",  //
    "................",  //
    "................",  //
    "................",  //
    "................",  //
};

constexpr Grid kSquareWithArrows = {
    ".......rr.......",  //
    "......rrrr......",  //
    ".......rr.......",  //
    ".......rr.......",  //
    "................",  //
    ".r....kkkk....r.",  //
    "rrrr..kkkk..rrrr",  //
    "rrrr..kkkk..rrrr",  //
    ".r....kkkk....r.",  //
    "................",  //
    ".......rr.......",  //
    ".......rr.......",  //
    "......rrrr......",  //
    ".......rr.......",  //
    "................",  //
};

constexpr Grid kBlackWhiteTree = {
    "kkk.........kkk.",  //
    "kwk.........kwk.",  //
    "kkk.........kkk.",  //
    "...k.......k.k..",  //
    "....k.....k..k..",  //
    ".....k...k...k..",  //
    "......kkk....k..",  //
    "......kwk....k..",  //
    "......kkk....k..",  //
    ".....k.......k..",  //
    "....k........k..",  //
    "...k.........k..",  //
    "kkk.........kkk.",  //
    "kwk.........kwk.",  //
    "kkk.........kkk.",  //
};

// The drawn trees further down follow the same conventions: black 2 x 2 terminals and yellow 3 x 3
// Steiner points laid over the edges.
constexpr Grid kSteinerTree = {
    "kk............kk",  //
    "kk............kk",  //
    "..r..........r..",  //
    "..r..........r..",  //
    "...r........r...",  //
    "....r......r....",  //
    "...yyy....yyy...",  //
    "...yyyrrrryyy...",  //
    "...yyy....yyy...",  //
    "....r......r....",  //
    "...r........r...",  //
    "..r..........r..",  //
    "..r..........r..",  //
    "kk............kk",  //
    "kk............kk",  //
};

// A 3 x 5 pixel font for the labels of the layer buttons.
using Glyph = std::array<std::string_view, 5>;
Glyph GlyphOf(char c) {
  // Only the characters that the labels use have a shape. Another one, lower case included, comes
  // out blank but still takes its place in the text.
  switch (c) {
    case 'S':
      return {"###", "#..", "###", "..#", "###"};
    case 'H':
      return {"#.#", "#.#", "###", "#.#", "#.#"};
    case 'O':
      return {"###", "#.#", "#.#", "#.#", "###"};
    case 'F':
      return {"###", "#..", "##.", "#..", "#.."};
    case 'P':
      return {"###", "#.#", "###", "#..", "#.."};
    case 'W':
      return {"#.#", "#.#", "###", "###", "#.#"};
    case 'M':
      return {"#.#", "###", "###", "#.#", "#.#"};
    case 'T':
      return {"###", ".#.", ".#.", ".#.", ".#."};
    case 'E':
      return {"###", "#..", "##.", "#..", "###"};
    case '1':
      return {".#.", "##.", ".#.", ".#.", "###"};
    case '2':
      return {"###", "..#", "###", "#..", "###"};
    case '3':
      return {"###", "..#", "###", "..#", "###"};
    default:
      return {"...", "...", "...", "...", "..."};
  }
}

QImage BlankImage() {
  QImage image(kButtonWidth, kButtonHeight, QImage::Format_ARGB32);
  // A new QImage has uninitialised pixels, so the fill is needed before anything is drawn over
  // only part of it.
  image.fill(Qt::transparent);
  return image;
}

QImage FromGrid(const Grid& grid) {
  QImage image = BlankImage();
  for (int y = 0; y < kButtonHeight; ++y) {
    for (int x = 0; x < kButtonWidth; ++x) image.setPixel(x, y, PaletteColor(grid[y][x]));
  }
  return image;
}

// Writes `text` with its top-left corner at (x, y), one column between letters.
void DrawText(QImage& image, std::string_view text, int x, int y, QRgb color) {
  for (char c : text) {
    const Glyph glyph = GlyphOf(c);
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (glyph[row][col] == '#') image.setPixel(x + col, y + row, color);
      }
    }
    // Three columns of glyph and one of space. Four letters starting at x = 0 therefore cover
    // columns 0 to 14, the most that fits in a button 16 pixels wide.
    x += 4;
  }
}

QImage ShowLabel(std::string_view word) {
  QImage image = BlankImage();
  // "SHOW" takes rows 1 to 5 and the word rows 8 to 12. A word of three letters from x = 2 ends at
  // column 12; a fourth letter would end at column 16, just outside the image.
  DrawText(image, "SHOW", 0, 1, PaletteColor('k'));
  DrawText(image, word, 2, 8, PaletteColor('r'));
  return image;
}

QImage SteppingDigits() {
  QImage image = BlankImage();
  // Each digit starts 5 pixels right of and 5 below the one before, so they form a staircase
  // without overlapping. The last one takes rows 10 to 14 and ends on the bottom row of the image.
  DrawText(image, "1", 1, 0, PaletteColor('C'));
  DrawText(image, "2", 6, 5, PaletteColor('C'));
  DrawText(image, "3", 11, 10, PaletteColor('C'));
  return image;
}

// A one-pixel line from a to b, every pixel of it on the grid (Bresenham).
void DrawLine(QImage& image, QPoint a, QPoint b, QRgb color) {
  const int dx = std::abs(b.x() - a.x());
  // dy is kept negative so that one error term serves both axes and all directions. From (5, 4) to
  // (1, 1), dx = 4, dy = -3 and the error starts at 1; the pixels set are (5, 4), (4, 3), (3, 2),
  // (2, 2) and (1, 1).
  const int dy = -std::abs(b.y() - a.y());
  const int sx = a.x() < b.x() ? 1 : -1;
  const int sy = a.y() < b.y() ? 1 : -1;
  int error = dx + dy;
  for (QPoint p = a;;) {
    image.setPixel(p, color);
    // The test comes after the pixel is set, so the end point is drawn too and a line with a == b
    // gives one pixel.
    if (p == b) break;
    // Both tests below use this one value, taken before the error changes, so a single pass can
    // move in x and y together and make a diagonal step.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      p.rx() += sx;
    }
    if (twice <= dx) {
      error += dx;
      p.ry() += sy;
    }
  }
}

// A square of `size` pixels with its top-left corner at `at`.
void DrawBlock(QImage& image, QPoint at, int size, QRgb color) {
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) image.setPixel(at + QPoint(x, y), color);
  }
}

// A Steiner tree: edges between node centres in `color`, Steiner points as yellow squares of
// three pixels, terminals as black squares of two.
struct PictureTree {
  std::vector<QPoint> terminals;  // top-left corners of the 2 x 2 squares
  std::vector<QPoint> steiner;    // centres
  std::vector<std::pair<QPoint, QPoint>> edges;
};
QImage TreePicture(const PictureTree& tree, char color) {
  QImage image = BlankImage();
  // The order is the stacking order: edges go first so that the squares cover their ends. Steiner
  // points are given by their centre, hence the shift by one: a centre at (5, 4) fills columns 4
  // to 6 and rows 3 to 5.
  for (const auto& [a, b] : tree.edges) DrawLine(image, a, b, PaletteColor(color));
  for (const QPoint& s : tree.steiner) DrawBlock(image, s - QPoint(1, 1), 3, PaletteColor('y'));
  for (const QPoint& t : tree.terminals) DrawBlock(image, t, 2, PaletteColor('k'));
  return image;
}

// The FST network, in its orange: two small full trees that share a terminal, and a spanning
// edge left between them.
QImage FstNetworkPicture() {
  // These are the ends of the edges, while the terminal list below holds corners. Each end must
  // lie inside its terminal's square: shared (7, 8) is the lower right pixel of the square at (6,
  // 7). Moving a terminal means changing both.
  const QPoint a(1, 1), b(9, 1), shared(7, 8), c(14, 5), d(11, 13), e(1, 13);
  const QPoint upper(5, 4), lower(11, 8);
  return TreePicture({{{0, 0}, {9, 0}, {6, 7}, {14, 4}, {11, 13}, {0, 13}},
                      {upper, lower},
                      {{upper, a},
                       {upper, b},
                       {upper, shared},
                       {lower, shared},
                       {lower, c},
                       {lower, d},
                       {shared, e}}},
                     'o');
}

// The exact optimum, in its green: one full tree whose edges meet at 120 degrees.
QImage OptimalTreePicture() {
  const QPoint top(7, 1), left(1, 13), right(14, 13), junction(7, 9);
  // The lists go in the order terminals, Steiner points, edges. The first two have the same type,
  // so swapping them would compile and draw the wrong squares.
  return TreePicture({{{7, 0}, {0, 13}, {14, 13}},
                      {junction},
                      {{junction, top}, {junction, left}, {junction, right}}},
                     'G');
}

}  // namespace

QImage ToolbarImage(UINT id) {
  switch (id) {
    case ID_GENERATE_POINTS:
      return FromGrid(kScatteredDots);
    case ID_MOUSE_INPUT:
      return FromGrid(kOneSquare);
    case ID_MOVE_POINTS:
      return FromGrid(kSquareWithArrows);
    case ID_SOLVE_MST:
      return FromGrid(kBlackWhiteTree);
    case ID_SOLVE_STEINER_A1:
      return FromGrid(kSteinerTree);
    case ID_SHOW_MST:
      return ShowLabel("MST");
    case ID_SHOW_STEINER_NET:
      return ShowLabel("STE");
    case ID_SHOW_NUMBERS:
      return SteppingDigits();
    case ID_SOLVE_STEINER_FST:
      return FstNetworkPicture();
    case ID_SOLVE_STEINER_OPTIMAL:
      return OptimalTreePicture();
    default:
      return {};
  }
}

QIcon AppIcon() {
  // The ":/" path is a compiled-in resource, so the resources must be registered before this is
  // called; the application's constructor does so just before it sets its icon.
  QSvgRenderer renderer(QStringLiteral(":/quelvo/quelvo.svg"));
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents; without the fill, the parts the drawing leaves
    // uncovered would not be transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // Painting is finished before the pixmap is handed over, so no painter is still active on it
    // when the icon takes it.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}
