#include "steiner/exact/SteinerExact.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

#include "geometry/Locations.h"
#include "steiner/exact/ConcatenationParts.h"
#include "steiner/exact/FstIncompatibility.h"
#include "steiner/exact/FstStart.h"
#include "steiner/exact/PreviousSolve.h"
#include "steiner/exact/SteinerFst.h"
#include "steiner/fst/FstNetwork.h"

namespace {

using Clock = std::chrono::steady_clock;

// Chung and Graham: no Steiner tree is shorter than 0.824 times the spanning tree.
constexpr double kSteinerRatioBound = 0.824;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double Length(const std::vector<FullSteinerTree>& fsts, const std::vector<int>& chosen) {
  double length = 0.0;
  for (int f : chosen) length += fsts[f].length;
  return length;
}

// A Steiner point this close to a terminal, as a share of the set's extent, is that terminal
// (a full tree that degenerates there, its point placed off it by rounding): far below what any
// tree could gain from it, and far above what rounding in the set's own frame can misplace.
constexpr double kOnTerminalShare = 1e-10;

// The tree over the document's points from the chosen full trees over the distinct points,
// which lie relative to `origin`: the length is summed there, the Steiner points move back.
void Assemble(const std::vector<FPOINT>& points, DPOINT origin, double extent,
              const std::vector<int>& firstCopy, const std::vector<int>& terminalOf,
              const std::vector<FullSteinerTree>& fsts, const std::vector<char>& chosen,
              OptimalSteinerTree& tree) {
  const int n = static_cast<int>(points.size());
  for (std::size_t f = 0; f < fsts.size(); ++f) {
    if (!chosen[f]) continue;
    const FullSteinerTree& fst = fsts[f];
    const int k = static_cast<int>(fst.terminals.size());
    const int base = n + static_cast<int>(tree.steinerPoints.size());
    tree.steinerPoints.insert(tree.steinerPoints.end(), fst.steinerPoints.begin(),
                              fst.steinerPoints.end());
    auto global = [&](int node) {
      return node < k ? firstCopy[fst.terminals[node]] : base + node - k;
    };
    for (auto [a, b] : fst.edges) tree.edges.push_back({global(a), global(b)});
  }
  for (int i = 0; i < n; ++i)
    if (firstCopy[terminalOf[i]] != i) tree.edges.push_back({firstCopy[terminalOf[i]], i});
  std::vector<DPOINT> terminals(n);
  for (int i = 0; i < n; ++i) terminals[i] = {points[i].x - origin.x, points[i].y - origin.y};
  auto terminal = [&](int a) { return terminals[a]; };
  MergeSteinerPointsOnTerminals(terminals, kOnTerminalShare * extent, tree);
  tree.length = 0.0;
  for (auto [a, b] : tree.edges) {
    const DPOINT p = a < n ? terminal(a) : tree.steinerPoints[a - n];
    const DPOINT q = b < n ? terminal(b) : tree.steinerPoints[b - n];
    tree.length += std::hypot(p.x - q.x, p.y - q.y);
  }
  for (DPOINT& p : tree.steinerPoints) p = {p.x + origin.x, p.y + origin.y};
}

SmtResult Solve(const std::vector<FPOINT>& points, const SmtOptions& options) {
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline =
      options.seconds > 0.0 ? start + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(options.seconds))
                            : Clock::time_point::max();
  SmtResult result;
  OptimalSteinerTree& tree = result.tree;
  const int n = static_cast<int>(points.size());
  // Coincident points are one terminal: the first copy stands for them all. The distinct
  // points lie relative to the lowest one, so the search sees the same numbers wherever the
  // field lies and every tolerance of the generation and the search is measured against the
  // set's extent, not its distance from the origin.
  const CRelativeLocations loc = RelativeLocations(points.data(), n);
  const DPOINT origin = loc.origin;
  const std::vector<int>& terminalOf = loc.ofPoint;
  const std::vector<int>& firstCopy = loc.firstPoint;
  const std::vector<DPOINT>& distinct = loc.position;
  double extent = 0.0;
  for (const DPOINT& p : distinct) extent = std::max({extent, std::abs(p.x), std::abs(p.y)});
  // The FST network, near the optimum and quick: the search's first solution, and the tree kept
  // when the limit stops a search whose best is longer.
  SteinerTree network;
  FstControl control;
  control.cancel = options.cancel;
  const bool haveNetwork =
      n >= 3 && BuildFstNetwork(points.data(), n, network, {}, control) == EFstStatus::kDone;
  FstLimits limits;
  limits.deadline = deadline;
  limits.cancel = options.cancel;
  if (options.progress) limits.kept = &options.progress->fsts;
  limits.threads = options.threads;
  limits.maxBytes = options.generationBytes;
  if (options.previous) limits.previous = options.previous->generation.get();
  limits.remember = options.remember;
  limits.reuseFrom = options.reuseFrom;
  FstSet set = GenerateFsts(distinct, limits);
  result.fstSeconds = Seconds(start);
  result.mstLength = set.mstLength;
  result.steps = set.equilateralPoints;
  result.stepsTakenOver = set.takenOver;
  if (set.status == FstStatus::kCancelled) {
    result.status = SmtStatus::kCancelled;
    return result;
  }
  // The size limit stops the search as the clock does.
  tree.sizeLimit = set.status == FstStatus::kSizeLimit;
  const bool generationStopped = set.status == FstStatus::kStopped || tree.sizeLimit;
  const int d = static_cast<int>(distinct.size());
  std::vector<char> chosen(set.fsts.size(), 0);
  tree.fsts = static_cast<int>(set.fsts.size());
  double lowerBound = 0.0;
  const bool spanningOnly = d <= 2 || static_cast<int>(set.fsts.size()) == d - 1;
  if (generationStopped || spanningOnly) {
    // Without full trees of three or more the spanning tree is the answer; a stopped generation
    // leaves the spanning tree (complete before any full tree) and the Steiner ratio's bound.
    for (int j = 0; j < d - 1 && j < static_cast<int>(set.fsts.size()); ++j) chosen[j] = 1;
    result.stopped = generationStopped;
    lowerBound = result.stopped ? kSteinerRatioBound * set.mstLength : set.mstLength;
  } else {
    const Clock::time_point concatStart = Clock::now();
    std::vector<int> first(d - 1);
    for (int j = 0; j < d - 1; ++j) first[j] = j;
    if (haveNetwork) {
      std::vector<int> fromNetwork = StartFromTree(network, terminalOf, d, set.fsts);
      if (Length(set.fsts, fromNetwork) < Length(set.fsts, first)) first = std::move(fromNetwork);
    }
    if (options.previous) {
      std::vector<int> fromPrevious = StartFromPrevious(*options.previous, terminalOf, d, set.fsts);
      if (!fromPrevious.empty() && Length(set.fsts, fromPrevious) < Length(set.fsts, first))
        first = std::move(fromPrevious);
    }
    // Pairs of full trees no optimum holds together, for rows the search adds where violated.
    const FstPairs incompatible = IncompatibleFsts(distinct, set.fsts, extent, set.mstLength);
    if (!ConcatenateParts(d, set.fsts, first, options, deadline, chosen, lowerBound, result,
                          incompatible)) {
      result.status = SmtStatus::kSolverFailed;
      return result;
    }
    result.concatSeconds = Seconds(concatStart);
  }
  Assemble(points, origin, extent, firstCopy, terminalOf, set.fsts, chosen, tree);
  // A stopped search keeps the FST network when it is shorter. So does a proven one, where the
  // two can only differ by the rounding of their sums (the same tree, its edges added in
  // another order): the optimum is then never reported longer than the FST network.
  if (haveNetwork && network.length < tree.length) {
    tree.steinerPoints = std::move(network.steinerPoints);
    tree.edges = std::move(network.edges);
    tree.length = network.length;
  }
  tree.optimal = !result.stopped;
  // A stop before the first relaxation still leaves the Steiner ratio's bound.
  if (result.stopped) lowerBound = std::max(lowerBound, kSteinerRatioBound * set.mstLength);
  tree.lowerBound = tree.optimal ? tree.length : std::min(lowerBound, tree.length);
  tree.timeMs = static_cast<std::uint32_t>(std::min(Seconds(start) * 1000.0, 4e9));
  return result;
}

}  // namespace

