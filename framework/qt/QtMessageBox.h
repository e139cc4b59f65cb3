#pragma once

#include "framework/Services.h"

class QWidget;

// Message boxes of Qt, each over the window that caused it: the modal dialog in front (a
// parameter dialog whose field was refused, the progress of a computation), else the active
// window, else the window given here.
class CQtMessageBox : public IMessageBox {
 public:
  explicit CQtMessageBox(QWidget* fallbackParent = nullptr) : m_pFallbackParent(fallbackParent) {}
  // The text, the caption and one OK button.
  void Show(const std::string& text, const std::string& caption) override;
  // Qt's question with the standard Save, Discard and Cancel buttons, in Spanish; Save is the
  // default and Escape cancels.
  SaveChangesAnswer AskSaveChanges(const std::string& title) override;
  // A question with "Sí" and "No"; No is the default and Escape's.
  bool AskYesNo(const std::string& text, const std::string& caption) override;

  // The window a box opens over now.
  QWidget* BoxParent() const;

 private:
  QWidget* m_pFallbackParent;
};
