#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "geometry/SteinerTree.h"

namespace steiner_geometry {

constexpr double kPi = std::numbers::pi;
constexpr double kArc = 2.0 * kPi / 3.0;  // a Steiner arc spans 120 degrees of its circle
constexpr double kSlack = 1e-9;           // pruning keeps whatever rounding could misjudge

inline double Distance(DPOINT a, DPOINT b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}
inline double SquaredDistance(DPOINT a, DPOINT b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}
inline double Angle(DPOINT from, DPOINT to) {
  return std::atan2(to.y - from.y, to.x - from.x);
}

// Into [-pi, pi).
inline double Normalize(double a) {
  a = std::fmod(a + kPi, 2.0 * kPi);
  if (a < 0.0) a += 2.0 * kPi;
  return a - kPi;
}

// The third corner of the equilateral triangle on p-q, to the right of the way from p to q.
inline DPOINT Equilateral(DPOINT p, DPOINT q) {
  const double dx = q.x - p.x, dy = q.y - p.y, h = std::sqrt(3.0) / 2.0;
  return {p.x + 0.5 * dx + h * dy, p.y + 0.5 * dy - h * dx};
}

struct Wedge {
  double low, high;  // directions, high - low at most 60 degrees
};

// One step of Melzak's construction: the equilateral point e of children p and q stands for the
// subtree joining them through one Steiner point, on the Steiner arc from p to q of the circle
// through p, q and e. The arc is measured by t, from 0 at p clockwise to 120 degrees at q;
// [t0, t1] is the part where the Steiner point can still lie.
struct ArcStep {
  DPOINT e{}, c{};
  double r = 0.0, phiP = 0.0;  // radius, and the direction from c to p
  double t0 = 0.0, t1 = kArc;
  int p = 0, q = 0;          // children: a terminal, or -1 - the index of a step
  int first = 0, count = 0;  // the sorted terminal set in the generator's pool
  DPOINT middle{};           // of the feasible part, and how far that part reaches from it
  double reach = 0.0;
  double far = 0.0;  // Far() of the final feasible part
  int anchor = 0;    // the terminal of its set nearest to the feasible part
  // Of its terminals on the hull's boundary, the first and the last in the order its subtree
  // meets them, as places along the boundary (TerminalHull::Faces); kNoPlace without any,
  // kMixedPlaces for a part whose folded steps meet them in different orders.
  int hullFirst = -1, hullLast = -1;
  double anchorSlack = 0.0;     // every feasible point is within this of the anchor
  std::uint64_t signature = 0;  // bit t % 64 for each terminal t: most overlaps show at once

  // The middle direction of Directions() and the cosine of the widest angle from it at which a
  // direction can still meet a 60-degree range of directions, with room for rounding.
  DPOINT wedgeMiddle{};
  double wedgeCos = -1.0;
  double heading = 0.0, half = 0.0;  // Directions() as its middle, in [-pi, pi), and half width

  void Settle() {
    middle = Point(0.5 * (t0 + t1));
    reach = Reach();
    far = Far();
    const Wedge w = Directions();
    const double mid = 0.5 * (w.low + w.high);
    wedgeMiddle = {std::cos(mid), std::sin(mid)};
    heading = Normalize(mid);
    half = 0.5 * (w.high - w.low);
    wedgeCos = std::cos(std::min(kPi, kPi / 6.0 + 0.5 * (w.high - w.low) + 1e-6));
  }
  // Whether the Steiner point seen from e can lie in Directions(), when the directions from e to
  // the new arc are `from` (a unit vector) and up to 60 degrees counterclockwise (ccw) or
  // clockwise from it. Without trigonometry: the middles of the two ranges are close enough.
  bool WedgeMeets(DPOINT from, bool ccw) const {
    constexpr double kCos30 = 0.86602540378443864676, kSin30 = 0.5;
    const double sn = ccw ? kSin30 : -kSin30;
    const DPOINT m{from.x * kCos30 - from.y * sn, from.x * sn + from.y * kCos30};
    return m.x * wedgeMiddle.x + m.y * wedgeMiddle.y >= wedgeCos;
  }

