/*
 * Solves the FST network through the document's own commands and checks what the document then
 * holds: the network or none, and which messages the fakes recorded. The fixture's tests put
 * points straight into the document's array and count, then solve, edit or clear. Failure tests
 * first install a network, so a null pointer afterwards shows that the failed solve removed it.
 * The last test runs in a child process, because its cap on the address space would otherwise bind
 * the tests after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Memory.h"
#include "framework/testing/Fakes.h"
#include "model/Mst.h"
#include "model/QuelvoDoc.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/Draws.h"
#include "tests/support/ExhaustiveSteiner.h"
#include "tests/support/Points.h"
#include "tests/support/SteinerTreeChecks.h"

namespace {

const double kSqrt3 = std::sqrt(3.0);

// The FST network as a document result.
class FstDocument : public ::testing::Test {
 protected:
  void SetSquare() {
    doc.m_pPoints = std::make_unique<FPOINT[]>(4);
    const FPOINT square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::copy(square, square + 4, doc.m_pPoints.get());
    doc.m_nPoints = 4;
  }
  std::vector<FPOINT> Points() const {
    return {doc.m_pPoints.get(), doc.m_pPoints.get() + doc.m_nPoints};
  }

  CFakeServices fakes;
  CQuelvoDoc doc;
};

TEST_F(FstDocument, SolvesWithoutAnMst) {
  SetSquare();
  doc.OnSolveFstNetwork();
  ASSERT_TRUE(doc.m_pFstNetwork);
  EXPECT_FALSE(doc.m_pMstAdj);
  // Two Steiner points join the unit square: four arms of 1/sqrt(3) and a middle edge of 1 -
  // 1/sqrt(3) add up to 1 + sqrt(3), about 2.732, against 3 for the MST.
  EXPECT_NEAR(doc.m_pFstNetwork->length, 1.0 + kSqrt3, 1e-12);
  EXPECT_TRUE(fakes.messages.m_messages.empty());
}

TEST_F(FstDocument, FollowsEveryEditAndGoesWithThePointSet) {
  SetSquare();
  doc.OnSolveMst();
  doc.OnSolveFstNetwork();
  doc.AddPoint(0.5f, 0.5f);
  ASSERT_TRUE(doc.m_pFstNetwork);
  for (const std::string& fault : CheckSteinerTree(Points(), *doc.m_pFstNetwork))
    ADD_FAILURE() << fault;
  doc.BeginPointDrag();
  // The arguments are an offset: point 4, the one just added, goes from (0.5, 0.5) to (0.5, 2.5),
  // outside the square.
  doc.MovePoint(4, 0.0f, 2.0f);
  ASSERT_TRUE(doc.m_pFstNetwork);
  for (const std::string& fault : CheckSteinerTree(Points(), *doc.m_pFstNetwork))
    ADD_FAILURE() << fault;
  EXPECT_NEAR(doc.m_pFstNetwork->length, ExhaustiveSteinerLength(Points()), 1e-9);
  doc.OnClearPoints();
  EXPECT_FALSE(doc.m_pFstNetwork);
}

TEST_F(FstDocument, TooManyPointsIsTheMstsRefusal) {
  SetSquare();
  doc.OnSolveFstNetwork();
  doc.m_pPoints = std::make_unique<FPOINT[]>(kMaxNodes + 1);
  doc.m_nPoints = kMaxNodes + 1;
  doc.OnSolveFstNetwork();
  EXPECT_FALSE(doc.m_pFstNetwork);
  ASSERT_EQ(fakes.messages.m_messages.size(), 1u);
  EXPECT_EQ(fakes.messages.m_messages[0].text, kMsgTooManyPointsForMst);
  EXPECT_EQ(fakes.messages.m_messages[0].caption, fw::kCaptionError);
}

TEST_F(FstDocument, NoMemoryGivesTheMessageAndNoNetwork) {
  SetSquare();
  doc.OnSolveFstNetwork();
  fw::SetAvailableMemoryForTesting(std::uint64_t{1024});
  doc.OnSolveFstNetwork();
  // Lifted before the checks, since a failing ASSERT returns at once and would leave the limit on
  // for later tests.
  fw::SetAvailableMemoryForTesting(std::nullopt);
  EXPECT_FALSE(doc.m_pFstNetwork);
  ASSERT_EQ(fakes.messages.m_messages.size(), 1u);
  EXPECT_TRUE(fakes.messages.m_messages[0].text.starts_with("No hay memoria suficiente"));
}

// An allocation that fails inside the solve, past the up-front reservation: the message, the
// old network gone and no new one. Runs in a child process with a capped address space and
// exits 0 when all holds.
[[noreturn]] void SolveWithoutRoom() {
  CFakeServices fakes;
  // Room made before the cap, so that recording the message does not have to grow this vector when
  // memory is short.
  fakes.messages.m_messages.reserve(4);
  CQuelvoDoc doc;
  CDraws draws(20u);
  const std::vector<FPOINT> points = RandomPoints(draws, 20000);
  doc.m_pPoints = std::make_unique<FPOINT[]>(points.size());
  std::copy(points.begin(), points.end(), doc.m_pPoints.get());
  doc.m_nPoints = static_cast<int>(points.size());
  doc.m_pFstNetwork = std::make_unique<SteinerTree>();
  // The solve of 20000 points takes some 20 MB; leave 1 MB of room.
  if (!CapAddressSpace(1l << 20)) std::_Exit(3);
  doc.OnSolveFstNetwork();
  const auto& shown = fakes.messages.m_messages;
  // The exact text matters: a refusal by the up-front reservation would name the megabytes needed
  // and available instead.
  const bool ok = !doc.m_pFstNetwork && shown.size() == 1 && shown[0].text == fw::kMsgOutOfMemory &&
                  shown[0].caption == "error";
  std::_Exit(ok ? 0 : 1);
}

TEST(FstDocumentDeathTest, FailedAllocationLeavesNoNetwork) {
  ExpectCleanExitInChild(SolveWithoutRoom);
}

}  // namespace
