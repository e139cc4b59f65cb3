#pragma once

#include "app/framework/Dialog.h"

// "Acerca de quelvo": the icon, the name and version, and "Aceptar".
class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
};
