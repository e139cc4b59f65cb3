#include "view/QuelvoView.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "framework/DrawingContext.h"
#include "model/ProgramIds.h"
#include "model/QuelvoDoc.h"
#include "view/FieldMapping.h"
#include "view/Statistics.h"

namespace {

constexpr std::array<CommandEntry<CQuelvoView>, 10> kMessageMap{{
    {ID_SHOW_POINTS, &CQuelvoView::OnShowPoints, &CQuelvoView::OnUpdateShowPoints},
    {ID_SHOW_STEINER_POINTS, &CQuelvoView::OnShowSteinerPoints,
     &CQuelvoView::OnUpdateShowSteinerPoints},
    {ID_SHOW_MST, &CQuelvoView::OnShowMst, &CQuelvoView::OnUpdateShowMst},
    {ID_SHOW_STEINER_NET, &CQuelvoView::OnShowSteinerNet, &CQuelvoView::OnUpdateShowSteinerNet},
    {ID_SHOW_CONTOUR, &CQuelvoView::OnShowContour, &CQuelvoView::OnUpdateShowContour},
    {ID_SHOW_NUMBERS, &CQuelvoView::OnShowNumbers, &CQuelvoView::OnUpdateShowNumbers},
    {ID_MOUSE_INPUT, &CQuelvoView::OnMouseInput, &CQuelvoView::OnUpdateMouseInput},
    {ID_MOVE_POINTS, &CQuelvoView::OnMovePoints, &CQuelvoView::OnUpdateMovePoints},
    {ID_SHOW_FST_NET, &CQuelvoView::OnShowFstNet, &CQuelvoView::OnUpdateShowFstNet},
    {ID_SHOW_OPTIMAL_TREE, &CQuelvoView::OnShowOptimalTree, &CQuelvoView::OnUpdateShowOptimalTree},
}};

BOOL Flipped(BOOL flag) {
  return flag == FALSE ? TRUE : FALSE;
}

// Whether `value` lies strictly within `half` of `centre`, the sums taken in double.
bool StrictlyNear(float centre, float half, float value) {
  const double c = centre;
  return c - half < value && c + half > value;
}

bool SamePosition(const FPOINT& a, const FPOINT& b) {
  return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
         std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y);
}

// Draws what the field mapping can place: a point off the drawable box (or not finite) gets
// no marker or number, and a line to it is cut at the box's edge.
class FieldPainter {
 public:
  FieldPainter(CDC& dc, const FieldMapping& map) : m_dc(dc), m_map(map) {}

  template <typename Point>
  PixelPos Pixel(const Point& p) const {
    return FieldToPixel(m_map, p);
  }

  // A 3 x 3 square around the point's pixel.
  template <typename Point>
  void Marker(const Point& p) {
    const PixelPos q = Pixel(p);
    if (!InPixelBox(q)) return;
    const CPoint c = ToCPoint(q);
    const CPoint corners[4] = {
        {c.x - 1, c.y - 1}, {c.x + 1, c.y - 1}, {c.x + 1, c.y + 1}, {c.x - 1, c.y + 1}};
    m_dc.Polygon(corners, 4);
  }

  void Number(const FPOINT& p, int number) {
    const PixelPos q = Pixel(p);
    if (!InPixelBox(q)) return;
    const CPoint c = ToCPoint(q);
    m_dc.TextOut(c.x, c.y - 3, std::to_string(number));
  }

  template <typename A, typename B>
  void Line(const A& a, const B& b) {
    CPoint from;
    CPoint to;
    if (!ClipToPixelBox(Pixel(a), Pixel(b), from, to)) return;
    m_dc.MoveTo(from.x, from.y);
    m_dc.LineTo(to.x, to.y);
  }

  // A path that starts with a move to `p`; Continue draws on from the last point.
  void Start(const FPOINT& p) {
    m_last = Pixel(p);
    m_atLast = InPixelBox(m_last);
    if (m_atLast) m_dc.MoveTo(ToCPoint(m_last).x, ToCPoint(m_last).y);
  }

