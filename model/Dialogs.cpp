#include "model/Dialogs.h"

void CGeneratePointsDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_POINT_COUNT, m_nPointCount);
  DDV_MinMaxInt(pDX, m_nPointCount, 1, 10000);
  DDX_Text(pDX, IDC_FIELD_WIDTH, m_fFieldWidth);
  DDX_Text(pDX, IDC_FIELD_HEIGHT, m_fFieldHeight);
}

void CRandomSteinerDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_ITERATIONS, m_nIterationCount);
  DDV_MinMaxInt(pDX, m_nIterationCount, 1, 1000);
  DDX_Text(pDX, IDC_CANDIDATES, m_nCandidateCount);
  DDV_MinMaxInt(pDX, m_nCandidateCount, 0, 10000);
}

void CSteinerA1Dlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_ITERATIONS, m_nMaxIterations);
  DDX_Text(pDX, IDC_APPROX_FACTOR, m_fApproxFactor);
}

void CSteinerOptimalDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_TIME_LIMIT, m_nSeconds);
  DDV_MinMaxInt(pDX, m_nSeconds, 0, 86400);
}
