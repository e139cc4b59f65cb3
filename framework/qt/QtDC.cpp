#include "framework/qt/QtDC.h"

#include <QImage>
#include <QPaintEngine>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace {

// Half the extent of the box a text is laid out in around its anchor; a line of the view's
// statistics is far shorter.
constexpr int kTextBox = 1 << 15;

// Polygons up to this many corners are handed over from the stack.
constexpr int kShortPolygon = 8;

// Lines that keep their start pixel wait in a batch of this many for one hand-over.
constexpr std::size_t kLineBatch = 512;

// How far inside the paintable bounds a rectangle or line must lie to be drawn the short way.
constexpr int kMargin = 2;

// Lines up to this many pixels along each axis may be written straight in; the tests compare
// every one of them with the rasteriser's own pixels.
constexpr int kShortLine = 64;

// Images this small keep every 16.16 fixed-point position of a line within 32 bits.
constexpr int kLargestImageSide = 32767;

QColor ToQColor(COLORREF c) {
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

CQtDC::CQtDC(QPainter& painter, bool fastPaths)
    : m_painter(painter),
      m_bPixels(painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster) {
  m_painter.save();
  m_initialPen = m_painter.pen();
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  m_painter.setBrush(Qt::white);
  m_painter.setBackgroundMode(Qt::OpaqueMode);
  m_painter.setBackground(Qt::white);
  const QTransform t = m_painter.deviceTransform();
  const bool wholeShift = t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
                          t.dy() == std::floor(t.dy());
  m_bFast = fastPaths && m_bPixels && wholeShift && m_painter.opacity() == 1.0 &&
            m_painter.compositionMode() == QPainter::CompositionMode_SourceOver;
  m_bNoClip = m_bFast && !m_painter.hasClipping();
  if (m_bFast) {
    m_lines.reserve(kLineBatch);
    // The outline's rasteriser cuts lines at the bounds of what may be painted, and near those
    // bounds its pixels are its own: only rectangles well inside them go the short way.
    QPaintEngine* engine = m_painter.paintEngine();
    QPaintDevice* target = engine->paintDevice();
    const QRegion system = engine->systemClip();
    QRect bounds = target ? QRect(0, 0, target->width(), target->height()) : QRect();
    if (!system.isEmpty()) bounds &= system.boundingRect();
    m_shift = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    m_inside = bounds.adjusted(kMargin, kMargin, -kMargin, -kMargin).translated(-m_shift);
    // On a 32-bit image an opaque colour is one word whatever the format's alpha rule, so
    // with nothing clipped but one rectangle a rectangle's pixels can be written straight in.
    // A window's backing store is such an image.
    const QBrush brush = m_painter.brush();
    if (m_bNoClip && target && target->devType() == QInternal::Image && system.rectCount() <= 1 &&
        brush.style() == Qt::SolidPattern && brush.color().alpha() == 255) {
      QImage& image = *static_cast<QImage*>(target);
      const QImage::Format format = image.format();
      if ((format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied) &&
          image.isDetached() && image.width() <= kLargestImageSide &&
          image.height() <= kLargestImageSide) {
        m_pBits = image.bits();
        m_stride = image.bytesPerLine();
        m_brushPixel = brush.color().rgb();
      }
    }
  }
}

CQtDC::~CQtDC() {
  FlushLines();
  m_painter.restore();
}

const CPen* CQtDC::SelectPen(const CPen* pen) {
  FlushLines();
  const CPen* old = m_pPen;
  m_pPen = pen;
  if (pen) {
    // Cosmetic: one device pixel whatever the painter's transform. The flat cap leaves out
    // the end pixel of a line, as move-to/line-to must.
    const QColor color = ToQColor(pen->color);
    QPen qpen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    qpen.setCosmetic(true);
    m_painter.setPen(qpen);
    m_penPixel = color.rgb();
  } else {
    m_painter.setPen(m_initialPen);
  }
  return old;
}

void CQtDC::Polygon(const CPoint* points, int count) {
  FlushLines();
  if (m_bFast && m_pPen && count == 4 && Rectangle(points)) return;
  if (count > 0 && count <= kShortPolygon) {
    QPoint corners[kShortPolygon];
    for (int i = 0; i < count; ++i) corners[i] = QPoint(points[i].x, points[i].y);
    m_painter.drawPolygon(corners, count, Qt::OddEvenFill);
    return;
  }
  QPolygon polygon(count);
  for (int i = 0; i < count; ++i) polygon.setPoint(i, points[i].x, points[i].y);
  m_painter.drawPolygon(polygon, Qt::OddEvenFill);
}

void CQtDC::FlushLines() {
  if (m_lines.empty()) return;
  m_painter.drawLines(m_lines.data(), static_cast<int>(m_lines.size()));
  m_lines.clear();
}

bool CQtDC::Rectangle(const CPoint* p) {
  // Sides alternate between horizontal and vertical, whichever corner comes first.
  const bool horizontalFirst =
      p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
  const bool verticalFirst =
      p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
  if (!horizontalFirst && !verticalFirst) return false;
  const int left = std::min(p[0].x, p[2].x);
  const int right = std::max(p[0].x, p[2].x);
  const int top = std::min(p[0].y, p[2].y);
  const int bottom = std::max(p[0].y, p[2].y);
  // Small rectangles well inside the paintable bounds: the markers. Anything else goes the
  // plain way.
  constexpr int kSide = 64;
  if (right - left < 1 || bottom - top < 1 || right - left > kSide || bottom - top > kSide ||
      !Inside(QPoint(left, top)) || !Inside(QPoint(right, bottom)))
    return false;
  // The pen's one-pixel outline covers the border of the corner-to-corner pixel box; the fill
  // covers pixels whose centres lie inside, all under the outline but the interior.
  if (m_pBits) {
    WriteBox(QPoint(left, top), QPoint(right, bottom));
    return true;
  }
  m_painter.fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), ToQColor(m_pPen->color));
  if (right - left >= 2 && bottom - top >= 2)
    m_painter.fillRect(QRect(QPoint(left + 1, top + 1), QPoint(right - 1, bottom - 1)),
                       m_painter.brush().color());
  return true;
}