  bool Init(DPOINT pp, DPOINT qq) {
    e = Equilateral(pp, qq);
    c = {(pp.x + qq.x + e.x) / 3.0, (pp.y + qq.y + e.y) / 3.0};
    r = Distance(pp, c);
    phiP = Angle(c, pp);
    return r > 0.0;
  }
  DPOINT Point(double t) const {
    return {c.x + r * std::cos(phiP - t), c.y + r * std::sin(phiP - t)};
  }
  // Half the chord of the feasible part: every feasible point is this close to its middle.
  double Reach() const { return 2.0 * r * std::sin(0.25 * (t1 - t0)); }
  // The farthest a feasible point is from e.
  double Far() const {
    const double lo = kPi / 3.0 + 0.5 * t0, hi = kPi / 3.0 + 0.5 * t1;
    if (lo <= kPi / 2.0 && kPi / 2.0 <= hi) return 2.0 * r;
    return 2.0 * r * std::max(std::sin(lo), std::sin(hi));
  }
  // The directions from e towards the feasible part of the arc.
  Wedge Directions() const { return {phiP - kPi / 6.0 - 0.5 * t1, phiP - kPi / 6.0 - 0.5 * t0}; }
  // The distance from p grows along the arc, the distance from q shrinks.
  void LimitDistanceFromP(double d) {
    if (d < 2.0 * r) t1 = std::min(t1, 2.0 * std::asin(d / (2.0 * r)));
  }
  void LimitDistanceFromQ(double d) {
    if (d < 2.0 * r) t0 = std::max(t0, kArc - 2.0 * std::asin(d / (2.0 * r)));
  }
  // The direction from p (or q) to the point at t is offset - t / 2; keep the t whose direction
  // lies in the wedge.
  void LimitToWedge(double offset, Wedge w) {
    const double a = Normalize(offset - w.high - kSlack);
    const double width = w.high - w.low + 2.0 * kSlack;
    t0 = std::max(t0, 2.0 * a);
    t1 = std::min(t1, 2.0 * (a + width));
  }
  void LimitToWedgeFromP(Wedge w) { LimitToWedge(phiP - kPi / 2.0, w); }
  void LimitToWedgeFromQ(Wedge w) { LimitToWedge(phiP + kPi / 6.0, w); }

