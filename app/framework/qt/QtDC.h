#pragma once

#include <QPainter>
#include <QPoint>

#include "app/framework/DrawingContext.h"

// The drawing context on a QPainter, so one OnDraw paints a window, a printer page, a print
// preview, an image or an SVG file.
//
// It starts as a fresh device context does: no pen of the view's selected, a white brush,
// black text on an opaque white background in the painter's font, no antialiasing. Pens are
// one device unit wide and leave out a line's end pixel. The painter's state is put back
// when the context goes.
class CQtDC : public CDC {
 public:
  explicit CQtDC(QPainter& painter);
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
  QPainter& m_painter;
  // Drawing into pixels (a window, an image), where a line's left-out end pixel is exact; on a
  // vector device (printer, preview, SVG) a line is its segment.
  const bool m_bPixels;
  QPen m_initialPen;
  const CPen* m_pPen = nullptr;
  QPoint m_pos;
  UINT m_align = TA_LEFT | TA_TOP;
};
