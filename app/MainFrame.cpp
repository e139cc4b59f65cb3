/*
 * Builds the main window from tables and carries commands between its controls and the router.
 * Menu items, toolbar buttons and shortcuts all lead to OnCommand, which runs the command and then
 * refreshes the caption and the buttons. State flows the other way through the router's Query:
 * toolbar buttons are updated after each command that returns normally, menu items just before
 * their menu opens. The action's data holds the command id, with 0 meaning none. The recent-file
 * items are replaced whenever the File menu opens, and the lock key panes are filled by a timer.
 */
#include "app/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <array>

#include "app/Images.h"
#include "app/UiTables.h"
#include "framework/CommandIds.h"
#include "framework/DocView.h"
#include "framework/qt/QtViewWidget.h"

namespace {

constexpr std::array<CommandEntry<CMainFrame>, 2> kMessageMap{{
    {ID_VIEW_TOOLBAR, &CMainFrame::OnViewToolbar, &CMainFrame::OnUpdateViewToolbar},
    {ID_VIEW_STATUS_BAR, &CMainFrame::OnViewStatusBar, &CMainFrame::OnUpdateViewStatusBar},
}};

// Lock keys are read by polling, four times a second, so a pane can lag behind the key by up to a
// quarter of a second.
constexpr int kIndicatorPollMs = 250;

// The busy cursor over a window while it lives. The dialogs a command opens are windows of
// their own and keep the ordinary cursor while they wait for the user.
class BusyCursor {
 public:
  explicit BusyCursor(QWidget* window) : m_pWindow(window) { window->setCursor(Qt::WaitCursor); }
  // Being a destructor, this also restores the cursor when the command throws. It does not count
  // nesting: the first of two on the same window to end clears the cursor for both.
  ~BusyCursor() { m_pWindow->unsetCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  QWidget* m_pWindow;
};

// Shows the command's state on its action: enabled, and checked only while the update handler
// sets the check, so an item without a check state shows no check box at all.
void ApplyState(QAction* action, const CCmdUI& ui) {
  // Qt ignores setChecked(true) on an action that is not checkable, so checkable is set first; on
  // the way back the check is cleared before checkable is.
  action->setEnabled(ui.m_bEnabled);
  if (ui.m_nCheck != 0) {
    action->setCheckable(true);
    action->setChecked(true);
  } else {
    action->setChecked(false);
    action->setCheckable(false);
  }
}

}  // namespace

// The toolbar and the message label must exist before a command can run, because the methods that
// refresh them use the pointers unchecked. The caption and the button states are not set here;
// they come with the first UpdateCaption and UpdateToolbar.
CMainFrame::CMainFrame(CView& view, CCommandRouter& router) : m_view(view), m_router(router) {
  setWindowIcon(AppIcon());
  m_pViewWidget = new CQtViewWidget(&view, this);
  setCentralWidget(m_pViewWidget);
  m_pViewWidget->installEventFilter(this);
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  CreateAccelerators();
}

CMainFrame::~CMainFrame() = default;

UINT CMainFrame::CommandOf(const QAction* action) {
  // Data that was never set converts to 0, so separators and submenu titles come out as no
  // command, just like a null action.
  return action ? action->data().toUInt() : 0;
}

QAction* CMainFrame::CreateCommandAction(QObject* parent, const QString& text, UINT id) {
  auto* action = new QAction(text, parent);
  action->setData(id);
  connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
  return action;
}

void CMainFrame::CreateMenus() {
  // Stack of the popups still open while the flat table is walked: kPopup pushes, kEnd pops, and
  // items and separators go to the top one. The table must be balanced and have no item outside a
  // popup, since back() on an empty stack is undefined.
  std::vector<QMenu*> open;
  QAction* placeholder = nullptr;
  for (const MenuEntry& entry : MainMenu()) {
    switch (entry.kind) {
      case MenuKind::kPopup: {
        const QString title = QString::fromUtf8(entry.text);
        QMenu* menu = open.empty() ? menuBar()->addMenu(title) : open.back()->addMenu(title);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
        connect(menu, &QMenu::hovered, this,
                [this](QAction* action) { ShowPrompt(CommandOf(action)); });
        // Only top-level menus bring back the idle message; closing a submenu leaves its parent
        // open, where prompts are still wanted.
        if (open.empty()) connect(menu, &QMenu::aboutToHide, this, &CMainFrame::ShowIdleMessage);
        // The first popup in the table is taken as the File menu, whatever its title, so the
        // table's order matters.
        if (!m_pFileMenu) m_pFileMenu = menu;
        open.push_back(menu);
        break;
      }
      case MenuKind::kItem: {
        QAction* action = CreateCommandAction(open.back(), QString::fromUtf8(entry.text), entry.id);
        open.back()->addAction(action);
        if (entry.id == ID_FILE_MRU_FILE1) placeholder = action;
        break;
      }
      case MenuKind::kSeparator: {
        QAction* separator = open.back()->addSeparator();
        // The first separator after the placeholder becomes the fixed point before which recent
        // files are inserted; later separators do not replace it.
        if (placeholder && !m_pRecentAnchor) m_pRecentAnchor = separator;
        break;
      }
      case MenuKind::kEnd:
        open.pop_back();
        break;
    }
  }
  // The placeholder is the first of the recent-file items; they are rebuilt at each opening.
  if (placeholder) m_recentActions.push_back(placeholder);
}

void CMainFrame::RebuildRecentFiles() {
  if (!m_pFileMenu || !m_pRecentAnchor) return;
  for (QAction* action : m_recentActions) {
    m_pFileMenu->removeAction(action);
    // removeAction only takes the item out of the menu. Deletion waits for the event loop, so an
    // action is not destroyed while one of its own signals is still being handled.
    action->deleteLater();
  }
  m_recentActions.clear();
  auto items = m_recentItems ? m_recentItems() : std::vector<std::pair<QString, UINT>>{};
  // Without a supplier, or with an empty list, the placeholder comes back, so the menu always has
  // at least one item here.
  if (items.empty()) items.emplace_back(QString::fromUtf8(kRecentPlaceholder), ID_FILE_MRU_FILE1);
  for (const auto& [text, id] : items) {
    QAction* action = CreateCommandAction(m_pFileMenu, text, id);
    // Each item goes directly before the anchor and so after the previous one, which keeps the
    // supplier's order.
    m_pFileMenu->insertAction(m_pRecentAnchor, action);
    m_recentActions.push_back(action);
  }
}

void CMainFrame::CreateToolBar() {
  m_pToolBar = new QToolBar(QStringLiteral("Barra de herramientas"), this);
  m_pToolBar->setObjectName(QStringLiteral("ToolBar"));
  m_pToolBar->setIconSize(QSize(kButtonWidth, kButtonHeight));
  m_pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  m_pToolBar->setMovable(true);
  m_pToolBar->setFloatable(true);
  m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
  for (UINT id : ToolbarButtons()) {
    if (id == ID_SEPARATOR) {
      m_pToolBar->addSeparator();
      continue;
    }
    // No text on the action, so the button has no tooltip; the added buttons, whose pictures
    // say less, have their prompt as one.
    QAction* action = CreateCommandAction(m_pToolBar, QString(), id);
    if (const char* tip = ToolbarTooltip(id)) action->setToolTip(QString::fromUtf8(tip));
    action->setIcon(QIcon(QPixmap::fromImage(ToolbarImage(id))));
    m_pToolBar->addAction(action);
    // The prompt shows only while the button is held down.
    if (auto* button = qobject_cast<QToolButton*>(m_pToolBar->widgetForAction(action))) {
      connect(button, &QToolButton::pressed, this, [this, id] { ShowPrompt(id); });
      connect(button, &QToolButton::released, this, &CMainFrame::ShowIdleMessage);
    }
  }
  addToolBar(Qt::TopToolBarArea, m_pToolBar);
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  m_pMessage = new QLabel(bar);
  bar->addWidget(m_pMessage, 1);
  const QFontMetrics metrics(bar->font());
  for (const char* text : {kIndicatorCaps, kIndicatorNum, kIndicatorScroll}) {
    auto* pane = new QLabel(bar);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setAlignment(Qt::AlignCenter);
    // The text of a pane is cleared while its key is off, so room for it, plus 8 pixels, is
    // reserved to keep the panes from changing width.
    pane->setMinimumWidth(metrics.horizontalAdvance(QString::fromUtf8(text)) + 8);
    bar->addPermanentWidget(pane);
    m_indicators.push_back(pane);
  }
  ShowIdleMessage();
  // Lock keys are read from an X server, so polling starts only under Qt's X11 platform; elsewhere
  // the panes stay empty.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    m_lockKeys.Open();
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CMainFrame::UpdateIndicators);
    timer->start(kIndicatorPollMs);
    UpdateIndicators();
  }
}

