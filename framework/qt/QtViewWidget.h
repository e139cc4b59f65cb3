#pragma once

#include <QWidget>

#include "framework/DocView.h"

// Hosts a view in a Qt window: paints through the view's OnDraw and forwards the left
// button press and mouse moves to it.
class CQtViewWidget : public QWidget, public IViewWindow {
  Q_OBJECT
 public:
  explicit CQtViewWidget(CView* view, QWidget* parent = nullptr);
  ~CQtViewWidget() override;

  CRect ClientRect() const override;
  void Invalidate() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  CView* m_pView;
};
