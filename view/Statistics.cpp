#include "view/Statistics.h"

#include "app/framework/DrawingContext.h"
#include "app/framework/FieldText.h"
#include "model/QuelvoDoc.h"

namespace {

// The single-precision 0.001 turns milliseconds into seconds: 10527 ms shows as 10.527001.
constexpr float kSecondsPerMs = 0.001f;

std::string Percent(int count, int total) {
  return fw::FormatFixed(static_cast<double>(count) * 100.0 / static_cast<double>(total), 1);
}

}  // namespace

std::vector<StatLine> StatisticsLines(const CQuelvoDoc& doc, int cw, int ch, int y0) {
  std::vector<StatLine> lines;
  const int cx = cw / 2;
  const int ty = (ch + y0) / 2;
  const UINT centre = TA_BOTTOM | TA_CENTER;
  const UINT left = TA_BOTTOM | TA_LEFT;

  const double seconds = static_cast<double>(doc.m_dwCalcTime) * static_cast<double>(kSecondsPerMs);
  lines.push_back({cx, ty, centre,
                   "Longitud total MST= " + fw::FormatFixed(doc.m_fMstLength, 6) +
                       "  Tiempo calculo= " + fw::FormatFixed(seconds, 6)});
  if (doc.m_fMstLength > 0.0f && doc.m_fSteinerLength > 0.0f) {
    const double mst = doc.m_fMstLength;
    const double reduction = (mst - static_cast<double>(doc.m_fSteinerLength)) * 100.0 / mst;
    lines.push_back({cx, ty + 20, centre,
                     "Longitud Steiner= " + fw::FormatFixed(doc.m_fSteinerLength, 6) +
                         "  Reduccion= " + fw::FormatFixed(reduction, 6) + "%"});
  }

  if (doc.m_pOptimalTree) {
    const double optimum = doc.m_pOptimalTree->length;
    const double mst = doc.m_dOptimalMstLength;
    const double reduction = mst > 0.0 ? (mst - optimum) * 100.0 / mst : 0.0;
    lines.push_back({cx, ty + 40, centre,
                     "Longitud optima= " + fw::FormatFixed(optimum, 6) +
                         "  Reduccion= " + fw::FormatFixed(reduction, 6) + "%"});
    if (doc.m_pSteinerAdj && optimum > 0.0) {
      const double over = (static_cast<double>(doc.m_fSteinerLength) - optimum) * 100.0 / optimum;
      lines.push_back(
          {cx, ty + 60, centre, "Steiner sobre optimo= " + fw::FormatFixed(over, 6) + "%"});
    }
  }

  lines.push_back({10, 20, left, "Puntos originales= " + std::to_string(doc.m_nPoints)});
  int steinerTop = 50;
  if (doc.m_pMstAdj) {
    lines.push_back({10, 50, left, " -- Estadisticas MST --"});
    for (int c = 1; c <= 4; ++c) {
      lines.push_back({10, 50 + 25 * c, left,
                       "Puntos " + std::to_string(c) +
                           "c= " + std::to_string(doc.m_nDegreeCount[c]) + " - " +
                           Percent(doc.m_nDegreeCount[c], doc.m_nPoints) + "%"});
    }
    steinerTop = 175;
  }
  if (doc.m_pSteinerAdj) {
    lines.push_back({10, steinerTop, left, "-- Estadisticas Steiner --"});
    lines.push_back(
        {10, steinerTop + 25, left, "Puntos Steiner= " + std::to_string(doc.m_nSteinerPoints)});
    lines.push_back({10, steinerTop + 50, left,
                     "Iteraciones convergencia= " + std::to_string(doc.m_nIterations)});
  }
  return lines;
}
