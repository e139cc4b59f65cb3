#include "app/framework/qt/QtViewWidget.h"

#include <QMouseEvent>
#include <QPaintEvent>

#include "view/QuelvoView.h"

CQtViewWidget::CQtViewWidget(CQuelvoView* view, QWidget* parent) : QWidget(parent), m_pView(view) {
  m_pView->AttachWindow(this);
}

CQtViewWidget::~CQtViewWidget() {
  m_pView->AttachWindow(nullptr);
}

CRect CQtViewWidget::ClientRect() const {
  return CRect{0, 0, width(), height()};
}

void CQtViewWidget::Invalidate() {
  update();
}

void CQtViewWidget::paintEvent(QPaintEvent*) {}

void CQtViewWidget::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
}

void CQtViewWidget::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
}
