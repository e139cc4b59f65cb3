#include "view/QuelvoView.h"

#include "model/QuelvoDoc.h"

CQuelvoView::CQuelvoView() = default;

CQuelvoDoc* CQuelvoView::GetDocument() const {
  return static_cast<CQuelvoDoc*>(CView::GetDocument());
}

void CQuelvoView::OnDraw(CDC*) {}

void CQuelvoView::OnShowPoints() {}
void CQuelvoView::OnShowSteinerPoints() {}
void CQuelvoView::OnShowMst() {}
void CQuelvoView::OnShowSteinerNet() {}
void CQuelvoView::OnShowContour() {}
void CQuelvoView::OnShowNumbers() {}
void CQuelvoView::OnMouseInput() {}
void CQuelvoView::OnMovePoints() {}
void CQuelvoView::OnUpdateShowPoints(CCmdUI*) {}
void CQuelvoView::OnUpdateShowSteinerPoints(CCmdUI*) {}
void CQuelvoView::OnUpdateShowMst(CCmdUI*) {}
void CQuelvoView::OnUpdateShowSteinerNet(CCmdUI*) {}
void CQuelvoView::OnUpdateShowContour(CCmdUI*) {}
void CQuelvoView::OnUpdateShowNumbers(CCmdUI*) {}
void CQuelvoView::OnUpdateMouseInput(CCmdUI*) {}
void CQuelvoView::OnUpdateMovePoints(CCmdUI*) {}

void CQuelvoView::OnLButtonDown(UINT, CPoint) {}
void CQuelvoView::OnMouseMove(UINT, CPoint) {}

bool CQuelvoView::DispatchCommand(UINT) {
  return false;
}
bool CQuelvoView::DispatchUpdate(UINT, CCmdUI&) {
  return false;
}
