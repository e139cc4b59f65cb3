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
  // the other a child's, or both are children's.
  for (int i = 0; i < k; ++i) {
    if (from_[i] < 0) continue;
    for (int j = i + 1; j < k; ++j) {
      if (from_[j] < 0) continue;
      int corner, a, c;
      if (from_[i] == from_[j])
        corner = from_[i], a = i, c = j;
      else if (from_[j] == i)
        corner = i, a = from_[i], c = j;
      else if (from_[i] == j)
        corner = j, a = i, c = from_[j];
      else
        continue;
      const double gain = between_[static_cast<std::size_t>(i) * k + from_[i]] +
                          between_[static_cast<std::size_t>(j) * k + from_[j]] -
                          SteinerLength3(pts_[set_[a]], pts_[set_[corner]], pts_[set_[c]]);
      if (gain > 0.0) savings_.push_back({gain, i, j});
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
  const int k = static_cast<int>(set.size());
  between_.resize(static_cast<std::size_t>(k) * k);
  apart_.resize(static_cast<std::size_t>(k) * k);
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) {
      between_[i * k + j] = bsd_(set[i], set[j]);
      apart_[i * k + j] = SquaredDistance(pts_[set[i]], pts_[set[j]]);
    }
  best_.resize(k);
  in_.resize(k);
  from_.resize(k);
}

double ConnectionBound::SpanningLength(const DPOINT* s, double reach) {
  const int k = static_cast<int>(set_.size());
  for (int i = 0; i < k; ++i) {
    best_[i] = s ? Distance(*s, pts_[set_[i]]) + reach : std::numeric_limits<double>::infinity();
    in_[i] = 0;
    from_[i] = -1;
  }
  if (!s) best_[0] = 0.0;
  double total = 0.0;
  for (int added = 0; added < k; ++added) {
    int v = -1;
    for (int i = 0; i < k; ++i)
      if (!in_[i] && (v < 0 || best_[i] < best_[v])) v = i;
    in_[v] = 1;
    total += best_[v];
    // Of equal bottleneck distances the shortest edge, which a Steiner tree can shorten.
    const double* row = &between_[static_cast<std::size_t>(v) * k];
    const double* apart = &apart_[static_cast<std::size_t>(v) * k];
    for (int i = 0; i < k; ++i)
      if (!in_[i] && (row[i] < best_[i] ||
                      (row[i] == best_[i] && from_[i] >= 0 && apart[i] < apart_[i * k + from_[i]])))
        best_[i] = row[i], from_[i] = v;
  }
  return total;
}
