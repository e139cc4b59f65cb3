#pragma once

#include "app/framework/Dialog.h"

// Control ids of the parameter dialogs.
constexpr int IDC_POINT_COUNT = 1000;
constexpr int IDC_FIELD_WIDTH = 1001;
constexpr int IDC_FIELD_HEIGHT = 1002;
constexpr int IDC_ITERATIONS = 1003;
constexpr int IDC_CANDIDATES = 1004;
constexpr int IDC_APPROX_FACTOR = 1006;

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
