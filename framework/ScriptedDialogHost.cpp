#include "framework/ScriptedDialogHost.h"

#include "framework/Services.h"

int CScriptedDialogHost::RunModal(CDialog& dialog) {
  dialog.UpdateData(false);
  m_offered.push_back(dialog.ControlTexts());
  while (!m_answers.empty()) {
    Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    if (answer.result != IDOK) return answer.result;
    for (auto& [id, text] : answer.texts) dialog.ControlTexts()[id] = text;
    if (dialog.UpdateData(true)) return IDOK;
    m_refusals.push_back(dialog.FailureText());
    fw::AfxMessageBox(dialog.FailureText(), fw::kAppTitle);
  }
  return IDCANCEL;
}
