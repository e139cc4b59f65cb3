// A generation and a solve that reuse the ones before them, over the same points with one
// moved a little (a drag step), keep the full trees and prove the optimum that a generation and
// a solve from scratch keep and prove.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "steiner/exact/FstReuse.h"
#include "steiner/exact/PreviousSolve.h"
#include "steiner/exact/SteinerExact.h"
#include "tests/support/Draws.h"
#include "tests/support/Points.h"

namespace {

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

// Two rows of unit spacing, the first point a corner.
std::vector<FPOINT> Ladder(int columns) {
  std::vector<FPOINT> points;
  for (int i = 0; i < columns; ++i)
    points.push_back({static_cast<float>(i), 0.0f}),
        points.push_back({static_cast<float>(i), 1.0f});
  return points;
}

struct DragField {
  const char* name;
  std::vector<FPOINT> points;
  float step;  // how far the dragged point moves each step
};

std::vector<DragField> DragFields() {
  CDraws draws(26);
  return {
      {"10 random points", RandomPoints(draws, 10), 0.01f},
      {"30 random points", RandomPoints(draws, 30), 0.006f},
      {"60 random points", RandomPoints(draws, 60), 0.004f},
      // Equal lengths everywhere, and a step of a whole unit that puts the dragged point on
      // another lattice point, or on one already taken.
      {"lattice", IntegerLattice(40, 7, 3), 1.0f},
      {"clusters", Clusters(45, 9), 0.01f},
      // The dragged points are corners of the hull, or become corners: the hull moves.
      {"ladder", Ladder(10), 0.2f},
  };
}

// Step `step` of a drag: one of two points moves along the sides of a square.
void DragStep(DragField& field, int step) {
  const double angle = std::numbers::pi * step / 4.0;
  FPOINT& dragged = field.points[step % 2 == 0 ? 0 : field.points.size() / 2];
  dragged.x += static_cast<float>(std::round(std::cos(angle))) * field.step;
  dragged.y += static_cast<float>(std::round(std::sin(angle))) * field.step;
}

std::map<std::vector<int>, double> ByTerminals(const FstSet& set) {
  std::map<std::vector<int>, double> out;
  for (const FullSteinerTree& tree : set.fsts) out.emplace(tree.terminals, tree.length);
  return out;
}

// The full trees kept with the steps of the generation before are those kept from scratch:
// the same terminal sets, each as long.
TEST(PreviousSolve, ReusedGenerationKeepsTheFullTreesOfAFreshOne) {
  for (DragField& field : DragFields()) {
    SCOPED_TRACE(field.name);
    FstMemory before;
    FstLimits first;
    first.remember = &before;
    (void)GenerateFsts(DistinctPoints(field.points), first);
    std::size_t takenOver = 0;
    for (int step = 0; step < 6; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      DragStep(field, step);
      const std::vector<DPOINT> distinct = DistinctPoints(field.points);
      FstMemory now;
      FstLimits limits;
      limits.previous = &before;
      limits.remember = &now;
      limits.reuseFrom = 0;
      const FstSet reused = GenerateFsts(distinct, limits);
      const FstSet fresh = GenerateFsts(distinct, {});
      // On any number of threads the same trees, in the same order.
      FstLimits one = limits;
      FstMemory unused;
      one.threads = 1;
      one.remember = &unused;
      const FstSet single = GenerateFsts(distinct, one);
      ASSERT_EQ(single.fsts.size(), reused.fsts.size());
      for (std::size_t f = 0; f < reused.fsts.size(); ++f) {
        EXPECT_EQ(single.fsts[f].terminals, reused.fsts[f].terminals);
        EXPECT_EQ(single.fsts[f].length, reused.fsts[f].length);
      }
      ASSERT_EQ(reused.status, FstStatus::kComplete);
      EXPECT_EQ(reused.mstLength, fresh.mstLength);
      EXPECT_EQ(reused.equilateralPoints, fresh.equilateralPoints);
      const std::map<std::vector<int>, double> a = ByTerminals(reused), b = ByTerminals(fresh);
      EXPECT_EQ(a.size(), reused.fsts.size());
      ASSERT_EQ(a.size(), b.size());
      for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        ASSERT_EQ(ia->first, ib->first);
        EXPECT_NEAR(ia->second, ib->second, 1e-12);
      }
      takenOver += reused.takenOver;
      before = std::move(now);
    }
    // Where the moved point leaves much of the field alone, steps are taken over. (Between
    // clusters the spanning tree's longest edge makes every part near the moved point.)
    if (std::string(field.name).ends_with("random points") && field.points.size() >= 30) {
      EXPECT_GT(takenOver, 0u);
    }
  }
}

SmtResult Solve(const std::vector<FPOINT>& points, const PreviousSolve* previous,
                FstMemory* remember) {
  SmtOptions options;
  options.seconds = 60.0;
  options.previous = previous;
  options.remember = remember;
  options.reuseFrom = 0;
  return SolveSteinerMinimalTree(points, options);
}

// Solves that each start from the one before prove the optimum a fresh solve proves.
TEST(PreviousSolve, DragStepsGiveTheFreshOptimum) {
  for (DragField& field : DragFields()) {
    SCOPED_TRACE(field.name);
    PreviousSolve previous;
    for (int step = 0; step < 4; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      DragStep(field, step);
      auto generation = std::make_shared<FstMemory>();
      const SmtResult reused =
          Solve(field.points, step == 0 ? nullptr : &previous, generation.get());
      const SmtResult fresh = Solve(field.points, nullptr, nullptr);
      ASSERT_EQ(fresh.status, SmtStatus::kSolved);
      ASSERT_EQ(reused.status, SmtStatus::kSolved);
      EXPECT_NEAR(reused.tree.length, fresh.tree.length, 1e-12);
      EXPECT_EQ(reused.tree.optimal, fresh.tree.optimal);
      EXPECT_TRUE(reused.tree.optimal);
      EXPECT_EQ(reused.tree.fsts, fresh.tree.fsts);
      previous = {static_cast<int>(field.points.size()), reused.tree, std::move(generation)};
    }
  }
}

// The previous solve is only a help: one of an unrelated field of as many points, or of a
// field of another size, leaves the optimum as it is.
TEST(PreviousSolve, AnyPreviousSolveLeavesTheOptimum) {
  CDraws draws(7);
  const std::vector<FPOINT> points = RandomPoints(draws, 25);
  const std::vector<FPOINT> other = RandomPoints(draws, 25);
  const std::vector<FPOINT> smaller = RandomPoints(draws, 12);
  const SmtResult fresh = Solve(points, nullptr, nullptr);
  for (const std::vector<FPOINT>* before : {&other, &smaller}) {
    auto generation = std::make_shared<FstMemory>();
    const SmtResult was = Solve(*before, nullptr, generation.get());
    const PreviousSolve previous{static_cast<int>(before->size()), was.tree, generation};
    const SmtResult reused = Solve(points, &previous, nullptr);
    ASSERT_EQ(reused.status, SmtStatus::kSolved);
    EXPECT_NEAR(reused.tree.length, fresh.tree.length, 1e-12);
    EXPECT_TRUE(reused.tree.optimal);
  }
}

}  // namespace
