#include "steiner/exact/ConnectionBound.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/SteinerGeometry.h"

using steiner_geometry::Distance;
using steiner_geometry::SquaredDistance;

double SteinerLength3(DPOINT a, DPOINT b, DPOINT c) {
  const double ab = SquaredDistance(a, b), bc = SquaredDistance(b, c), ca = SquaredDistance(c, a);
  const double lab = std::sqrt(ab), lbc = std::sqrt(bc), lca = std::sqrt(ca);
  // A corner of 120 degrees or more: the two sides that meet there.
  if (ab + ca - bc <= -lab * lca) return lab + lca;
  if (ab + bc - ca <= -lab * lbc) return lab + lbc;
  if (bc + ca - ab <= -lbc * lca) return lbc + lca;
  const double twiceArea = std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
  return std::sqrt(0.5 * (ab + bc + ca) + std::sqrt(3.0) * twiceArea);
}

double ConnectionBound::SteinerSavings() {
  const int k = static_cast<int>(set_.size());
  savings_.clear();
  // Edge i joins terminal i to from_[i]; two edges meet at a terminal b when one is b's own and
  // the other a child's, or both are children's. The pairs i < j in the order of a scan of all
  // pairs (the sort below is not stable, so the order of equal savings is kept so).
  childStart_.assign(k + 1, 0);
  for (int i = 0; i < k; ++i)
    if (from_[i] >= 0) ++childStart_[from_[i] + 1];
  for (int i = 0; i < k; ++i) childStart_[i + 1] += childStart_[i];
  children_.resize(k);
  fill_.assign(childStart_.begin(), childStart_.end() - 1);
  for (int i = 0; i < k; ++i)
    if (from_[i] >= 0) children_[fill_[from_[i]]++] = i;
  for (int i = 0; i < k; ++i) {
    const int up = from_[i];
    if (up < 0) continue;
    meetings_.clear();
    for (int m = childStart_[up]; m < childStart_[up + 1]; ++m)
      if (children_[m] > i) meetings_.push_back({children_[m], up, i, children_[m]});
    for (int m = childStart_[i]; m < childStart_[i + 1]; ++m)
      if (children_[m] > i) meetings_.push_back({children_[m], i, up, children_[m]});
    if (up > i && from_[up] >= 0) meetings_.push_back({up, up, i, from_[up]});
    std::sort(meetings_.begin(), meetings_.end(),
              [](const Meeting& x, const Meeting& y) { return x.j < y.j; });
    for (const Meeting& m : meetings_) {
      const double both = between_[static_cast<std::size_t>(i) * k + up] +
                          between_[static_cast<std::size_t>(m.j) * k + from_[m.j]];
      // A Steiner tree of three points is no shorter than any two of them are apart; where one
      // pair is farther apart than the two edges are long, by far more than the rounding of
      // either side, nothing is saved.
      const double widest = std::max({apart_[static_cast<std::size_t>(m.a) * k + m.corner],
                                      apart_[static_cast<std::size_t>(m.corner) * k + m.c],
                                      apart_[static_cast<std::size_t>(m.a) * k + m.c]});
      if (widest > both * both * (1.0 + 1e-6)) continue;
      const double gain = both - SteinerLength3(at_[m.a], at_[m.corner], at_[m.c]);
      if (gain > 0.0) savings_.push_back({gain, i, m.j});
    }
  }
  if (savings_.empty()) return 0.0;
  std::sort(savings_.begin(), savings_.end(),
            [](const Saving& x, const Saving& y) { return x.gain > y.gain; });
  laid_.assign(k, 0);
  double saved = 0.0;
  for (const Saving& s : savings_) {
    if (laid_[s.edge1] || laid_[s.edge2]) continue;
    laid_[s.edge1] = laid_[s.edge2] = 1;
    saved += s.gain;
  }
  return saved;
}

void ConnectionBound::Load(std::span<const int> set) {
  set_.assign(set.begin(), set.end());
  const std::size_t k = set.size();
  at_.resize(k);
  for (std::size_t i = 0; i < k; ++i) at_[i] = pts_[set[i]];
  between_.resize(k * k);
  apart_.resize(k * k);
  // Both are symmetric to the bit: a squared difference has no sign.
  bsd_.Among(set, places_, between_.data());
  for (std::size_t i = 0; i < k; ++i) {
    apart_[i * k + i] = 0.0;
    for (std::size_t j = i + 1; j < k; ++j)
      apart_[i * k + j] = apart_[j * k + i] = SquaredDistance(at_[i], at_[j]);
  }
  left_.resize(k);
  from_.resize(k);
}

double ConnectionBound::SpanningLength(const DPOINT* s, double reach) {
  const int k = static_cast<int>(set_.size());
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  for (int i = 0; i < k; ++i)
    left_[i] = {s ? Distance(*s, at_[i]) + reach : kInfinity, i, -1, -kInfinity};
  if (!s) left_[0].best = 0.0;
  // The next terminal: the least best, of equal ones the first in the set. (A NaN distance, which
  // finite points never give, makes the total NaN whatever the order.)
  auto before = [](const Left& x, const Left& y) {
    return x.best < y.best || (x.best == y.best && x.terminal < y.terminal);
  };
  int next = 0;
  for (int m = 1; m < k; ++m)
    if (before(left_[m], left_[next])) next = m;
  double total = 0.0;
  for (int count = k; count > 0;) {
    const Left v = left_[next];
    from_[v.terminal] = v.from;
    total += v.best;
    left_[next] = left_[--count];
    // Of equal bottleneck distances the shortest edge, which a Steiner tree can shorten.
    const double* row = &between_[static_cast<std::size_t>(v.terminal) * k];
    const double* apart = &apart_[static_cast<std::size_t>(v.terminal) * k];
    next = 0;
    for (int m = 0; m < count; ++m) {
      Left& t = left_[m];
      const double d = row[t.terminal];
      if (d < t.best || (d == t.best && apart[t.terminal] < t.apart))
        t.best = d, t.from = v.terminal, t.apart = apart[t.terminal];
      if (m > 0 && before(t, left_[next])) next = m;
    }
  }
  return total;
}