  void Continue(const FPOINT& p) {
    const PixelPos next = Pixel(p);
    if (m_atLast && InPixelBox(next)) {
      m_dc.LineTo(ToCPoint(next).x, ToCPoint(next).y);
    } else {
      CPoint from;
      CPoint to;
      m_atLast = ClipToPixelBox(m_last, next, from, to);
      if (m_atLast) {
        m_dc.MoveTo(from.x, from.y);
        m_dc.LineTo(to.x, to.y);
      }
      m_atLast = m_atLast && InPixelBox(next);
    }
    m_last = next;
  }

 private:
  CDC& m_dc;
  const FieldMapping& m_map;
  PixelPos m_last{0.0, 0.0};
  bool m_atLast = false;  // the context's current position is m_last
};

// A tree of the exact or FST kind in one colour: its Steiner points' markers, then each edge
// once. An edge naming a node the tree and the points do not have is skipped.
void DrawSteinerTree(FieldPainter& paint, const CQuelvoDoc& doc, const SteinerTree& tree) {
  for (const DPOINT& p : tree.steinerPoints) paint.Marker(p);
  const int n = doc.m_nPoints;
  const int nodes = n + static_cast<int>(tree.steinerPoints.size());
  const auto position = [&](int node) -> DPOINT {
    if (node < n) return {doc.m_pPoints[node].x, doc.m_pPoints[node].y};
    return tree.steinerPoints[node - n];
  };
  for (const auto& [a, b] : tree.edges) {
    if (a < 0 || b < 0 || a >= nodes || b >= nodes) continue;
    paint.Line(position(a), position(b));
  }
}

}  // namespace

CQuelvoView::CQuelvoView() = default;

CQuelvoDoc* CQuelvoView::GetDocument() const {
  return static_cast<CQuelvoDoc*>(CView::GetDocument());
}

void CQuelvoView::OnDraw(CDC* pDC) {
  const CQuelvoDoc* pDoc = GetDocument();
  if (!pDoc) return;
  CRect rect;
  GetClientRect(&rect);

  const CPen red{RGB(255, 0, 0)};
  const CPen black{RGB(0, 0, 0)};
  const CPen blue{RGB(0, 0, 255)};
  const CPen orange{kFstNetworkColour};
  const CPen green{kOptimalTreeColour};
  const CPen lightGreen{kStaleOptimalTreeColour};
  const CPen* oldPen = pDC->SelectPen(&black);

  const PlotLayout layout = LayOutPlot(*pDoc, rect);
  const FieldMapping& map = layout.map;
  FieldPainter paint(*pDC, map);
  // Without a usable scale nothing of the field can be placed: only the statistics are drawn.
  const bool field = map.usable;

  pDC->SelectPen(&red);
  if (field) {
    const CPoint frame[4] = {{map.x0, map.y0},
                             {map.x0 + map.W, map.y0},
                             {map.x0 + map.W, map.y0 - map.H},
                             {map.x0, map.y0 - map.H}};
    pDC->Polygon(frame, 4);
  }

  pDC->SetTextAlign(TA_BOTTOM | TA_CENTER);

  pDC->SelectPen(&black);
  if (field && m_bShowPoints) {
    for (int i = 0; i < pDoc->m_nPoints; ++i) paint.Marker(pDoc->m_pPoints[i]);
    if (m_bShowNumbers) {
      for (int i = 0; i < pDoc->m_nPoints; ++i) paint.Number(pDoc->m_pPoints[i], i);
    }
  }

  pDC->SelectPen(&red);
  if (field && m_bShowSteinerPoints) {
    for (int k = 0; k < pDoc->m_nSteinerPoints; ++k) paint.Marker(pDoc->m_pSteinerPoints[k]);
  }

  // Each edge is stored at both ends and drawn once, from its lower index.
  pDC->SelectPen(&black);
  if (field && m_bShowMst && pDoc->m_pMstAdj) {
    const std::int16_t* adj = pDoc->m_pMstAdj.get();
    for (int i = 0; i < pDoc->m_nPoints; ++i) {
      for (int slot = 0; slot < 4; ++slot) {
        const int j = adj[4 * i + slot];
        if (j != -1 && j > i) paint.Line(pDoc->m_pPoints[i], pDoc->m_pPoints[j]);
      }
    }
  }

  pDC->SelectPen(&red);
  if (field && m_bShowSteinerNet && pDoc->m_pSteinerAdj) {
    const std::int16_t* adj = pDoc->m_pSteinerAdj.get();
    const int nodes = pDoc->m_nPoints + pDoc->m_nSteinerPoints;
    for (int i = 0; i < nodes; ++i) {
      for (int slot = 0; slot < 4; ++slot) {
        const int j = adj[4 * i + slot];
        if (j != -1 && j > i) paint.Line(pDoc->NodePosition(i), pDoc->NodePosition(j));
      }
    }
  }

  // The first line of the contour ends where it starts and leaves no mark.
  pDC->SelectPen(&blue);
  if (field && m_bShowContour && pDoc->m_pContour) {
    const std::int16_t* contour = pDoc->m_pContour.get();
    paint.Start(pDoc->m_pPoints[contour[0]]);
    for (int k = 0; k <= pDoc->m_nContour; ++k) paint.Continue(pDoc->m_pPoints[contour[k]]);
  }

  pDC->SelectPen(&orange);
  if (field && m_bShowFstNet && pDoc->m_pFstNetwork) {
    DrawSteinerTree(paint, *pDoc, *pDoc->m_pFstNetwork);
  }
  pDC->SelectPen(pDoc->m_bOptimalStale ? &lightGreen : &green);
  if (field && m_bShowOptimalTree && pDoc->m_pOptimalTree) {
    DrawSteinerTree(paint, *pDoc, *pDoc->m_pOptimalTree);
  }

  UINT align = TA_BOTTOM | TA_CENTER;
  for (const StatLine& line : layout.lines) {
    if (line.align != align) {
      align = line.align;
      pDC->SetTextAlign(align);
    }
    pDC->TextOut(line.x, line.y, line.text);
  }
  if (align != (TA_BOTTOM | TA_LEFT)) pDC->SetTextAlign(TA_BOTTOM | TA_LEFT);

  // The pens die with this call, so none of them may stay selected.
  pDC->SelectPen(oldPen);
}

