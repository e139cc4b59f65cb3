// Faults found by the fuzz targets, each kept as the case that showed it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Services.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/QuelvoDoc.h"
#include "tests/support/document/DocumentChecks.h"
#include "view/QuelvoView.h"

namespace {

// A document with a view in a window, as the program has them.
struct Window {
  Window() {
    view.AttachWindow(&window);
    view.AttachDocument(&doc);
  }
  CFakeServices services;
  CQuelvoDoc doc;
  CQuelvoView view;
  CFakeViewWindow window{{0, 0, 320, 240}};
};

// fuzz_document: a random search over an empty field builds a network of candidates alone. The
// first point clicked in then took node 0 while that network stayed, numbered as before, and
// the drawing read a slot row past the end of its table.
TEST(Regressions, FirstPointAfterSearchOverNoPoints) {
  Window w;
  w.services.dialogs.Push({IDOK, {{IDC_ITERATIONS, "1"}, {IDC_CANDIDATES, "5"}}});
  w.doc.OnSolveRandomSteiner();
  ASSERT_TRUE(w.doc.m_pSteinerAdj);
  ASSERT_EQ(w.doc.m_nPoints, 0);

  w.doc.AddPoint(0.5f, 0.5f);
  EXPECT_EQ(w.doc.m_nPoints, 1);
  EXPECT_FALSE(w.doc.m_pSteinerAdj);
  EXPECT_EQ(w.doc.m_nSteinerPoints, 0);
  EXPECT_EQ(CheckDocument(w.doc), std::vector<std::string>{});
  EXPECT_EQ(CheckDrawing(w.view, w.doc), std::vector<std::string>{});
}

// The document check of fuzz_document, on a case a probe of large factors k turned up: with k
// above 1 the step d grows at each shrink until it overflows, and a Steiner point already at
// its Fermat point then moved by infinity times zero, to a position that is no number, which
// the move kept; the network's length became no number too.
TEST(Regressions, SteinerA1WithAHugeFactorKeepsEveryPointFinite) {
  for (const char* factor : {"1e20", "1e30", "3e38"}) {
    CFakeServices services;
    fw::SetFixedSeed(36);
    CQuelvoDoc doc;
    doc.GeneratePoints(41);
    doc.OnSolveMst();
    services.dialogs.Push({IDOK, {{IDC_ITERATIONS, "300"}, {IDC_APPROX_FACTOR, factor}}});
    doc.OnSolveSteinerA1();
    ASSERT_GT(doc.m_nSteinerPoints, 0) << factor;
    EXPECT_EQ(CheckDocument(doc, SteinerOrigin::kSteinerA1), std::vector<std::string>{}) << factor;
  }
}

}  // namespace
