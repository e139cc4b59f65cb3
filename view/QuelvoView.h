#pragma once

#include <cstdint>

#include "framework/DocView.h"
#include "framework/Types.h"
#include "geometry/Types.h"

class CQuelvoDoc;

// The pens of the FST network and of the exact optimum, which is drawn over it.
inline constexpr COLORREF kFstNetworkColour = RGB(255, 128, 0);
inline constexpr COLORREF kOptimalTreeColour = RGB(0, 160, 0);
// The optimum of the points' previous position, while the one of the current position is solved.
inline constexpr COLORREF kStaleOptimalTreeColour = RGB(150, 215, 150);

// The plot view: draws the document and turns clicks and drags into document edits.
class CQuelvoView : public CView {
 public:
  CQuelvoView();

  CQuelvoDoc* GetDocument() const;
  void OnDraw(CDC* pDC) override;

  // Layer toggles and input modes.
  void OnShowPoints();
  void OnShowSteinerPoints();
  void OnShowMst();
  void OnShowSteinerNet();
  void OnShowContour();
  void OnShowNumbers();
  void OnShowFstNet();
  void OnShowOptimalTree();
  void OnMouseInput();
  void OnMovePoints();
  void OnUpdateShowPoints(CCmdUI* pCmdUI);
  void OnUpdateShowSteinerPoints(CCmdUI* pCmdUI);
  void OnUpdateShowMst(CCmdUI* pCmdUI);
  void OnUpdateShowSteinerNet(CCmdUI* pCmdUI);
  void OnUpdateShowContour(CCmdUI* pCmdUI);
  void OnUpdateShowNumbers(CCmdUI* pCmdUI);
  void OnUpdateShowFstNet(CCmdUI* pCmdUI);
  void OnUpdateShowOptimalTree(CCmdUI* pCmdUI);
  void OnUpdateMouseInput(CCmdUI* pCmdUI);
  void OnUpdateMovePoints(CCmdUI* pCmdUI);

  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;

  // Members in declaration order. At most one of the two input modes is set.
  BOOL m_bShowSteinerPoints = TRUE;
  BOOL m_bShowPoints = TRUE;
  BOOL m_bShowMst = TRUE;
  BOOL m_bShowSteinerNet = TRUE;
  BOOL m_bShowContour = TRUE;
  BOOL m_bMouseInput = FALSE;
  BOOL m_bShowNumbers = FALSE;
  BOOL m_bMovePoints = FALSE;
  int m_nSelected = -1;
  CPoint m_ptLast;
  BOOL m_bShowFstNet = TRUE;
  BOOL m_bShowOptimalTree = TRUE;

 protected:
  bool DispatchCommand(UINT id) override;
  bool DispatchUpdate(UINT id, CCmdUI& ui) override;

 private:
  // Whether m_nSelected still names the point it was set for: an index inside the same point set
  // (not replaced since the press, even by equal points) whose point stands where the selection
  // last saw it.
  bool SelectionStillNamesPoint() const;

  FPOINT m_selectedAt{0.0f, 0.0f};  // where the selected point stood after the last press or move
  std::uint32_t m_selectedSet = 0;  // the document's point set the selection was made in
};
