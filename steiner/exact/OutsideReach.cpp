#include "steiner/exact/OutsideReach.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "geometry/SteinerGeometry.h"
#include "spanning/DisjointSets.h"

namespace {

// Room for rounding in the comparisons, far wider than it.
constexpr double kMargin = 1e-9;

// The most edges between a step's Steiner point and its nearest outside leaf, with `outside`
// terminals outside the step.
double Hops(int outside) {
  return 1.0 + std::floor(std::log2(static_cast<double>(outside)));
}

// A level's groups must lie this many times their largest edge, times the hops, apart: then its
// searches look at a small neighbourhood of the step and a step spanning its groups is rare
// enough for its tests to cost little.
constexpr double kGapFactor = 4.0;

// Groups are told apart in a 64-bit mask.
constexpr int kMostGroups = 64;

double BoxDistance(DPOINT p, DPOINT low, DPOINT high) {
  const double dx = std::max({low.x - p.x, 0.0, p.x - high.x});
  const double dy = std::max({low.y - p.y, 0.0, p.y - high.y});
  return std::hypot(dx, dy);
}

}  // namespace

OutsideReach::OutsideReach(const std::vector<DPOINT>& points, const BottleneckDistance& bottleneck)
    : pts_(points), bsd_(bottleneck) {
  const int n = static_cast<int>(points.size());
  const std::vector<std::pair<int, int>>& edges = bottleneck.MstEdges();
  if (n < 4 || static_cast<int>(edges.size()) != n - 1) return;
  std::vector<double> length(edges.size());
  for (std::size_t e = 0; e < edges.size(); ++e)
    length[e] = steiner_geometry::Distance(points[edges[e].first], points[edges[e].second]);
  std::vector<int> order(edges.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return length[a] > length[b] || (length[a] == length[b] && a < b);
  });
  const double hops = Hops(n - 1);
  for (int groups = 2; groups <= std::min(kMostGroups, n - 1); ++groups) {
    const double within = length[order[groups - 1]], apart = length[order[groups - 2]];
    if (!(kGapFactor * hops * within <= apart)) continue;
    Level level;
    level.groups = groups;
    level.within = within;
    CDisjointSets sets(n);
    for (std::size_t e = groups - 1; e < order.size(); ++e)
      sets.Join(edges[order[e]].first, edges[order[e]].second);
    std::vector<int> groupOfRoot(n, -1);
    level.groupOf.resize(n);
    for (int t = 0; t < n; ++t) {
      int& g = groupOfRoot[sets.Find(t)];
      if (g < 0) {
        g = static_cast<int>(level.firstOf.size());
        level.firstOf.push_back(t);
        level.low.push_back(points[t]);
        level.high.push_back(points[t]);
      }
      level.groupOf[t] = g;
      level.low[g] = {std::min(level.low[g].x, points[t].x), std::min(level.low[g].y, points[t].y)};
      level.high[g] = {std::max(level.high[g].x, points[t].x),
                       std::max(level.high[g].y, points[t].y)};
    }
    levels_.push_back(std::move(level));
  }
  // The finest level first: its groups are the tightest.
  std::reverse(levels_.begin(), levels_.end());
}

std::vector<std::vector<int>> OutsideReach::Groups() const {
  if (levels_.empty()) return {};
  const Level& finest = levels_.front();
  std::vector<std::vector<int>> groups(finest.groups);
  for (std::size_t t = 0; t < finest.groupOf.size(); ++t)
    groups[finest.groupOf[t]].push_back(static_cast<int>(t));
  return groups;
}

double OutsideReach::LeastBottleneck(std::span<const int> set, int y) const {
  double least = std::numeric_limits<double>::infinity();
  for (int x : set) least = std::min(least, bsd_(x, y));
  return least;
}

bool OutsideReach::MayHold(std::span<const int> set, DPOINT middle, double reach,
                           const TerminalGrid& terminals) const {
  const int outside = static_cast<int>(pts_.size()) - static_cast<int>(set.size());
  if (outside <= 0) return false;  // a step over every terminal hangs from nothing
  const double hops = Hops(outside);
  for (const Level& level : levels_)
    if (!LevelMayHold(level, set, middle, reach, hops, terminals)) return false;
  return true;
}

