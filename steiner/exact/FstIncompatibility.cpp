#include "steiner/exact/FstIncompatibility.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "steiner/exact/ConnectionBound.h"

namespace {

// Edges shorter than this share of the extent have too uncertain a direction to be tested (a
// full tree that degenerates at a terminal has one).
constexpr double kShortEdge = 1e-5;
// The cosine of an angle must pass -1/2 by this much to count as less than 120 degrees: about a
// millionth of a radian, far above what the Steiner points' rounding turns an edge by.
constexpr double kAngleMargin = 1e-6;
// And the two edges must be that much longer than the Steiner tree of the terminal and their
// points as far out as the shorter one reaches, as a share of the spanning tree's length. A union
// is only known to be as short as the optimum within the generation's ties (two lengths within a
// millionth of a millionth are one); a sharp angle saves about the square of its deficit, so a
// cosine margin alone would list pairs of unions within those ties.
constexpr double kPlainSaving = 1e-9;
// The work and the list are bounded, as any subset of the pairs is as valid: on a ladder every
// full tree spans much of it and nearly all boxes overlap. Counted in pairs of edges tested, so
// the pairs found do not depend on the machine.
constexpr std::size_t kMostTests = 50'000'000;
constexpr std::size_t kMostPairs = 1'000'000;
// A crossing must leave each edge's ends this far (as a share of the extent) on either side of
// the other's line, so that the crossing saves far more than the generation's ties.
constexpr double kCrossShare = 1e-6;

struct Segment {
  DPOINT a, b;
  int endA, endB;  // the terminal at each end, or -1 for a Steiner point
};

double Cross(DPOINT o, DPOINT p, DPOINT q) {
  return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
}

// Each end of either edge at least `away` from the other's line, on opposite sides.
bool Crosses(const Segment& s, const Segment& t, double away) {
  const double o1 = Cross(s.a, s.b, t.a), o2 = Cross(s.a, s.b, t.b);
  const double o3 = Cross(t.a, t.b, s.a), o4 = Cross(t.a, t.b, s.b);
  const double ms = away * std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
  const double mt = away * std::hypot(t.b.x - t.a.x, t.b.y - t.a.y);
  return ((o1 > ms && o2 < -ms) || (o1 < -ms && o2 > ms)) &&
         ((o3 > mt && o4 < -mt) || (o3 < -mt && o4 > mt));
}

struct Box {
  double x0, y0, x1, y1;
};

}  // namespace

FstPairs IncompatibleFsts(const std::vector<DPOINT>& terminals,
                          const std::vector<FullSteinerTree>& fsts, double extent,
                          double spanning) {
  const int m = static_cast<int>(fsts.size());
  std::vector<std::vector<Segment>> segments(m);
  std::vector<Box> boxes(m);
  const double shortest = kShortEdge * extent;
  // The directions of each tree's long enough edges at each of its terminals.
  struct Arm {
    int fst;
    DPOINT direction;
    double length;
  };
  std::vector<std::vector<Arm>> arms(terminals.size());
  for (int f = 0; f < m; ++f) {
    const FullSteinerTree& fst = fsts[f];
    const int k = static_cast<int>(fst.terminals.size());
    auto at = [&](int node) {
      return node < k ? terminals[fst.terminals[node]] : fst.steinerPoints[node - k];
    };
    Box box{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (auto [u, v] : fst.edges) {
      const Segment s{at(u), at(v), u < k ? fst.terminals[u] : -1, v < k ? fst.terminals[v] : -1};
      segments[f].push_back(s);
      box = {std::min({box.x0, s.a.x, s.b.x}), std::min({box.y0, s.a.y, s.b.y}),
             std::max({box.x1, s.a.x, s.b.x}), std::max({box.y1, s.a.y, s.b.y})};
      const double length = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
      if (length < shortest) continue;
      const DPOINT d{(s.b.x - s.a.x) / length, (s.b.y - s.a.y) / length};
      if (s.endA >= 0) arms[s.endA].push_back({f, d, length});
      if (s.endB >= 0) arms[s.endB].push_back({f, {-d.x, -d.y}, length});
    }
    boxes[f] = box;
  }
  FstPairs pairs;
  std::size_t tests = 0;
  auto spent = [&] { return tests >= kMostTests || pairs.size() >= kMostPairs; };
  // Two or more shared terminals, or a sharp angle at one.
  for (int f = 0; f < m && !spent(); ++f) {
    std::vector<int> met;
    for (int t : fsts[f].terminals)
      for (const Arm& arm : arms[t])
        if (arm.fst > f) met.push_back(arm.fst);
    std::sort(met.begin(), met.end());
    met.erase(std::unique(met.begin(), met.end()), met.end());
    for (int g : met) {
      if (spent()) break;
      std::size_t i = 0, j = 0, shared = 0;
      const std::vector<int>& a = fsts[f].terminals;
      const std::vector<int>& b = fsts[g].terminals;
      while (i < a.size() && j < b.size())
        if (a[i] < b[j])
          ++i;
        else if (b[j] < a[i])
          ++j;
        else
          ++shared, ++i, ++j;
      if (shared >= 2) pairs.push_back({f, g});
      tests += a.size() + b.size();
    }
  }
  const double plain = kPlainSaving * spanning;
  for (std::size_t t = 0; t < arms.size(); ++t) {
    const std::vector<Arm>& at = arms[t];
    const DPOINT o = terminals[t];
    for (std::size_t i = 0; i < at.size() && !spent(); ++i)
      for (std::size_t j = i + 1; j < at.size(); ++j) {
        ++tests;
        if (at[i].fst == at[j].fst) continue;
        const double cosine =
            at[i].direction.x * at[j].direction.x + at[i].direction.y * at[j].direction.y;
        if (!(cosine > -0.5 + kAngleMargin)) continue;
        const double l = std::min(at[i].length, at[j].length);
        const DPOINT u{o.x + l * at[i].direction.x, o.y + l * at[i].direction.y};
        const DPOINT v{o.x + l * at[j].direction.x, o.y + l * at[j].direction.y};
        if (2.0 * l - SteinerLength3(o, u, v) > plain)
          pairs.push_back({std::min(at[i].fst, at[j].fst), std::max(at[i].fst, at[j].fst)});
      }
  }
  // Crossing edges, between trees whose boxes overlap: a sweep over the boxes' left sides.
  std::vector<int> order(m);
  for (int f = 0; f < m; ++f) order[f] = f;
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return boxes[a].x0 < boxes[b].x0 || (boxes[a].x0 == boxes[b].x0 && a < b);
  });
  const double away = kCrossShare * extent;
  for (std::size_t i = 0; i < order.size() && !spent(); ++i) {
    const int f = order[i];
    for (std::size_t j = i + 1; j < order.size() && boxes[order[j]].x0 <= boxes[f].x1 && !spent();
         ++j) {
      const int g = order[j];
      if (boxes[g].y0 > boxes[f].y1 || boxes[g].y1 < boxes[f].y0) continue;
      const bool crossing =
          std::any_of(segments[f].begin(), segments[f].end(), [&](const Segment& s) {
            return std::any_of(segments[g].begin(), segments[g].end(),
                               [&](const Segment& t) { return Crosses(s, t, away); });
          });
      tests += segments[f].size() * segments[g].size();
      if (crossing) pairs.push_back({std::min(f, g), std::max(f, g)});
    }
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}