bool CQtDC::Inside(QPoint p) const {
  return p.x() >= m_inside.left() && p.x() <= m_inside.right() && p.y() >= m_inside.top() &&
         p.y() <= m_inside.bottom();
}

void CQtDC::WriteBox(QPoint topLeft, QPoint bottomRight) {
  const QPoint a = topLeft + m_shift;
  const QPoint b = bottomRight + m_shift;
  for (int y = a.y(); y <= b.y(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(m_pBits + y * m_stride);
    const bool border = y == a.y() || y == b.y();
    row[a.x()] = m_penPixel;
    for (int x = a.x() + 1; x < b.x(); ++x) row[x] = border ? m_penPixel : m_brushPixel;
    row[b.x()] = m_penPixel;
  }
}

// The raster engine's rule for a one-pixel line between whole-pixel ends: step along the
// major axis from the end with the lower coordinate up to, not including, the other end; the
// minor coordinate advances by the 16.16 slope truncated toward zero, starting half a step in
// when the slope is positive, and each pixel takes its integer part.
void CQtDC::WriteLine(QPoint from, QPoint to, bool xMajor, bool endLeftOut) {
  const QPoint a = from + m_shift;
  const QPoint b = to + m_shift;
  const QPoint low = endLeftOut ? a : b;
  const QPoint high = endLeftOut ? b : a;
  const int steps = xMajor ? high.x() - low.x() : high.y() - low.y();
  const int rise = xMajor ? high.y() - low.y() : high.x() - low.x();
  const qint64 slope = (static_cast<qint64>(rise) << 16) / steps;
  qint64 minor =
      (static_cast<qint64>(xMajor ? low.y() : low.x()) << 16) + (slope > 0 ? (32 * slope) >> 6 : 0);
  // Drawn from its far end, a line keeps its start and loses its end: the pixel at the low end
  // gives way to the one at the high end, and the rows (or columns) between the ends bound it.
  const int first = endLeftOut ? 0 : 1;
  const int lowest = std::min(xMajor ? a.y() : a.x(), xMajor ? b.y() : b.x());
  const int highest = std::max(xMajor ? a.y() : a.x(), xMajor ? b.y() : b.x());
  minor += first * slope;
  for (int t = first; t < steps; ++t, minor += slope) {
    const int m = static_cast<int>(minor >> 16);
    if (!endLeftOut && (m < lowest || m > highest)) continue;
    const int x = xMajor ? low.x() + t : m;
    const int y = xMajor ? m : low.y() + t;
    reinterpret_cast<QRgb*>(m_pBits + y * m_stride)[x] = m_penPixel;
  }
  if (!endLeftOut) reinterpret_cast<QRgb*>(m_pBits + high.y() * m_stride)[high.x()] = m_penPixel;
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
    if (m_pBits && m_pPen && std::abs(dx) <= kShortLine && std::abs(dy) <= kShortLine &&
        Inside(m_pos) && Inside(to)) {
      WriteLine(m_pos, to, xMajor, endLeftOut);
    } else if (endLeftOut && m_bFast) {
      // Lines are drawn one by one in the order given, whether handed over alone or together.
      m_lines.emplace_back(m_pos, to);
      if (m_lines.size() == kLineBatch) FlushLines();
    } else if (endLeftOut || !m_bPixels) {
      m_painter.drawLine(m_pos, to);
    } else {
      FlushLines();
      const QRect keep = xMajor ? QRect(QPoint(to.x() + 1, std::min(to.y(), m_pos.y())),
                                        QPoint(m_pos.x(), std::max(to.y(), m_pos.y())))
                                : QRect(QPoint(std::min(to.x(), m_pos.x()), to.y() + 1),
                                        QPoint(std::max(to.x(), m_pos.x()), m_pos.y()));
      if (m_bNoClip) {
        m_painter.setClipRect(keep, Qt::ReplaceClip);
        m_painter.drawLine(m_pos, to);
        m_painter.drawPoint(m_pos);
        m_painter.setClipping(false);
      } else {
        m_painter.save();
        m_painter.setClipRect(keep, Qt::IntersectClip);
        m_painter.drawLine(m_pos, to);
        m_painter.drawPoint(m_pos);
        m_painter.restore();
      }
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
  FlushLines();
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
