// A solve started from the tree of the solve before it, over the same points moved a little (a
// drag step), proves the optimum a solve from scratch proves, over the same full trees.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "steiner/exact/PreviousSolve.h"
#include "steiner/exact/SteinerExact.h"
#include "tests/support/Draws.h"
#include "tests/support/Points.h"

namespace {

SmtResult Solve(const std::vector<FPOINT>& points, const PreviousSolve* previous) {
  SmtOptions options;
  options.seconds = 60.0;
  options.previous = previous;
  return SolveSteinerMinimalTree(points, options);
}

// Three tight groups far apart: full trees inside each, spanning edges between.
std::vector<FPOINT> Clusters(int count, std::uint32_t seed) {
  CDraws draws(seed);
  const FPOINT centres[] = {{0.1f, 0.1f}, {0.8f, 0.2f}, {0.4f, 0.9f}};
  std::vector<FPOINT> points;
  for (int i = 0; i < count; ++i) {
    const FPOINT c = centres[i % 3];
    points.push_back({c.x + 0.1f * draws.Unit(), c.y + 0.1f * draws.Unit()});
  }
  return points;
}

struct DragField {
  const char* name;
  std::vector<FPOINT> points;
  float step;  // how far the dragged point moves each step
};

TEST(PreviousSolve, DragStepsGiveTheFreshOptimum) {
  CDraws draws(26);
  std::vector<DragField> fields = {
      {"10 random points", RandomPoints(draws, 10), 0.01f},
      {"30 random points", RandomPoints(draws, 30), 0.006f},
      {"60 random points", RandomPoints(draws, 60), 0.004f},
      // Equal lengths everywhere: many optima of one length, and a step of a whole unit that
      // puts the dragged point on another lattice point, or on one already taken.
      {"lattice", IntegerLattice(40, 7, 3), 1.0f},
      {"clusters", Clusters(45, 9), 0.01f},
  };
  for (DragField& field : fields) {
    SCOPED_TRACE(field.name);
    std::vector<FPOINT>& points = field.points;
    PreviousSolve previous;
    for (int step = 0; step < 8; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const double angle = std::numbers::pi * step / 4.0;
      const int dragged = step % 2 == 0 ? 0 : static_cast<int>(points.size()) / 2;
      points[dragged].x += std::round(std::cos(angle)) * field.step;
      points[dragged].y += std::round(std::sin(angle)) * field.step;
      const SmtResult fresh = Solve(points, nullptr);
      const SmtResult reused = Solve(points, step == 0 ? nullptr : &previous);
      ASSERT_EQ(fresh.status, SmtStatus::kSolved);
      ASSERT_EQ(reused.status, SmtStatus::kSolved);
      EXPECT_NEAR(reused.tree.length, fresh.tree.length, 1e-12);
      EXPECT_EQ(reused.tree.optimal, fresh.tree.optimal);
      EXPECT_TRUE(reused.tree.optimal);
      EXPECT_EQ(reused.tree.fsts, fresh.tree.fsts);
      previous = {static_cast<int>(points.size()), reused.tree};
    }
  }
}

// The previous tree is only a first solution: one of an unrelated field of as many points, or
// of a field of another size, leaves the optimum as it is.
TEST(PreviousSolve, AnyPreviousTreeLeavesTheOptimum) {
  CDraws draws(7);
  const std::vector<FPOINT> points = RandomPoints(draws, 25);
  const std::vector<FPOINT> other = RandomPoints(draws, 25);
  const std::vector<FPOINT> smaller = RandomPoints(draws, 12);
  const SmtResult fresh = Solve(points, nullptr);
  for (const std::vector<FPOINT>* before : {&other, &smaller}) {
    const PreviousSolve previous{static_cast<int>(before->size()), Solve(*before, nullptr).tree};
    const SmtResult reused = Solve(points, &previous);
    ASSERT_EQ(reused.status, SmtStatus::kSolved);
    EXPECT_NEAR(reused.tree.length, fresh.tree.length, 1e-12);
    EXPECT_TRUE(reused.tree.optimal);
  }
}

}  // namespace
