#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "framework/Dialog.h"

// A dialog host that answers from a script instead of a user: each answer is a button and the
// texts typed into the controls. A refused answer shows the validation message and the next
// answer is taken, as a user would correct the field; with no answer left the dialog is
// cancelled. Used by the command line and by tests.
class CScriptedDialogHost : public IDialogHost {
 public:
  struct Answer {
    int result = IDOK;
    std::map<int, std::string> texts;
  };

  void Push(Answer answer) { m_answers.push_back(std::move(answer)); }
  void Clear() { m_answers.clear(); }
  int RunModal(CDialog& dialog) override;

  // What each dialog offered when it opened, in order.
  std::vector<std::map<int, std::string>> m_offered;
  // The validation messages shown, in order.
  std::vector<std::string> m_refusals;

 private:
  std::deque<Answer> m_answers;
};
