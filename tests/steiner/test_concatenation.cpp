#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "steiner/exact/Concatenation.h"
#include "steiner/exact/ConcatenationParts.h"
#include "steiner/exact/ConnectionBound.h"
#include "steiner/exact/SteinerFst.h"
#include "tests/support/Draws.h"
#include "tests/support/FstOptimum.h"

namespace {

using Clock = std::chrono::steady_clock;

// Full trees over a jittered square grid of side x side terminals, numbered from `first`: the
// edges between neighbours and the three-terminal trees of each half cell. The horizontal edges
// and those down the first column, a spanning tree, go to `spanning`, the others to `others`.
void AddGrid(int side, int first, std::uint32_t seed, std::vector<FullSteinerTree>& spanning,
             std::vector<FullSteinerTree>& others) {
  CDraws draws(seed);
  std::vector<DPOINT> at(side * side);
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j)
      at[i * side + j] = {i + 0.4 * draws.Unit(), j + 0.4 * draws.Unit()};
  auto add = [&](std::vector<int> terminals, std::vector<FullSteinerTree>& to) {
    FullSteinerTree fst;
    const DPOINT a = at[terminals[0]], b = at[terminals[1]];
    fst.length = terminals.size() == 2 ? std::hypot(a.x - b.x, a.y - b.y)
                                       : SteinerLength3(a, b, at[terminals[2]]);
    for (int& t : terminals) t += first;
    std::sort(terminals.begin(), terminals.end());
    fst.terminals = std::move(terminals);
    to.push_back(std::move(fst));
  };
  auto id = [side](int i, int j) { return i * side + j; };
  for (int i = 0; i < side; ++i)
    for (int j = 0; j + 1 < side; ++j) add({id(i, j), id(i, j + 1)}, spanning);
  for (int i = 0; i + 1 < side; ++i) add({id(i, 0), id(i + 1, 0)}, spanning);
  for (int i = 0; i + 1 < side; ++i)
    for (int j = 1; j < side; ++j) add({id(i, j), id(i + 1, j)}, others);
  for (int i = 0; i + 1 < side; ++i)
    for (int j = 0; j + 1 < side; ++j) {
      add({id(i, j), id(i + 1, j), id(i, j + 1)}, others);
      add({id(i + 1, j + 1), id(i + 1, j), id(i, j + 1)}, others);
      add({id(i, j), id(i + 1, j + 1)}, others);
    }
}

// `grids` grids in a row, each joined to the next by one edge, so each is a part of its own. The
// spanning tree (the first terminals - 1 trees) is the first solution.
struct GridsProblem {
  int terminals = 0;
  std::vector<FullSteinerTree> fsts;
  std::vector<int> start;
};

GridsProblem Grids(int grids, int side) {
  GridsProblem problem;
  std::vector<FullSteinerTree> others;
  for (int g = 0; g < grids; ++g) {
    AddGrid(side, g * side * side, 40u + static_cast<std::uint32_t>(g), problem.fsts, others);
    if (g > 0) problem.fsts.push_back({{g * side * side - 1, g * side * side}, {}, {}, 1.0});
  }
  problem.terminals = grids * side * side;
  for (int f = 0; f < problem.terminals - 1; ++f) problem.start.push_back(f);
  for (FullSteinerTree& fst : others) problem.fsts.push_back(std::move(fst));
  return problem;
}