void CQuelvoView::OnShowPoints() {
  m_bShowPoints = Flipped(m_bShowPoints);
  Invalidate();
}
void CQuelvoView::OnShowSteinerPoints() {
  m_bShowSteinerPoints = Flipped(m_bShowSteinerPoints);
  Invalidate();
}
void CQuelvoView::OnShowMst() {
  m_bShowMst = Flipped(m_bShowMst);
  Invalidate();
}
void CQuelvoView::OnShowSteinerNet() {
  m_bShowSteinerNet = Flipped(m_bShowSteinerNet);
  Invalidate();
}
void CQuelvoView::OnShowContour() {
  m_bShowContour = Flipped(m_bShowContour);
  Invalidate();
}
void CQuelvoView::OnShowNumbers() {
  m_bShowNumbers = Flipped(m_bShowNumbers);
  Invalidate();
}
void CQuelvoView::OnShowFstNet() {
  m_bShowFstNet = Flipped(m_bShowFstNet);
  Invalidate();
}
void CQuelvoView::OnShowOptimalTree() {
  m_bShowOptimalTree = Flipped(m_bShowOptimalTree);
  // A hidden optimum is not solved after the edits; shown again, it catches up.
  if (CQuelvoDoc* pDoc = GetDocument()) pDoc->SetOptimumFollows(m_bShowOptimalTree != FALSE);
  Invalidate();
}

void CQuelvoView::OnMouseInput() {
  m_bMovePoints = FALSE;
  m_bMouseInput = Flipped(m_bMouseInput);
}
void CQuelvoView::OnMovePoints() {
  m_bMouseInput = FALSE;
  m_bMovePoints = Flipped(m_bMovePoints);
}

