#pragma once

#include <map>
#include <string>

#include "framework/Types.h"

// Field exchange between a dialog's members and its controls' texts.
// Loading writes the members into the texts; saving parses the texts into the members and
// stops at the first field that fails, remembering its control and the message to show.
class CDataExchange {
 public:
  CDataExchange(std::map<int, std::string>& texts, bool saveAndValidate)
      : m_texts(texts), m_bSaveAndValidate(saveAndValidate) {}

  std::string& Text(int controlId) { return m_texts[controlId]; }
  void Fail(int controlId, std::string message);
  bool Failed() const { return m_bFailed; }

  std::map<int, std::string>& m_texts;
  bool m_bSaveAndValidate;
  int m_idLastControl = 0;
  bool m_bFailed = false;
  int m_idFailedControl = 0;
  std::string m_strFailure;
};

void DDX_Text(CDataExchange* pDX, int controlId, int& value);
void DDX_Text(CDataExchange* pDX, int controlId, float& value);
// Range check of the integer just exchanged: "Introduzca un número entero entre %1 y %2.".
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue);

// Texts of the framework's field validation.
inline constexpr const char* kMsgNotInteger = "Introduzca un número entero.";
inline constexpr const char* kMsgNotNumber = "Introduzca un número.";
std::string MsgIntegerRange(int minValue, int maxValue);

class CDialog;

// Shows a dialog modally. The host fills the controls with UpdateData(false), lets the user edit
// them, and on OK calls UpdateData(true): when that fails it shows the failure text in a message
// box and keeps the dialog open on the failed control.
class IDialogHost {
 public:
  virtual ~IDialogHost() = default;
  virtual int RunModal(CDialog& dialog) = 0;
};

class CDialog {
 public:
  explicit CDialog(UINT templateId) : m_nTemplateId(templateId) {}
  virtual ~CDialog() = default;

  // Runs the dialog through the framework's dialog host; IDOK when it closed with OK.
  int DoModal();
  // false: members to controls; true: controls to members with validation. Returns success.
  bool UpdateData(bool saveAndValidate);
  virtual void DoDataExchange(CDataExchange*) {}

  UINT TemplateId() const { return m_nTemplateId; }
  std::map<int, std::string>& ControlTexts() { return m_texts; }
  // After a failed UpdateData(true): the control to select and the message shown.
  int FailedControl() const { return m_idFailedControl; }
  const std::string& FailureText() const { return m_strFailure; }

 private:
  UINT m_nTemplateId;
  std::map<int, std::string> m_texts;
  int m_idFailedControl = 0;
  std::string m_strFailure;
};
