#pragma once

#include <QLine>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <vector>

#include "framework/DrawingContext.h"

// The drawing context on a QPainter, so one OnDraw paints a window, a printer page, a print
// preview, an image or an SVG file.
//
// It starts as a fresh device context does: no pen of the view's selected, a white brush,
// black text on an opaque white background in the painter's font, no antialiasing. Pens are
// one device unit wide and leave out a line's end pixel. The painter's state is put back
// when the context goes.
//
// On a pixel device the common shapes take shorter ways to the very same pixels: a rectangle
// outlined with the pen is two filled rectangles, and a line that must keep its start pixel
// is clipped without saving the whole painter state. On a 32-bit image with nothing clipped
// but one rectangle (a window's backing store, an image), rectangles and short lines have
// their pixels written straight in. `fastPaths` false draws every shape
// the plain way, as the reference the short ways are checked against.
class CQtDC : public CDC {
 public:
  explicit CQtDC(QPainter& painter, bool fastPaths = true);
  ~CQtDC() override;
  CQtDC(const CQtDC&) = delete;
  CQtDC& operator=(const CQtDC&) = delete;

  const CPen* SelectPen(const CPen* pen) override;
  void Polygon(const CPoint* points, int count) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  UINT SetTextAlign(UINT flags) override;
  void TextOut(int x, int y, std::string_view text) override;

 private:
  // Whether `p` lies in m_inside. A picture under five pixels across leaves no inside, and
  // m_inside is then turned inside out: QRect::contains would take it for its mirror image and
  // let points outside the picture in.
  bool Inside(QPoint p) const;
  // Draws an axis-aligned rectangle outlined by the pen the short way; false when `corners`
  // is not one this way draws.
  bool Rectangle(const CPoint* corners);
  // Writes the pixels of the box from `topLeft` to `bottomRight` (painter coordinates, both
  // included): its border in the pen's colour, its inside in the brush's.
  void WriteBox(QPoint topLeft, QPoint bottomRight);
  // Writes the pixels of the line from `from` to `to` (painter coordinates) that LineTo draws.
  void WriteLine(QPoint from, QPoint to, bool xMajor, bool endLeftOut);
  // Draws the lines waiting in m_lines.
  void FlushLines();

  QPainter& m_painter;
  // Drawing into pixels (a window, an image), where a line's left-out end pixel is exact; on a
  // vector device (printer, preview, SVG) a line is its segment.
  const bool m_bPixels;
  // The short ways apply: a pixel device painted opaquely through at most a whole-pixel shift.
  bool m_bFast = false;
  // The caller set no clip, so a line's own clip can be dropped instead of restored.
  bool m_bNoClip = false;
  // Where, in the painter's coordinates, a rectangle is drawn the short way.
  QRect m_inside;
  // The image's pixels when rectangles are written straight in, else null; m_shift takes
  // painter coordinates to the image's.
  uchar* m_pBits = nullptr;
  qsizetype m_stride = 0;
  QPoint m_shift;
  QRgb m_penPixel = 0;
  QRgb m_brushPixel = 0;
  std::vector<QLine> m_lines;
  QPen m_initialPen;
  const CPen* m_pPen = nullptr;
  QPoint m_pos;
  UINT m_align = TA_LEFT | TA_TOP;
};
