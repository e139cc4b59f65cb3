#pragma once

#include <QDialog>
#include <QIcon>
#include <QSize>
#include <map>
#include <span>

#include "framework/Dialog.h"
#include "framework/DialogTemplate.h"

class QLineEdit;
class QPushButton;

// A dialog laid out from its template: positions and sizes in dialog units turned into pixels
// with the metrics of the template's font. OK runs the field exchange; a field that fails shows
// its message and the dialog stays open with that field's text selected.
class CQtDialog : public QDialog {
  Q_OBJECT
 public:
  CQtDialog(CDialog& dialog, const DialogTemplate& tmpl, const std::map<UINT, QIcon>& icons,
            QWidget* parent = nullptr);

  QLineEdit* Edit(int id) const;
  QPushButton* Button(int id) const;
  // Pixels of one horizontal and one vertical base unit of `font`: a dialog unit is a quarter
  // of the first and an eighth of the second.
  static QSize BaseUnits(const QFont& font);
  QRect MapDialogRect(int x, int y, int cx, int cy) const;

  void accept() override;

 private:
  void Build(const DialogTemplate& tmpl, const std::map<UINT, QIcon>& icons);
  void LoadTexts();
  void FocusFirstField();

  CDialog& m_dialog;
  QSize m_baseUnits;
  std::map<int, QLineEdit*> m_edits;
  std::map<int, QPushButton*> m_buttons;
  QLineEdit* m_pFirstField = nullptr;  // the first edit in tab order
  QWidget* m_pFirstTabStop = nullptr;
};

// Runs the program's dialogs modally over the main window.
class CQtDialogHost : public IDialogHost {
 public:
  explicit CQtDialogHost(std::span<const DialogTemplate> templates) : m_templates(templates) {}
  void SetParent(QWidget* parent) { m_pParent = parent; }
  void SetIcon(UINT id, const QIcon& icon) { m_icons[id] = icon; }
  const DialogTemplate* FindTemplate(UINT id) const;

  // IDOK or IDCANCEL (or the id of another button that closed it); -1 without a template.
  int RunModal(CDialog& dialog) override;

 private:
  std::span<const DialogTemplate> m_templates;
  std::map<UINT, QIcon> m_icons;
  QWidget* m_pParent = nullptr;
};
