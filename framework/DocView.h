#pragma once

#include <string>
#include <vector>

#include "framework/CmdTarget.h"
#include "framework/Types.h"

class CDC;
class CView;

// The window a view lives in: what the view reads of it and asks of it.
class IViewWindow {
 public:
  virtual ~IViewWindow() = default;
  virtual CRect ClientRect() const = 0;
  // Requests a later repaint of the whole client area, background erased.
  virtual void Invalidate() = 0;
};

class CDocument : public CCmdTarget {
 public:
  ~CDocument() override;

  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& Views() const { return m_views; }
  // Tells every view but `sender` that the document changed; each repaints all of itself.
  void UpdateAllViews(CView* sender, long hint = 0, void* hintObject = nullptr);
  long UpdateCount() const { return m_nUpdates; }

  // Clears the path and the modified flag after DeleteContents.
  virtual bool OnNewDocument();
  virtual void DeleteContents() {}

  const std::string& GetTitle() const { return m_strTitle; }
  void SetTitle(std::string title) { m_strTitle = std::move(title); }
  const std::string& GetPathName() const { return m_strPathName; }
  void SetPathName(std::string path) { m_strPathName = std::move(path); }
  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

 private:
  std::vector<CView*> m_views;
  std::string m_strTitle;
  std::string m_strPathName;
  bool m_bModified = false;
  long m_nUpdates = 0;
};

class CView : public CCmdTarget {
 public:
  ~CView() override;

  virtual void OnDraw(CDC* pDC) = 0;
  // Called by UpdateAllViews: by default repaints the whole client area.
  virtual void OnUpdate(CView* sender, long hint, void* hintObject);
  // Mouse messages, at client pixel `point`; `nFlags` carries MK_LBUTTON. A view that takes no
  // mouse input ignores them.
  virtual void OnLButtonDown(UINT nFlags, CPoint point);
  virtual void OnMouseMove(UINT nFlags, CPoint point);

  void AttachDocument(CDocument* doc);
  CDocument* GetDocument() const { return m_pDocument; }
  void AttachWindow(IViewWindow* window) { m_pWindow = window; }
  IViewWindow* Window() const { return m_pWindow; }

  // The client rectangle of the view's window; empty while no window is attached.
  void GetClientRect(CRect* rect) const;
  void Invalidate();

 private:
  CDocument* m_pDocument = nullptr;
  IViewWindow* m_pWindow = nullptr;
};
