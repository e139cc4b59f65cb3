#include "app/framework/qt/QtDC.h"

#include <QPaintEngine>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cstdlib>

namespace {

// Half the extent of the box a text is laid out in around its anchor; a line of the view's
// statistics is far shorter.
constexpr int kTextBox = 1 << 15;

QColor ToQColor(COLORREF c) {
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

CQtDC::CQtDC(QPainter& painter)
    : m_painter(painter),
      m_bPixels(painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster) {
  m_painter.save();
  m_initialPen = m_painter.pen();
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  m_painter.setBrush(Qt::white);
  m_painter.setBackgroundMode(Qt::OpaqueMode);
  m_painter.setBackground(Qt::white);
}

CQtDC::~CQtDC() {
  m_painter.restore();
}

const CPen* CQtDC::SelectPen(const CPen* pen) {
  const CPen* old = m_pPen;
  m_pPen = pen;
  if (pen) {
    // Cosmetic: one device pixel whatever the painter's transform. The flat cap leaves out
    // the end pixel of a line, as move-to/line-to must.
    QPen qpen(ToQColor(pen->color), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    qpen.setCosmetic(true);
    m_painter.setPen(qpen);
  } else {
    m_painter.setPen(m_initialPen);
  }
  return old;
}

void CQtDC::Polygon(const CPoint* points, int count) {
  QPolygon polygon(count);
  for (int i = 0; i < count; ++i) polygon.setPoint(i, points[i].x, points[i].y);
  m_painter.drawPolygon(polygon, Qt::OddEvenFill);
}

void CQtDC::MoveTo(int x, int y) {
  m_pos = QPoint(x, y);
}

void CQtDC::LineTo(int x, int y) {
  const QPoint to(x, y);
  // A line that ends where it starts has no pixel left once its end is left out.
  if (to != m_pos) {
    // The flat cap leaves out the end that lies further along the line's major axis, whichever
    // way the line runs. When that is the start, the line's own end is kept out by a clip of its
    // column (or row), and the start pixel is set by itself.
    const int dx = to.x() - m_pos.x();
    const int dy = to.y() - m_pos.y();
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const bool endLeftOut = xMajor ? dx > 0 : dy > 0;
    if (endLeftOut || !m_bPixels) {
      m_painter.drawLine(m_pos, to);
    } else {
      const QRect keep = xMajor ? QRect(QPoint(to.x() + 1, std::min(to.y(), m_pos.y())),
                                        QPoint(m_pos.x(), std::max(to.y(), m_pos.y())))
                                : QRect(QPoint(std::min(to.x(), m_pos.x()), to.y() + 1),
                                        QPoint(std::max(to.x(), m_pos.x()), m_pos.y()));
      m_painter.save();
      m_painter.setClipRect(keep, Qt::IntersectClip);
      m_painter.drawLine(m_pos, to);
      m_painter.drawPoint(m_pos);
      m_painter.restore();
    }
  }
  m_pos = to;
}

UINT CQtDC::SetTextAlign(UINT flags) {
  const UINT old = m_align;
  m_align = flags;
  return old;
}

void CQtDC::TextOut(int x, int y, std::string_view text) {
  // The anchor is a corner or the middle of an edge of the text's cell, as the alignment says.
  const qint64 L = kTextBox;
  constexpr UINT kHorizontal = TA_CENTER;  // TA_CENTER covers the bits of TA_RIGHT
  constexpr UINT kRight = 2;
  qint64 left = x;
  qint64 width = L;
  int flags = Qt::TextSingleLine | Qt::TextDontClip;
  if ((m_align & kHorizontal) == TA_CENTER) {
    left = x - L;
    width = 2 * L;
    flags |= Qt::AlignHCenter;
  } else if ((m_align & kHorizontal) == kRight) {
    left = x - L;
    flags |= Qt::AlignRight;
  } else {
    flags |= Qt::AlignLeft;
  }
  qint64 top = y;
  if ((m_align & TA_BOTTOM) == TA_BOTTOM) {
    top = y - L;
    flags |= Qt::AlignBottom;
  } else {
    flags |= Qt::AlignTop;
  }
  const QRectF box(static_cast<qreal>(left), static_cast<qreal>(top), static_cast<qreal>(width),
                   static_cast<qreal>(L));
  // Text has its own colour, apart from the pen's.
  const QPen pen = m_painter.pen();
  m_painter.setPen(Qt::black);
  m_painter.drawText(box, flags,
                     QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  m_painter.setPen(pen);
}
