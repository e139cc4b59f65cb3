/*
 * Connects a view to a Qt widget: the widget attaches itself as the view's window, paints through
 * OnDraw and passes mouse events on in client coordinates.
 */
#include "framework/qt/QtViewWidget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "framework/qt/QtDC.h"

namespace {

CPoint ClientPoint(const QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  return {p.x(), p.y()};
}

UINT MouseFlags(const QMouseEvent* event) {
  return (event->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0;
}

}  // namespace

CQtViewWidget::CQtViewWidget(CView* view, QWidget* parent) : QWidget(parent), m_pView(view) {
  m_pView->AttachWindow(this);
  // Moves without a button down reach the view too: they keep its last mouse position.
  setMouseTracking(true);
  // Qt then skips its own background fill, so paintEvent must cover the whole exposed area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CQtViewWidget::~CQtViewWidget() {
  // The view must still exist here; detaching keeps it from calling a window that is gone.
  m_pView->AttachWindow(nullptr);
}

CRect CQtViewWidget::ClientRect() const {
  return CRect{0, 0, width(), height()};
}

void CQtViewWidget::Invalidate() {
  update();
}

void CQtViewWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The background is erased first, in the system's window colour.
  painter.fillRect(event->rect(), palette().color(QPalette::Base));
  // Declared after the painter and so destroyed before it, while the painter's state can still be
  // put back.
  CQtDC dc(painter);
  m_pView->OnDraw(&dc);
}

void CQtViewWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    m_pView->OnLButtonDown(MouseFlags(event), ClientPoint(event));
  QWidget::mousePressEvent(event);
}

void CQtViewWidget::mouseMoveEvent(QMouseEvent* event) {
  m_pView->OnMouseMove(MouseFlags(event), ClientPoint(event));
  QWidget::mouseMoveEvent(event);
}
