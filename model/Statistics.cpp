#include "model/Statistics.h"

#include <cmath>
#include <limits>

#include "framework/FieldText.h"
#include "model/QuelvoDoc.h"
#include "model/StaleOptimum.h"

namespace {

// The single-precision 0.001 turns milliseconds into seconds: 10527 ms shows as 10.527001.
constexpr float kSecondsPerMs = 0.001f;

// What a comparison shows when it has no value: a total that overflowed or is not a number.
constexpr const char* kNoValue = "sin valor";

// A network held in float (the Steiner network's length) can read shorter than the optimum by
// its own rounding; a shortfall within it, in percent, is no shortfall.
constexpr double kFloatRoundingPercent = 100.0 * std::numeric_limits<float>::epsilon();

std::string Percent(int count, int total) {
  return fw::FormatFixed(static_cast<double>(count) * 100.0 / static_cast<double>(total), 1);
}

// Six decimals, never a negative zero.
std::string Fixed6(double value) {
  std::string text = fw::FormatFixed(value, 6);
  if (text == "-0.000000") text.erase(0, 1);
  return text;
}

std::string LengthText(double length) {
  return std::isfinite(length) ? Fixed6(length) : kNoValue;
}

// A percentage of the added lines: "sin valor" when it is not a finite number.
std::string PercentText(double value) {
  return std::isfinite(value) ? Fixed6(value) + "%" : kNoValue;
}

// How much shorter `length` is than `reference`, in percent of `reference`.
double Reduction(double reference, double length) {
  return reference > 0.0 ? (reference - length) * 100.0 / reference
                         : std::numeric_limits<double>::quiet_NaN();
}

// How much longer `length` is than `reference`, in percent of `reference`; `rounding` is the
// shortfall (in percent) that the length's own rounding can explain.
double Excess(double reference, double length, double rounding) {
  if (!(reference > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  const double excess = (length - reference) * 100.0 / reference;
  return excess < 0.0 && excess > -rounding ? 0.0 : excess;
}

// The MST's length in double, summed over its edges in index order: the one baseline of the
// added reductions. The specified total is a float; measured against it, a network equal to
// the MST read as a little longer, and the FST network and the optimum (measured in double)
// gave two reductions for one tree.
double MstLengthInDouble(const CQuelvoDoc& doc) {
  if (!doc.m_pMstAdj) return doc.m_dOptimalMstLength;
  double total = 0.0;
  for (int i = 0; i < doc.m_nPoints; ++i) {
    for (int slot = 0; slot < 4; ++slot) {
      const int j = doc.m_pMstAdj[4 * i + slot];
      if (j <= i) continue;
      const double dx = static_cast<double>(doc.m_pPoints[j].x) - doc.m_pPoints[i].x;
      const double dy = static_cast<double>(doc.m_pPoints[j].y) - doc.m_pPoints[i].y;
      total += std::sqrt(dx * dx + dy * dy);
    }
  }
  return total;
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
  const bool fst = doc.m_fMstLength > 0.0f && doc.m_pFstNetwork;
  const OptimalSteinerTree* optimal = doc.m_pOptimalTree.get();
  const double mst = fst || optimal ? MstLengthInDouble(doc) : 0.0;
  if (fst) {
    const double length = doc.m_pFstNetwork->length;
    text.summary.push_back("Longitud FST= " + LengthText(length) +
                           "  Reduccion= " + PercentText(Reduction(mst, length)));
  }
  if (optimal) {
    const std::size_t firstOptimumLine = text.summary.size();
    const double optimum = optimal->length;
    if (optimal->optimal) {
      text.summary.push_back("Longitud optima= " + LengthText(optimum) +
                             "  Reduccion= " + PercentText(Reduction(mst, optimum)));
    } else {
      text.summary.push_back("Longitud mejor arbol= " + LengthText(optimum) + " (cota inferior= " +
                             LengthText(optimal->lowerBound) + ", sin probar)");
    }
    // A tree not proven optimal can be longer than the networks it is compared with: they are
    // then measured against its proven lower bound, and the lines say that the figure is only
    // how far above the optimum each network lies at most.
    const double reference = optimal->optimal ? optimum : optimal->lowerBound;
    const std::string over = optimal->optimal ? " sobre optimo= " : " sobre cota <= ";
    if (doc.m_pSteinerAdj) {
      const double steiner = doc.m_fSteinerLength;
      text.summary.push_back("Steiner" + over +
                             PercentText(Excess(reference, steiner, kFloatRoundingPercent)));
    }
    if (doc.m_pFstNetwork) {
      text.summary.push_back("FST" + over +
                             PercentText(Excess(reference, doc.m_pFstNetwork->length, 0.0)));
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

std::string UnprovenOptimumNote(const CQuelvoDoc& doc) {
  const OptimalSteinerTree* tree = doc.m_pOptimalTree.get();
  if (!tree || tree->optimal) return {};
  const std::string bound = LengthText(tree->lowerBound);
  if (doc.m_bOptimalKeptOnCancel)
    return "Búsqueda cancelada: el árbol conservado no está demostrado óptimo; cota inferior= " +
           bound;
  return "El límite de tiempo paró la búsqueda: el árbol no está demostrado óptimo; cota "
         "inferior= " +
         bound;
}