void CQuelvoView::OnUpdateShowPoints(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(m_bShowPoints);
}
void CQuelvoView::OnUpdateShowSteinerPoints(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(m_bShowSteinerPoints);
}
void CQuelvoView::OnUpdateShowMst(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(m_bShowMst);
}
void CQuelvoView::OnUpdateShowSteinerNet(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(m_bShowSteinerNet);
}
void CQuelvoView::OnUpdateShowContour(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(m_bShowContour);
}
void CQuelvoView::OnUpdateShowNumbers(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(m_bShowNumbers);
}
void CQuelvoView::OnUpdateShowFstNet(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(m_bShowFstNet);
}
void CQuelvoView::OnUpdateShowOptimalTree(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(m_bShowOptimalTree);
}
void CQuelvoView::OnUpdateMouseInput(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(m_bMouseInput);
}
void CQuelvoView::OnUpdateMovePoints(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(m_bMovePoints);
}

void CQuelvoView::OnLButtonDown(UINT, CPoint point) {
  CQuelvoDoc* pDoc = GetDocument();
  if (!pDoc) return;
  CRect rect;
  GetClientRect(&rect);
  const FieldMapping map = LayOutPlot(*pDoc, rect).map;
  const double X = point.x;
  const double Y = point.y;
  // Without a usable scale no pixel names a field position: a press adds and selects nothing.
  const float t = map.usable ? static_cast<float>(2.0 / map.s) : 0.0f;
  const float fx = map.usable ? static_cast<float>((X - map.x0) / map.s) : 0.0f;
  const float fy = map.usable ? static_cast<float>((map.y0 - Y) / map.s) : 0.0f;

  if (m_bMouseInput) {
    // Strictly inside: a click on the frame line adds nothing.
    const bool inside = map.usable && map.x0 < X && X < static_cast<double>(map.x0) + map.W &&
                        static_cast<double>(map.y0) - map.H < Y && Y < map.y0;
    if (inside) pDoc->AddPoint(fx, fy);
  } else if (m_bMovePoints) {
    // A press starts a new drag: a re-solve refused during the last one may speak again.
    pDoc->BeginPointDrag();
    m_nSelected = -1;
    // A square hit test around the point's stored position, not its marker pixel.
    for (int i = 0; map.usable && i < pDoc->m_nPoints; ++i) {
      const FPOINT& p = pDoc->m_pPoints[i];
      if (StrictlyNear(p.x, t, fx) && StrictlyNear(p.y, t, fy)) {
        m_ptLast = point;
        m_nSelected = i;
        m_selectedAt = p;
        m_selectedSet = pDoc->PointSetSerial();
        break;
      }
    }
  }
}

void CQuelvoView::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_bMovePoints && (nFlags & MK_LBUTTON) && m_nSelected >= 0) {
    if (!SelectionStillNamesPoint()) {
      m_nSelected = -1;
    } else {
      CQuelvoDoc* pDoc = GetDocument();
      CRect rect;
      GetClientRect(&rect);
      // The scale of the field as drawn, which gives room to the statistics when they need it.
      const float s = LayOutPlot(*pDoc, rect).map.s;
      // Screen y grows downwards, field y upwards.
      const float dx = static_cast<float>((static_cast<double>(point.x) - m_ptLast.x) / s);
      const float dy = static_cast<float>(-((static_cast<double>(point.y) - m_ptLast.y) / s));
      if (std::isfinite(s) && s > 0.0f && std::isfinite(dx) && std::isfinite(dy)) {
        pDoc->MovePoint(m_nSelected, dx, dy);
        m_selectedAt = pDoc->m_pPoints[m_nSelected];
        Invalidate();
      }
    }
  }
  m_ptLast = point;
}

bool CQuelvoView::SelectionStillNamesPoint() const {
  const CQuelvoDoc* pDoc = GetDocument();
  return pDoc && pDoc->m_pPoints && pDoc->PointSetSerial() == m_selectedSet && m_nSelected >= 0 &&
         m_nSelected < pDoc->m_nPoints && SamePosition(pDoc->m_pPoints[m_nSelected], m_selectedAt);
}

bool CQuelvoView::DispatchCommand(UINT id) {
  return RunCommandMap<CQuelvoView>(*this, kMessageMap, id);
}
bool CQuelvoView::DispatchUpdate(UINT id, CCmdUI& ui) {
  return RunUpdateMap<CQuelvoView>(*this, kMessageMap, id, ui);
}
