#include "framework/DocView.h"

#include <algorithm>

CDocument::~CDocument() {
  // Detaching a view removes it from the list, so walk a copy.
  const std::vector<CView*> views = std::move(m_views);
  m_views.clear();
  for (CView* view : views) view->AttachDocument(nullptr);
}

void CDocument::AddView(CView* view) {
  if (std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void CDocument::RemoveView(CView* view) {
  std::erase(m_views, view);
}

void CDocument::UpdateAllViews(CView* sender, long hint, void* hintObject) {
  ++m_nUpdates;
  for (CView* view : m_views) {
    if (view != sender) view->OnUpdate(sender, hint, hintObject);
  }
}

bool CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.clear();
  m_bModified = false;
  return true;
}

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

void CView::OnUpdate(CView*, long, void*) {
  Invalidate();
}

void CView::OnLButtonDown(UINT, CPoint) {}

void CView::OnMouseMove(UINT, CPoint) {}

void CView::AttachDocument(CDocument* doc) {
  if (m_pDocument == doc) return;
  CDocument* old = m_pDocument;
  m_pDocument = doc;
  if (old) old->RemoveView(this);
  if (doc) doc->AddView(this);
}

void CView::GetClientRect(CRect* rect) const {
  *rect = m_pWindow ? m_pWindow->ClientRect() : CRect{};
}

void CView::Invalidate() {
  if (m_pWindow) m_pWindow->Invalidate();
}
