#include "framework/Dialog.h"

#include "framework/FieldText.h"
#include "framework/Services.h"

void CDataExchange::Fail(int controlId, std::string message) {
  if (m_bFailed) return;
  m_bFailed = true;
  m_idFailedControl = controlId;
  m_strFailure = std::move(message);
}

void DDX_Text(CDataExchange* pDX, int controlId, int& value) {
  if (pDX->Failed()) return;
  pDX->m_idLastControl = controlId;
  if (!pDX->m_bSaveAndValidate) {
    pDX->Text(controlId) = fw::FormatIntegerField(value);
    return;
  }
  if (auto parsed = fw::ParseIntegerField(pDX->Text(controlId))) {
    value = *parsed;
  } else {
    pDX->Fail(controlId, kMsgNotInteger);
  }
}

void DDX_Text(CDataExchange* pDX, int controlId, float& value) {
  if (pDX->Failed()) return;
  pDX->m_idLastControl = controlId;
  if (!pDX->m_bSaveAndValidate) {
    pDX->Text(controlId) = fw::FormatNumberField(value);
    return;
  }
  if (auto parsed = fw::ParseNumberField(pDX->Text(controlId))) {
    value = *parsed;
  } else {
    pDX->Fail(controlId, kMsgNotNumber);
  }
}

std::string MsgIntegerRange(int minValue, int maxValue) {
  return "Introduzca un número entero entre " + std::to_string(minValue) + " y " +
         std::to_string(maxValue) + ".";
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
  if (value < minValue || value > maxValue) {
    pDX->Fail(pDX->m_idLastControl, MsgIntegerRange(minValue, maxValue));
  }
}

int CDialog::DoModal() {
  return fw::DialogHost().RunModal(*this);
}

bool CDialog::UpdateData(bool saveAndValidate) {
  CDataExchange dx(m_texts, saveAndValidate);
  DoDataExchange(&dx);
  m_idFailedControl = dx.m_idFailedControl;
  m_strFailure = dx.m_strFailure;
  return !dx.Failed();
}