void MergeSteinerPointsOnTerminals(const std::vector<DPOINT>& terminals, double tolerance,
                                   SteinerTree& tree) {
  const int n = static_cast<int>(terminals.size());
  const int s = static_cast<int>(tree.steinerPoints.size());
  std::vector<int> into(n + s);
  std::iota(into.begin(), into.end(), 0);
  std::vector<std::vector<int>> neighbours(n + s);
  for (auto [a, b] : tree.edges) {
    neighbours[a].push_back(b);
    neighbours[b].push_back(a);
  }
  // A point merged into a terminal can bring that terminal next to another Steiner point on it.
  for (bool merged = true; merged;) {
    merged = false;
    for (int v = n; v < n + s; ++v) {
      if (into[v] != v) continue;
      const DPOINT p = tree.steinerPoints[v - n];
      for (int w : neighbours[v]) {
        const int t = into[w];
        if (t >= n) continue;
        const DPOINT q = terminals[t];
        if (std::hypot(p.x - q.x, p.y - q.y) > tolerance) continue;
        into[v] = t;
        merged = true;
        break;
      }
    }
  }
  std::vector<int> renumbered(n + s);
  std::iota(renumbered.begin(), renumbered.begin() + n, 0);
  std::vector<DPOINT> kept;
  for (int v = n; v < n + s; ++v) {
    if (into[v] != v) continue;
    renumbered[v] = n + static_cast<int>(kept.size());
    kept.push_back(tree.steinerPoints[v - n]);
  }
  std::vector<std::pair<int, int>> edges;
  for (auto [a, b] : tree.edges) {
    const int ra = renumbered[into[a]], rb = renumbered[into[b]];
    if (ra != rb) edges.push_back({ra, rb});
  }
  tree.steinerPoints = std::move(kept);
  tree.edges = std::move(edges);
}

SmtResult SolveSteinerMinimalTree(const std::vector<FPOINT>& points, const SmtOptions& options) {
  SmtResult result;
  if (points.size() > static_cast<std::size_t>(kMaxNodes)) {
    result.status = SmtStatus::kTooManyPoints;
    return result;
  }
  try {
    return Solve(points, options);
  } catch (const std::bad_alloc&) {
    result.status = SmtStatus::kOutOfMemory;
    return result;
  }
}