void CMainFrame::CreateAccelerators() {
  for (const Accelerator& accel : Accelerators()) {
    auto* shortcut = new QShortcut(QKeySequence(accel.key), this);
    shortcut->setContext(Qt::WindowShortcut);
    const UINT id = accel.id;
    // A shortcut has no link to the menu item of the same command: the id goes to the router even
    // if that item is shown disabled.
    connect(shortcut, &QShortcut::activated, this, [this, id] { OnCommand(id); });
    m_shortcuts.push_back(shortcut);
  }
}

void CMainFrame::OnCommand(UINT id) {
  {
    // The block ends the busy cursor before the window is refreshed and the callback runs. If the
    // command throws, the cursor is restored but the refresh and the callback are skipped.
    const BusyCursor busy(this);
    m_router.Execute(id);
  }
  UpdateCaption();
  UpdateToolbar();
  if (m_commandEnded) m_commandEnded(id);
}

void CMainFrame::UpdateCaption() {
  const CDocument* doc = m_view.GetDocument();
  const QString title = doc ? QString::fromStdString(doc->GetTitle()) : QString();
  // Qt needs the "[*]" mark in the title for setWindowModified to have a visible place: for a
  // title "a.txt" the caption starts with "a.txt*" while modified and with "a.txt" otherwise.
  setWindowTitle(title + QStringLiteral("[*] - ") + QString::fromUtf8(kAppName));
  setWindowModified(doc && doc->IsModified());
}

