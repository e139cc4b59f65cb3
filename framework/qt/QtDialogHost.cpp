/*
 * Turns a dialog template into a modal Qt window and reports how it was closed. RunModal finds the
 * template and runs a CQtDialog, whose constructor settles the font first, because the base units
 * measured from it scale every rectangle that follows. Text travels through the dialog's
 * ControlTexts, keyed by control id: LoadTexts copies it into the edits, and accept copies it back
 * before UpdateData(true) judges it. The controls are children of the window and are deleted with
 * it, so the maps by id hold plain pointers.
 */
#include "framework/qt/QtDialogHost.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "framework/Services.h"

namespace {

// The size the platform gives an icon control, whatever the template says.
constexpr int kIconPixels = 32;

// Rounds to the nearest integer, halves away from zero, where integer division would cut the
// fraction off: 7 * 6 / 4 is 10.5 and gives 11. The product is formed in double, so it cannot
// overflow an int.
int MulDiv(int value, int numerator, int denominator) {
  return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

}  // namespace

CQtDialog::CQtDialog(CDialog& dialog, const DialogTemplate& tmpl,
                     const std::map<UINT, QIcon>& icons, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_dialog(dialog) {
  QFont font(QString::fromUtf8(tmpl.fontFace));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(tmpl.pointSize);
  setFont(font);
  m_baseUnits = BaseUnits(font);
  setWindowTitle(QString::fromUtf8(tmpl.caption));
  setModal(true);
  Build(tmpl, icons);
  setFixedSize(MapDialogRect(0, 0, tmpl.cx, tmpl.cy).size());
  LoadTexts();
  // Comes after LoadTexts, since setting an edit's text drops its selection.
  FocusFirstField();
}

void CQtDialog::FocusFirstField() {
  // The first field in tab order takes the typing, its preset text selected so that typing
  // replaces it; Enter still presses the default button. Without a field, the first control.
  if (m_pFirstField) {
    m_pFirstField->selectAll();
    m_pFirstField->setFocus(Qt::OtherFocusReason);
  } else if (m_pFirstTabStop) {
    m_pFirstTabStop->setFocus(Qt::OtherFocusReason);
  }
}

// The width is the average over the 52 letters, rounded by halving in integers: an extent of 338
// gives 338 / 26 = 13, then (13 + 1) / 2 = 7 pixels.
QSize CQtDialog::BaseUnits(const QFont& font) {
  const QFontMetrics fm(font);
  const int extent =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return QSize((extent / 26 + 1) / 2, fm.height());
}

QRect CQtDialog::MapDialogRect(int x, int y, int cx, int cy) const {
  const int bx = m_baseUnits.width();
  const int by = m_baseUnits.height();
  return QRect(MulDiv(x, bx, 4), MulDiv(y, by, 8), MulDiv(cx, bx, 4), MulDiv(cy, by, 8));
}

void CQtDialog::Build(const DialogTemplate& tmpl, const std::map<UINT, QIcon>& icons) {
  QWidget* previous = nullptr;
  QWidget* firstTabStop = nullptr;
  for (const DlgItemTemplate& item : tmpl.items) {
    const QRect rect = MapDialogRect(item.x, item.y, item.cx, item.cy);
    const QString text = QString::fromUtf8(item.text);
    QWidget* control = nullptr;
    switch (item.kind) {
      case DlgItemKind::kDefPushButton:
      case DlgItemKind::kPushButton: {
        auto* button = new QPushButton(text, this);
        button->setDefault(item.kind == DlgItemKind::kDefPushButton);
        const int id = item.id;
        // OK goes through the overridden accept, which may refuse to close. Other ids end the
        // dialog at once without the field exchange, and done hands the id to exec as its result.
        connect(button, &QPushButton::clicked, this, [this, id] {
          if (id == IDOK) {
            accept();
          } else if (id == IDCANCEL) {
            reject();
          } else {
            done(id);
          }
        });
        m_buttons[item.id] = button;
        control = button;
        break;
      }
      case DlgItemKind::kEdit: {
        auto* edit = new QLineEdit(this);
        m_edits[item.id] = edit;
        if (!m_pFirstField) m_pFirstField = edit;
        control = edit;
        break;
      }
      case DlgItemKind::kStatic: {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(rect);
        // A font wider than the template's lets the text run on to the right instead of
        // cutting it off.
        if (label->sizeHint().width() > rect.width()) {
          label->resize(label->sizeHint().width(), rect.height());
        }
        // Skips the code after the switch, so a label never enters the tab order or takes the
        // focus.
        continue;
      }
      case DlgItemKind::kIcon: {
        auto* label = new QLabel(this);
        auto it = icons.find(item.iconId);
        if (it != icons.end()) label->setPixmap(it->second.pixmap(kIconPixels, kIconPixels));
        label->setGeometry(rect.x(), rect.y(), kIconPixels, kIconPixels);
        continue;
      }
    }
    control->setGeometry(rect);
    control->setFocusPolicy(Qt::StrongFocus);
    // Chains each control to the one before it, so Tab follows the order of the template's items.
    if (previous) setTabOrder(previous, control);
    if (!firstTabStop) firstTabStop = control;
    previous = control;
  }
  m_pFirstTabStop = firstTabStop;
}

void CQtDialog::LoadTexts() {
  // Must precede the loop, so that texts it puts into ControlTexts reach the edits. An edit
  // without an entry there is emptied.
  m_dialog.UpdateData(false);
  for (auto& [id, edit] : m_edits) {
    auto it = m_dialog.ControlTexts().find(id);
    edit->setText(it != m_dialog.ControlTexts().end() ? QString::fromStdString(it->second)
                                                      : QString());
  }
}

QLineEdit* CQtDialog::Edit(int id) const {
  auto it = m_edits.find(id);
  return it != m_edits.end() ? it->second : nullptr;
}

QPushButton* CQtDialog::Button(int id) const {
  auto it = m_buttons.find(id);
  return it != m_buttons.end() ? it->second : nullptr;
}

// The base class's accept, which closes the window, is reached only when UpdateData(true)
// succeeds. The edits are copied out first, because the exchange works on ControlTexts and not on
// the widgets.
void CQtDialog::accept() {
  for (auto& [id, edit] : m_edits) m_dialog.ControlTexts()[id] = edit->text().toStdString();
  if (m_dialog.UpdateData(true)) {
    QDialog::accept();
    return;
  }
  fw::AfxMessageBox(m_dialog.FailureText(), fw::kAppTitle);
  // If no edit has the failed id, the focus stays where it was.
  if (QLineEdit* edit = Edit(m_dialog.FailedControl())) {
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
  }
}

// With duplicate ids the first template wins. The pointer leads into the caller's array, which
// must outlive its use.
const DialogTemplate* CQtDialogHost::FindTemplate(UINT id) const {
  for (const DialogTemplate& t : m_templates) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

int CQtDialogHost::RunModal(CDialog& dialog) {
  const DialogTemplate* tmpl = FindTemplate(dialog.TemplateId());
  if (!tmpl) return -1;
  CQtDialog window(dialog, *tmpl, m_icons, m_pParent);
  const int result = window.exec();
  // Escape and the title bar's close button reject the dialog as Cancel does, so they too give
  // IDCANCEL. A result other than Qt's two codes is the id passed to done.
  if (result == QDialog::Accepted) return IDOK;
  if (result == QDialog::Rejected) return IDCANCEL;
  return result;
}
