#pragma once

#include "framework/Services.h"

// A message box with the text, the caption and one OK button, owned by no window.
class CQtMessageBox : public IMessageBox {
 public:
  void Show(const std::string& text, const std::string& caption) override;
  // Qt's question with the standard Save, Discard and Cancel buttons, in Spanish, over the
  // active window; Save is the default and Escape cancels.
  SaveChangesAnswer AskSaveChanges(const std::string& title) override;
  // A question with "Sí" and "No" over the active window; No is the default and Escape's.
  bool AskYesNo(const std::string& text, const std::string& caption) override;
};