void CMainFrame::UpdateToolbar() {
  for (QAction* action : m_pToolBar->actions()) {
    if (const UINT id = CommandOf(action)) ApplyState(action, m_router.Query(id));
  }
}

void CMainFrame::UpdateMenu(QMenu* menu) {
  // The rebuild must come before the loop, so that the new recent-file items are in the list and
  // get their state as well.
  if (menu == m_pFileMenu) RebuildRecentFiles();
  for (QAction* action : menu->actions()) {
    // A submenu refreshes its own items when it opens, through its own aboutToShow connection.
    if (action->isSeparator() || action->menu()) continue;
    if (const UINT id = CommandOf(action)) ApplyState(action, m_router.Query(id));
  }
}

void CMainFrame::SetMessageText(const QString& text) {
  m_pMessage->setText(text);
}

QString CMainFrame::MessageText() const {
  return m_pMessage->text();
}

void CMainFrame::ShowIdleMessage() {
  SetMessageText(QString::fromUtf8(kIdleMessage));
}

void CMainFrame::ShowPrompt(UINT id) {
  const char* prompt = id ? CommandPrompt(id) : nullptr;
  // No command or no prompt clears the message; the idle text is not put back here.
  SetMessageText(prompt ? QString::fromUtf8(prompt) : QString());
}

void CMainFrame::UpdateIndicators() {
  const std::optional<LockKeyState> state = m_lockKeys.Read();
  // The order, caps, num, scroll, must match the order in which CreateStatusBar made the panes.
  // When nothing could be read, all three count as off.
  const bool on[] = {state && state->caps, state && state->num, state && state->scroll};
  const char* texts[] = {kIndicatorCaps, kIndicatorNum, kIndicatorScroll};
  for (size_t i = 0; i < m_indicators.size(); ++i) {
    m_indicators[i]->setText(on[i] ? QString::fromUtf8(texts[i]) : QString());
  }
}

void CMainFrame::OnViewToolbar() {
  // isHidden tells whether the bar itself was hidden. isVisible would also be false while the
  // whole window is not shown, and the toggle and check mark would then be wrong.
  m_pToolBar->setVisible(m_pToolBar->isHidden());
}

void CMainFrame::OnViewStatusBar() {
  statusBar()->setVisible(statusBar()->isHidden());
}

void CMainFrame::OnUpdateViewToolbar(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(!m_pToolBar->isHidden());
}

void CMainFrame::OnUpdateViewStatusBar(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(!statusBar()->isHidden());
}

bool CMainFrame::DispatchCommand(UINT id) {
  return RunCommandMap<CMainFrame>(*this, kMessageMap, id);
}

bool CMainFrame::DispatchUpdate(UINT id, CCmdUI& ui) {
  return RunUpdateMap<CMainFrame>(*this, kMessageMap, id, ui);
}

bool CMainFrame::event(QEvent* event) {
  // Status tips of Qt's own widgets would cover the message pane; the prompts are shown here.
  if (event->type() == QEvent::StatusTip) return true;
  return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  // A click or a drag in the view edits the points without a command: the caption catches up
  // once the view has handled it.
  if (watched == m_pViewWidget &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
    // The filter sees the event before the view does, so a direct call would still show the old
    // state. Queued, the update runs from the event loop afterwards.
    QMetaObject::invokeMethod(this, &CMainFrame::UpdateCaption, Qt::QueuedConnection);
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Unsaved points are not lost without a word.
  if (m_closeGuard && !m_closeGuard()) {
    // An ignored close event keeps the window open. Without a guard set, the window closes without
    // asking.
    event->ignore();
    return;
  }
  event->accept();
}
