#include "model/Statistics.h"

#include "framework/FieldText.h"
#include "model/QuelvoDoc.h"
#include "model/StaleOptimum.h"

namespace {

// The single-precision 0.001 turns milliseconds into seconds: 10527 ms shows as 10.527001.
constexpr float kSecondsPerMs = 0.001f;

std::string Percent(int count, int total) {
  return fw::FormatFixed(static_cast<double>(count) * 100.0 / static_cast<double>(total), 1);
}

}  // namespace

StatisticsText StatisticsOf(const CQuelvoDoc& doc) {
  StatisticsText text;
  const double seconds = static_cast<double>(doc.m_dwCalcTime) * static_cast<double>(kSecondsPerMs);
  text.summary.push_back("Longitud total MST= " + fw::FormatFixed(doc.m_fMstLength, 6) +
                         "  Tiempo calculo= " + fw::FormatFixed(seconds, 6));
  if (doc.m_fMstLength > 0.0f && doc.m_fSteinerLength > 0.0f) {
    const double mst = doc.m_fMstLength;
    const double reduction = (mst - static_cast<double>(doc.m_fSteinerLength)) * 100.0 / mst;
    text.summary.push_back("Longitud Steiner= " + fw::FormatFixed(doc.m_fSteinerLength, 6) +
                           "  Reduccion= " + fw::FormatFixed(reduction, 6) + "%");
  }
  if (doc.m_fMstLength > 0.0f && doc.m_pFstNetwork) {
    const double mst = doc.m_fMstLength;
    const double length = doc.m_pFstNetwork->length;
    const double reduction = (mst - length) * 100.0 / mst;
    text.summary.push_back("Longitud FST= " + fw::FormatFixed(length, 6) +
                           "  Reduccion= " + fw::FormatFixed(reduction, 6) + "%");
  }
  if (const OptimalSteinerTree* optimal = doc.m_pOptimalTree.get()) {
    const std::size_t firstOptimumLine = text.summary.size();
    const double optimum = optimal->length;
    if (optimal->optimal) {
      // Measured against the spanning tree the solve itself started from.
      const double mst = doc.m_dOptimalMstLength;
      const double reduction = mst > 0.0 ? (mst - optimum) * 100.0 / mst : 0.0;
      text.summary.push_back("Longitud optima= " + fw::FormatFixed(optimum, 6) +
                             "  Reduccion= " + fw::FormatFixed(reduction, 6) + "%");
    } else {
      text.summary.push_back("Longitud optima= " + fw::FormatFixed(optimum, 6) +
                             " (cota inferior= " + fw::FormatFixed(optimal->lowerBound, 6) + ")");
    }
    // A tree not proven optimal can be longer than the networks it is compared with: they are
    // then measured against its proven lower bound, so the figures say at most how far above
    // the optimum each network lies and are never negative.
    const double reference = optimal->optimal ? optimum : optimal->lowerBound;
    if (reference > 0.0) {
      const auto over = [reference](double length) {
        return fw::FormatFixed((length - reference) * 100.0 / reference, 6) + "%";
      };
      if (doc.m_pSteinerAdj)
        text.summary.push_back("Steiner sobre optimo= " +
                               over(static_cast<double>(doc.m_fSteinerLength)));
      if (doc.m_pFstNetwork)
        text.summary.push_back("FST sobre optimo= " + over(doc.m_pFstNetwork->length));
    }
    // A stale tree's figures are of the previous position: every line of the optimum says so.
    const std::string stale = StaleOptimumNote(doc);
    for (std::size_t i = firstOptimumLine; i < text.summary.size(); ++i) text.summary[i] += stale;
  }

  text.column.push_back("Puntos originales= " + std::to_string(doc.m_nPoints));
  if (doc.m_pMstAdj) {
    text.column.push_back(" -- Estadisticas MST --");
    for (int c = 1; c <= 4; ++c) {
      text.column.push_back("Puntos " + std::to_string(c) +
                            "c= " + std::to_string(doc.m_nDegreeCount[c]) + " - " +
                            Percent(doc.m_nDegreeCount[c], doc.m_nPoints) + "%");
    }
  }
  if (doc.m_pSteinerAdj) {
    text.column.push_back("-- Estadisticas Steiner --");
    text.column.push_back("Puntos Steiner= " + std::to_string(doc.m_nSteinerPoints));
    text.column.push_back("Iteraciones convergencia= " + std::to_string(doc.m_nIterations));
  }
  return text;
}