  // No terminal z lies strictly inside the lune of the edge from the Steiner point to the child
  // terminal x at arc position tx (0 for p, 120 degrees for q): cut the positions where z would
  // off an end of the feasible part. False when nothing is left.
  bool CutLune(DPOINT x, double tx, DPOINT z) {
    const double dz = Distance(x, z);
    if (dz == 0.0 || dz >= 2.0 * r) return true;
    // z is closer to the Steiner point than x is where cos(phiP - t - psi) > rho (about c).
    const double wx = z.x - x.x, wy = z.y - x.y;
    const double m =
        0.5 * ((z.x * z.x + z.y * z.y) - (x.x * x.x + x.y * x.y)) - (c.x * wx + c.y * wy);
    const double rho = m / (r * dz);
    if (rho >= 1.0) return true;
    const double gamma = std::acos(std::max(-1.0, rho));
    // In positions tau measured from x, both conditions hold on an interval inside (0, 2 pi).
    double alpha = std::fmod(phiP - tx - Angle({0.0, 0.0}, {wx, wy}) - gamma, 2.0 * kPi);
    if (alpha < 0.0) alpha += 2.0 * kPi;
    const double beta = alpha + 2.0 * gamma;
    if (beta > 2.0 * kPi) return true;  // x itself would be inside: rounding, keep everything
    const double tauA = 2.0 * std::asin(dz / (2.0 * r));
    double lo = std::max(alpha, tauA) + kSlack, hi = std::min(beta, 2.0 * kPi - tauA) - kSlack;
    if (!(lo < hi)) return true;
    if (tx != 0.0) lo -= 2.0 * kPi - kArc, hi -= 2.0 * kPi - kArc;  // back to t
    if (lo <= t0 && hi >= t1) return false;
    if (lo <= t0 && hi > t0) t0 = hi;
    if (hi >= t1 && lo < t1) t1 = lo;
    return t0 <= t1;
  }
  // The Steiner point lies beyond the child's own Steiner point on their line, so outside the
  // child's circle (centre cc, radius rr), which passes through the child's point x at arc
  // position tx. The two circles meet again at x's mirror image across their centres' line.
  bool CutChildCircle(DPOINT x, double tx, DPOINT cc) {
    const double ux = cc.x - c.x, uy = cc.y - c.y, u2 = ux * ux + uy * uy;
    if (u2 == 0.0) return false;
    const double k = ((x.x - c.x) * ux + (x.y - c.y) * uy) / u2;
    const DPOINT mirror{2.0 * (c.x + k * ux) - x.x, 2.0 * (c.y + k * uy) - x.y};
    const double sigma = tx == 0.0 ? 1.0 : -1.0;  // away from x along the arc
    double tauX = std::fmod(sigma * (phiP - tx - Angle(c, mirror)), 2.0 * kPi);
    if (tauX < 0.0) tauX += 2.0 * kPi;
    const double phiX = phiP - tx;
    const double dx = sigma * std::sin(phiX), dy = -sigma * std::cos(phiX);
    const bool entering = dx * (cc.x - x.x) + dy * (cc.y - x.y) > 0.0;
    // Inside the child's circle: tau in (0, tauX) when the arc enters it at x, else beyond tauX.
    if (entering) {
      const double cut = tauX - kSlack;
      if (tx == 0.0)
        t0 = std::max(t0, cut);
      else
        t1 = std::min(t1, kArc - cut);
    } else {
      const double cut = tauX + kSlack;
      if (tx == 0.0)
        t1 = std::min(t1, cut);
      else
        t0 = std::max(t0, kArc - cut);
    }
    return t0 <= t1;
  }
  // The Steiner point when the tree reaches this step from x, feasible or not.
  DPOINT PointFrom(DPOINT x) const {
    const double dx = e.x - x.x, dy = e.y - x.y, d2 = dx * dx + dy * dy;
    if (d2 == 0.0) return x;
    const double u = ((x.x - c.x) * (x.x - c.x) + (x.y - c.y) * (x.y - c.y) - r * r) / d2;
    return {x.x + u * dx, x.y + u * dy};
  }
  // The child's Steiner point when this step's Steiner point is at t.
  DPOINT ChildPoint(double t, const ArcStep& child) const { return child.PointFrom(Point(t)); }
  // The shortest the subtree below the Steiner point can be: |s - e| over the feasible part.
  double ShortestSubtree() const {
    return 2.0 * r * std::min(std::sin(kPi / 3.0 + 0.5 * t0), std::sin(kPi / 3.0 + 0.5 * t1));
  }

  // The Steiner point when the tree reaches this step from x: where the line from x through e
  // meets the circle again. False unless it lies on the feasible arc, between x and e.
  bool SteinerPointFrom(DPOINT x, DPOINT& s) const {
    const double dx = e.x - x.x, dy = e.y - x.y, d2 = dx * dx + dy * dy;
    if (d2 == 0.0) return false;
    // The roots of the line's equation multiply to this; the other root is 1, at e itself.
    const double u = ((x.x - c.x) * (x.x - c.x) + (x.y - c.y) * (x.y - c.y) - r * r) / d2;
    if (!(u >= 0.0 && u <= 1.0)) return false;
    s = {x.x + u * dx, x.y + u * dy};
    const double t = Normalize(phiP - Angle(c, s));
    return t >= t0 - kSlack && t <= t1 + kSlack;
  }
};

}  // namespace steiner_geometry
