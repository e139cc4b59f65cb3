#pragma once

#include <QMainWindow>
#include <functional>
#include <vector>

#include "app/LockKeys.h"
#include "framework/CmdTarget.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QShortcut;
class CView;
class CQtViewWidget;

// The main window: the menu, the accelerators, the toolbar and the status bar around the view.
// Every command goes through the command router; the menus and the toolbar show what the
// update handlers say (disabled without a handler, check marks, pressed buttons).
class CMainFrame : public QMainWindow, public CCmdTarget {
  Q_OBJECT
 public:
  CMainFrame(CView& view, CCommandRouter& router);
  ~CMainFrame() override;

  // Runs command `id` through the router and brings the window's state up to date.
  void OnCommand(UINT id);
  // Caption "TITLE[*] - quelvo", from the view's document: Qt shows the "[*]" as "*" while
  // the document is modified.
  void UpdateCaption();
  // Toolbar buttons: enabled state and pressed state from the update handlers.
  void UpdateToolbar();
  // Enabled state and check marks of the items of `menu`.
  void UpdateMenu(QMenu* menu);
  // Supplies the items that replace the recent-file placeholder: (menu text, command id).
  void SetRecentFileItems(std::function<std::vector<std::pair<QString, UINT>>()> items) {
    m_recentItems = std::move(items);
  }
  // Asked before the window closes; false keeps it open (the user cancelled the save question).
  void SetCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }
  // Called after each command has run, with its id.
  void SetCommandEnded(std::function<void(UINT)> ended) { m_commandEnded = std::move(ended); }
  void SetMessageText(const QString& text);
  QString MessageText() const;
  void ShowIdleMessage();

  CQtViewWidget* ViewWidget() const { return m_pViewWidget; }
  QToolBar* ToolBar() const { return m_pToolBar; }
  QLabel* MessagePane() const { return m_pMessage; }
  const std::vector<QLabel*>& Indicators() const { return m_indicators; }
  const std::vector<QShortcut*>& Shortcuts() const { return m_shortcuts; }
  QMenu* FileMenu() const { return m_pFileMenu; }
  static UINT CommandOf(const QAction* action);

  void OnViewToolbar();
  void OnViewStatusBar();
  void OnUpdateViewToolbar(CCmdUI* pCmdUI);
  void OnUpdateViewStatusBar(CCmdUI* pCmdUI);
  void UpdateIndicators();

 protected:
  bool DispatchCommand(UINT id) override;
  bool DispatchUpdate(UINT id, CCmdUI& ui) override;
  QMenu* createPopupMenu() override { return nullptr; }
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* CreateCommandAction(QObject* parent, const QString& text, UINT id);
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void CreateAccelerators();
  void RebuildRecentFiles();
  void ShowPrompt(UINT id);

  CView& m_view;
  CCommandRouter& m_router;
  CQtViewWidget* m_pViewWidget = nullptr;
  QToolBar* m_pToolBar = nullptr;
  QLabel* m_pMessage = nullptr;
  std::vector<QLabel*> m_indicators;
  std::vector<QShortcut*> m_shortcuts;
  QMenu* m_pFileMenu = nullptr;
  QAction* m_pRecentAnchor = nullptr;  // the separator that follows the recent files
  std::vector<QAction*> m_recentActions;
  std::function<std::vector<std::pair<QString, UINT>>()> m_recentItems;
  std::function<bool()> m_closeGuard;
  std::function<void(UINT)> m_commandEnded;
  CLockKeyReader m_lockKeys;
};
