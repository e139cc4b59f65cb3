#pragma once

#include <cmath>

#include "geometry/SteinerGeometry.h"

// The shrinking of a step's feasible arc to the pieces where a test may pass, finer where a
// coarse piece is far longer than the test can tell apart.
namespace fst_generation {

// Splits the step's feasible arc into `count` equal pieces and shrinks it to the outermost ones
// for which passes(a, b, reach) holds, a and b a piece's ends, all its points within `reach` of
// its middle (half its chord); but a passing piece whose reach is above `finest` is halved, at most
// `depth` times, and its halves are tried in its place. A step between groups of points far apart
// has an arc hundreds of times the groups' size, whose coarse pieces reach over far more than a
// test about the groups can tell: its ends then come in to where the Steiner point may lie.
//
// Sound as the coarse shrinking is: a piece is dropped only when it fails or both its halves are
// dropped, and a piece that fails holds no point of the arc that can pass, since its reach covers
// all its points. The arc keeps the first and the last passing finest pieces and everything
// between them, untried. False when no piece passes.
template <class Passes>
bool ShrinkByHalvingPieces(steiner_geometry::ArcStep& step, int count, double finest, int depth,
                           Passes&& passes) {
  const double t0 = step.t0, h = (step.t1 - t0) / count;
  auto reachOf = [&](double a, double b) { return 2.0 * step.r * std::sin(0.25 * (b - a)); };
  // The lower end of the first passing finest piece in [a, b] (fromLow), or the upper end of
  // the last (!fromLow); false when none passes.
  auto outermost = [&](auto&& self, double a, double b, double reach, int level, bool fromLow,
                       double& end) -> bool {
    if (!passes(a, b, reach)) return false;
    if (level == depth || !(reach > finest)) {
      end = fromLow ? a : b;
      return true;
    }
    const double m = 0.5 * (a + b);
    const double low = reachOf(a, m), high = reachOf(m, b);
    if (fromLow)
      return self(self, a, m, low, level + 1, true, end) ||
             self(self, m, b, high, level + 1, true, end);
    return self(self, m, b, high, level + 1, false, end) ||
           self(self, a, m, low, level + 1, false, end);
  };
  // A piece is tried from a to a + h, and the arc ends where the coarse shrinking ends it, so that
  // without halvings both give the same bits.
  auto pieceFrom = [&](int piece) { return t0 + piece * h; };
  auto pieceTo = [&](int piece) { return piece + 1 == count ? step.t1 : pieceFrom(piece) + h; };
  const double reach = reachOf(0.0, h);
  auto search = [&](int piece, bool fromLow, double& end) {
    return outermost(outermost, pieceFrom(piece), pieceTo(piece), reach, 0, fromLow, end);
  };
  int first = 0;
  double low = t0, high = step.t1;
  while (first < count && !search(first, true, low)) ++first;
  if (first == count) return false;
  // The first piece holds a passing finest piece, so the search from above ends at it at last.
  int last = count - 1;
  while (last > first && !search(last, false, high)) --last;
  // A piece that is not halved passed whole; only a halved one needs its last passing half.
  if (last == first) {
    if (depth > 0 && reach > finest)
      search(last, false, high);
    else
      high = pieceTo(last);
  }
  if (high == pieceTo(last)) high = last + 1 == count ? step.t1 : t0 + (last + 1) * h;
  // An end that did not move keeps its own bits.
  if (first > 0 || low != pieceFrom(0)) step.t0 = low;
  step.t1 = high;
  return true;
}

}  // namespace fst_generation
