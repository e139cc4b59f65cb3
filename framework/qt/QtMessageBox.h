#pragma once

#include "framework/Services.h"

// A message box with the text, the caption and one OK button, owned by no window.
class CQtMessageBox : public IMessageBox {
 public:
  void Show(const std::string& text, const std::string& caption) override;
};
