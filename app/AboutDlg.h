#pragma once

#include "framework/Dialog.h"
#include "model/ProgramIds.h"

// "Acerca de quelvo": the icon, the name and version, and "Aceptar".
class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
};
