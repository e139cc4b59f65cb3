// The added statistics lines (FST network, optimum, comparisons): one baseline for every
// reduction, words that say what an unproven figure is, and no NaN, infinity or negative zero.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"
#include "model/Statistics.h"
#include "tests/support/document/DocumentPoints.h"

namespace {

// The text after "Reduccion= " on the summary line that starts with `prefix`.
std::string ReductionOf(const std::vector<std::string>& summary, const std::string& prefix) {
  for (const std::string& line : summary) {
    if (line.rfind(prefix, 0) != 0) continue;
    const auto at = line.find("Reduccion= ");
    return at == std::string::npos ? std::string() : line.substr(at + 11);
  }
  return "missing";
}

// The FST network and the optimum are the same tree on this set: their reductions against the
// MST must read the same, whatever the float total of the MST line says.
TEST(Statistics, EveryAddedReductionHasOneBaseline) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  fw::SetFixedSeed(1);
  doc.GeneratePoints(5);
  doc.OnSolveMst();
  doc.OnSolveFstNetwork();
  doc.SolveOptimalSteiner(0);
  ASSERT_TRUE(doc.m_pFstNetwork && doc.m_pOptimalTree && doc.m_pOptimalTree->optimal);
  ASSERT_EQ(doc.m_pFstNetwork->length, doc.m_pOptimalTree->length);
  const std::vector<std::string> summary = StatisticsOf(doc).summary;
  EXPECT_EQ(ReductionOf(summary, "Longitud FST="), ReductionOf(summary, "Longitud optima="));

  // Three points in a row: the FST network is the MST and saves nothing.
  LoadPoints(doc, {{0.0f, 0.0f}, {0.1f, 0.1f}, {0.3f, 0.3f}});
  doc.OnSolveMst();
  doc.OnSolveFstNetwork();
  doc.SolveOptimalSteiner(0);
  const std::vector<std::string> straight = StatisticsOf(doc).summary;
  EXPECT_EQ(ReductionOf(straight, "Longitud FST="), "0.000000%");
  EXPECT_EQ(ReductionOf(straight, "Longitud optima="), "0.000000%");
}

// Whether `word` stands in `text` as a word of its own ("inf", not the start of "inferior").
bool HasWord(const std::string& text, const std::string& word) {
  const auto letter = [&](std::size_t at) {
    return at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]));
  };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    if ((at == 0 || !letter(at - 1)) && !letter(at + word.size())) return true;
  }
  return false;
}

// Whether any added line (after the specified two) shows a NaN, an infinity or a minus zero.
std::vector<std::string> BadFigures(const CQuelvoDoc& doc) {
  std::vector<std::string> bad;
  const std::vector<std::string> summary = StatisticsOf(doc).summary;
  for (const std::string& line : summary) {
    if (line.rfind("Longitud total MST=", 0) == 0 || line.rfind("Longitud Steiner=", 0) == 0)
      continue;
    if (line.find("nan") != std::string::npos || HasWord(line, "inf") ||
        line.find("-0.000000") != std::string::npos)
      bad.push_back(line);
  }
  return bad;
}

TEST(Statistics, AddedLinesShowNoNanInfinityOrMinusZero) {
  CFakeServices fakes;
  CQuelvoDoc doc;
  // The float MST total overflows: "Longitud total MST= inf".
  LoadPoints(doc, {{-3e38f, 0.0f}, {0.0f, 0.0f}, {3e38f, 0.0f}});
  doc.OnSolveMst();
  doc.OnSolveFstNetwork();
  ASSERT_TRUE(std::isinf(doc.m_fMstLength));
  ASSERT_TRUE(doc.m_pFstNetwork);
  EXPECT_EQ(BadFigures(doc), std::vector<std::string>{});

  // The FST network one ulp shorter than the optimum, and a Steiner network a float rounding
  // below it: neither is shorter than the optimum in truth.
  LoadPoints(doc, {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}});
  doc.OnSolveMst();
  auto optimal = std::make_unique<OptimalSteinerTree>();
  optimal->length = 1.9;
  optimal->lowerBound = 1.9;
  optimal->optimal = true;
  doc.m_pOptimalTree = std::move(optimal);
  doc.m_pFstNetwork = std::make_unique<SteinerTree>();
  doc.m_pFstNetwork->length = std::nextafter(1.9, 0.0);
  doc.m_pSteinerAdj = std::make_unique<std::int16_t[]>(12);
  doc.m_fSteinerLength = std::nextafter(1.9f, 0.0f);
  std::vector<std::string> summary = StatisticsOf(doc).summary;
  ASSERT_EQ(summary.size(), 6u);
  EXPECT_EQ(summary[4], "Steiner sobre optimo= 0.000000%");
  EXPECT_EQ(summary[5], "FST sobre optimo= 0.000000%");

  // Lengths and bounds that are not finite, a bound of zero: the comparison has no value.
  doc.m_pOptimalTree->length = std::nan("");
  doc.m_pOptimalTree->lowerBound = 0.0;
  doc.m_pOptimalTree->optimal = false;
  doc.m_pFstNetwork->length = HUGE_VAL;
  EXPECT_EQ(BadFigures(doc), std::vector<std::string>{});
  summary = StatisticsOf(doc).summary;
  EXPECT_EQ(summary[3], "Longitud mejor arbol= sin valor (cota inferior= 0.000000, sin probar)");
  EXPECT_EQ(summary[5], "FST sobre cota <= sin valor");
}

}  // namespace