// A cancel or the clock that comes while each part's first relaxation is being solved (it takes
// seconds on these grids) ends the solve at once, on one thread and on several: the first
// solution stands, with a bound from no unfinished relaxation. The library's state on the thread
// is whole again afterwards.
TEST(Concatenation, StopInsideTheFirstRelaxation) {
  const GridsProblem problem = Grids(3, 80);
  double startLength = 0.0;
  for (int f : problem.start) startLength += problem.fsts[f].length;
  for (bool byClock : {false, true})
    for (int threads : {1, 3}) {
      SCOPED_TRACE(std::string(byClock ? "clock, " : "cancel, ") + std::to_string(threads) +
                   " threads");
      std::atomic<bool> cancel{false};
      SmtOptions options;
      options.threads = threads;
      options.cancel = &cancel;
      const Clock::time_point stopAt = Clock::now() + std::chrono::milliseconds(300);
      std::jthread canceller;
      if (!byClock)
        canceller = std::jthread([&] {
          std::this_thread::sleep_until(stopAt);
          cancel.store(true);
        });
      std::vector<char> chosen(problem.fsts.size(), 0);
      double lowerBound = 0.0;
      SmtResult result;
      ASSERT_TRUE(ConcatenateParts(problem.terminals, problem.fsts, problem.start, options,
                                   byClock ? stopAt : Clock::time_point::max(), chosen, lowerBound,
                                   result));
      const double late = std::chrono::duration<double>(Clock::now() - stopAt).count();
      EXPECT_TRUE(result.stopped);
      EXPECT_EQ(result.parts, 5);
      // No relaxation was completed after a cancel: it was seen inside the first.
      if (!byClock) {
        EXPECT_EQ(result.rounds, 0);
      }
      EXPECT_LT(late, 2.0);  // generous: the first relaxations alone take seconds
      std::vector<char> first(problem.fsts.size(), 0);
      for (int f : problem.start) first[f] = 1;
      EXPECT_EQ(chosen, first);
      EXPECT_GT(lowerBound, 0.0);
      EXPECT_LE(lowerBound, startLength);
    }
  // A small problem solves to its optimum on this thread after the stops.
  const GridsProblem small = Grids(1, 4);
  ConcatenationOutcome out;
  ASSERT_TRUE(
      Concatenate(small.terminals, small.fsts, small.start, {}, Clock::time_point::max(), {}, out));
  EXPECT_FALSE(out.stopped);
  double length = 0.0;
  for (std::size_t f = 0; f < small.fsts.size(); ++f)
    if (out.chosen[f]) length += small.fsts[f].length;
  EXPECT_NEAR(out.lowerBound, length, 1e-9 * length);
}

double LengthOf(const std::vector<FullSteinerTree>& fsts, const std::vector<char>& chosen) {
  double length = 0.0;
  for (std::size_t f = 0; f < fsts.size(); ++f)
    if (chosen[f]) length += fsts[f].length;
  return length;
}

// A stop at any report of the search, whether the library is left at its next callback or at
// its next line of output, keeps a solution no shorter than the optimum and a bound no longer,
// also when the first solution is the optimum already and the search finds no better.
TEST(Concatenation, StopAnywhereInTheSearchKeepsAValidBound) {
  // A lattice, whose many full trees of equal length keep the search branching.
  std::vector<DPOINT> points;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      if ((i * 6 + j) % 7 != 3) points.push_back({static_cast<double>(i), static_cast<double>(j)});
  GridsProblem problem;
  problem.terminals = static_cast<int>(points.size());
  problem.fsts = GenerateFsts(points, {}).fsts;
  for (int f = 0; f < problem.terminals - 1; ++f) problem.start.push_back(f);
  ConcatenationOutcome full;
  ASSERT_TRUE(Concatenate(problem.terminals, problem.fsts, problem.start, {},
                          Clock::time_point::max(), {}, full));
  ASSERT_FALSE(full.stopped);
  const double optimum = LengthOf(problem.fsts, full.chosen);
  std::vector<int> optimal;
  for (std::size_t f = 0; f < full.chosen.size(); ++f)
    if (full.chosen[f]) optimal.push_back(static_cast<int>(f));
  int stopsInside = 0;
  for (bool fromOptimum : {false, true})
    for (int stopAt = 1; stopAt <= 60; ++stopAt) {
      SCOPED_TRACE(std::string(fromOptimum ? "from the optimum" : "from the spanning tree") +
                   ", stop at report " + std::to_string(stopAt));
      std::atomic<bool> cancel{false};
      SmtOptions options;
      options.cancel = &cancel;
      int reports = 0;
      const ConcatenationProgress stopper = [&](double, double, int nodes) {
        if (nodes > 0 && ++reports == stopAt) cancel.store(true);
      };
      ConcatenationOutcome out;
      ASSERT_TRUE(Concatenate(problem.terminals, problem.fsts,
                              fromOptimum ? optimal : problem.start, options,
                              Clock::time_point::max(), stopper, out));
      if (!out.stopped) break;
      ++stopsInside;
      EXPECT_GE(LengthOf(problem.fsts, out.chosen), optimum * (1.0 - 1e-12));
      EXPECT_LE(out.lowerBound, optimum * (1.0 + 1e-12));
    }
  EXPECT_GT(stopsInside, 0);
}