bool OutsideReach::RootMayBeNear(std::span<const int> set, DPOINT middle, double spread,
                                 double reach) const {
  if (set.size() >= pts_.size()) return false;  // as MayHold
  const double outside = static_cast<double>(pts_.size() - set.size());
  // A disc centred at p within `spread` of the middle lies at least the middle's box distance
  // less `spread` from a box, and |p.x| + |p.y| exceeds the middle's by at most sqrt(2) spread:
  // below, `most` bounds the root test's right-hand side for every such disc and `least` its
  // left-hand side, each up to rounding far below the margin between them.
  const double scale = std::abs(middle.x) + std::abs(middle.y) + 1.5 * spread + reach;
  for (const Level& level : levels_) {
    std::uint64_t touched = 0;
    for (int x : set) touched |= std::uint64_t{1} << level.groupOf[x];
    bool root = false;
    for (int g = 0; g < level.groups && !root; ++g) {
      if (level.firstOf[g] >= set.front()) continue;
      const double beta = touched >> g & 1
                              ? level.within
                              : std::max(level.within, LeastBottleneck(set, level.firstOf[g]));
      const double box = BoxDistance(middle, level.low[g], level.high[g]);
      const double most = outside * beta * (1.0 + kMargin) + kMargin * scale;
      const double least = box - spread - reach;
      root = !(least > most + kMargin * (box + spread + reach + most));
    }
    if (!root) return false;
  }
  return true;
}

bool OutsideReach::LevelMayHold(const Level& level, std::span<const int> set, DPOINT middle,
                                double reach, double hops, const TerminalGrid& terminals) const {
  std::uint64_t touched = 0;
  for (int x : set) touched |= std::uint64_t{1} << level.groupOf[x];
  const double scale = std::abs(middle.x) + std::abs(middle.y) + reach;
  auto near = [&](double distance, double beta, double edges) {
    return distance - reach <= edges * beta * (1.0 + kMargin) + kMargin * scale;
  };
  // Beta of the terminals of a group the set does not touch: at most the larger of the group's
  // largest edge and beta of one of its terminals.
  std::uint64_t known = 0;
  double beta[kMostGroups];
  auto groupBeta = [&](int g) {
    if (touched >> g & 1) return level.within;
    if (!(known >> g & 1)) {
      beta[g] = std::max(level.within, LeastBottleneck(set, level.firstOf[g]));
      known |= std::uint64_t{1} << g;
    }
    return beta[g];
  };
  // The root, below every terminal of the set, is a leaf at most `outside` edges away.
  const double outside = static_cast<double>(pts_.size() - set.size());
  bool root = false;
  for (int g = 0; g < level.groups && !root; ++g)
    root = level.firstOf[g] < set.front() &&
           near(BoxDistance(middle, level.low[g], level.high[g]), groupBeta(g), outside);
  if (!root) return false;
  // Some leaf is at most `hops` edges away.
  for (int g = 0; g < level.groups; ++g)
    if (!(touched >> g & 1) &&
        near(BoxDistance(middle, level.low[g], level.high[g]), groupBeta(g), hops))
      return true;
  const double radius = hops * level.within * (1.0 + kMargin) + kMargin * scale + reach;
  // A terminal whose squared distance exceeds this is farther than `radius` by far more than
  // the rounding of either, so the first test below fails for it; the square settles most of a
  // group read by a wide search without a square root. Not where the square would lose bits
  // below the normal range.
  const double beyond2 = radius * radius * (1.0 + 1e-6);
  const bool squares = beyond2 >= std::numeric_limits<double>::min();
  return terminals.Any(middle, radius, [&](int y) {
    const double dx = pts_[y].x - middle.x, dy = pts_[y].y - middle.y;
    if (squares && dx * dx + dy * dy > beyond2) return false;
    if (!(touched >> level.groupOf[y] & 1)) return false;
    if (std::binary_search(set.begin(), set.end(), y)) return false;
    const double distance = steiner_geometry::Distance(middle, pts_[y]);
    if (!near(distance, level.within, hops)) return false;
    // near() grows with beta (every step of it rounds monotonically), so it holds for the least
    // bottleneck distance from y to the set exactly when it holds for each: the first terminal
    // of the set that fails settles it.
    for (int x : set)
      if (!near(distance, bsd_(x, y), hops)) return false;
    return true;
  });
}
