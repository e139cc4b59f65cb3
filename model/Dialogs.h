#pragma once

#include "framework/Dialog.h"
#include "model/ProgramIds.h"

// "Genera puntos...": count 1 to 10000, width and height without range check.
class CGeneratePointsDlg : public CDialog {
 public:
  CGeneratePointsDlg() : CDialog(IDD_GENERATE_POINTS) {}
  void DoDataExchange(CDataExchange* pDX) override;

  int m_nPointCount = 0;
  float m_fFieldWidth = 0.0f;
  float m_fFieldHeight = 0.0f;
};

// "Steiner fuerza bruta": iterations 1 to 1000, candidates 0 to 10000.
class CRandomSteinerDlg : public CDialog {
 public:
  CRandomSteinerDlg() : CDialog(IDD_RANDOM_STEINER) {}
  void DoDataExchange(CDataExchange* pDX) override;

  int m_nIterationCount = 0;
  int m_nCandidateCount = 0;
};

// "Resolver Steiner A1": iteration limit and factor k, no range check.
class CSteinerA1Dlg : public CDialog {
 public:
  CSteinerA1Dlg() : CDialog(IDD_STEINER_A1) {}
  void DoDataExchange(CDataExchange* pDX) override;

  int m_nMaxIterations = 0;
  float m_fApproxFactor = 0.0f;
};

// "Steiner óptimo": the exact solve's time limit in seconds, 0 to 86400, 0 for none.
class CSteinerOptimalDlg : public CDialog {
 public:
  CSteinerOptimalDlg() : CDialog(IDD_STEINER_OPTIMAL) {}
  void DoDataExchange(CDataExchange* pDX) override;

  int m_nSeconds = 0;
};