// A 4 x 13 lattice less three points, where the library's own rounding of a relaxation once
// found a set of trees with a cycle (and so with two parts) shorter than every tree: the
// search's solution is a tree over all the terminals.
TEST(Concatenation, SolutionIsATreeOnALattice) {
  std::vector<DPOINT> points;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 13; ++j)
      if (!(i == 1 && (j == 4 || j == 11)) && !(i == 2 && j == 1))
        points.push_back({static_cast<double>(i), static_cast<double>(j)});
  const int n = static_cast<int>(points.size());
  // The full trees of a generation without the joins to known trees, which met it.
  FstLimits limits;
  limits.knownTreeJoin = false;
  const FstSet set = GenerateFsts(points, limits);
  ASSERT_EQ(set.status, FstStatus::kComplete);
  std::vector<int> start(n - 1);
  for (int j = 0; j < n - 1; ++j) start[j] = j;
  std::vector<char> chosen(set.fsts.size(), 0);
  double lowerBound = 0.0;
  SmtResult result;
  ASSERT_TRUE(ConcatenateParts(n, set.fsts, start, {}, Clock::time_point::max(), chosen, lowerBound,
                               result));
  EXPECT_FALSE(result.stopped);
  std::vector<int> root(n);
  for (int t = 0; t < n; ++t) root[t] = t;
  auto find = [&](int t) {
    while (root[t] != t) t = root[t] = root[root[t]];
    return t;
  };
  int joins = 0;
  for (std::size_t f = 0; f < set.fsts.size(); ++f) {
    if (!chosen[f]) continue;
    const std::vector<int>& terminals = set.fsts[f].terminals;
    for (std::size_t i = 1; i < terminals.size(); ++i) {
      const int a = find(terminals[0]), b = find(terminals[i]);
      EXPECT_NE(a, b) << "a cycle through full tree " << f;
      root[a] = b;
      ++joins;
    }
  }
  EXPECT_EQ(joins, n - 1);
  const double length = LengthOf(set.fsts, chosen);
  EXPECT_NEAR(lowerBound, length, 1e-9 * length);
}

// A ladder of 37 points turned by 30 degrees, far off the origin, whose rungs tie to within
// rounding. The search over every full tree must find the union it finds over a subset of them
// (the generation with the joins to known trees keeps fewer). At the simplex's own tolerance on
// the reduced costs the root took a basis as optimal with a union shorter by 2e-10 left, and the
// fixing by reduced costs then fixed a tree of that union at 0.
TEST(Concatenation, SearchOverMoreTreesIsNoLonger) {
  const std::vector<FPOINT> ladder = {
      {4096.000000f, 4096.000000f}, {4095.500000f, 4096.866211f}, {4095.134033f, 4095.500000f},
      {4094.634033f, 4096.366211f}, {4094.268066f, 4095.000000f}, {4093.768066f, 4095.865967f},
      {4093.401855f, 4094.500000f}, {4092.901855f, 4095.365967f}, {4092.535889f, 4094.000000f},
      {4092.035889f, 4094.865967f}, {4091.669922f, 4093.500000f}, {4090.803955f, 4093.000000f},
      {4089.071777f, 4092.000000f}, {4088.571777f, 4092.865967f}, {4087.339844f, 4091.000000f},
      {4086.839844f, 4091.865967f}, {4086.473633f, 4090.500000f}, {4085.973633f, 4091.365967f},
      {4085.607666f, 4090.000000f}, {4085.107666f, 4090.865967f}, {4084.741699f, 4089.500000f},
      {4084.241699f, 4090.365967f}, {4083.009521f, 4088.500000f}, {4082.509521f, 4089.365967f},
      {4082.143555f, 4088.000000f}, {4081.643555f, 4088.865967f}, {4080.411621f, 4087.000000f},
      {4079.911621f, 4087.865967f}, {4079.545410f, 4086.500000f}, {4079.045410f, 4087.365967f},
      {4077.813477f, 4085.500000f}, {4077.313477f, 4086.365967f}, {4076.947510f, 4085.000000f},
      {4076.447510f, 4085.865967f}, {4076.081299f, 4084.500000f}, {4075.581299f, 4085.365967f},
      {4075.215332f, 4084.000000f}};
  std::vector<DPOINT> points;
  for (FPOINT p : ladder) points.push_back({p.x, p.y});
  std::sort(points.begin(), points.end(),
            [](DPOINT a, DPOINT b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  FstLimits all;
  all.outsideReach = all.knownTreeJoin = all.hullClip = all.hullFaces = false;
  FstLimits fewer = all;
  fewer.knownTreeJoin = true;
  const FstSet more = GenerateFsts(points, all), less = GenerateFsts(points, fewer);
  ASSERT_EQ(more.status, FstStatus::kComplete);
  ASSERT_EQ(less.status, FstStatus::kComplete);
  const double over = ShortestUnion(points, less);
  EXPECT_LE(ShortestUnion(points, more), over * (1.0 + 1e-12));
}

}  // namespace
