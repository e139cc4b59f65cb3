#pragma once

#include <vector>

#include "geometry/SteinerGeometry.h"
#include "geometry/SteinerTree.h"

// Where a Steiner point can lie: inside the convex hull of the terminals.
//
// Every Steiner point of a Steiner minimal tree lies in the interior of the convex hull of the
// terminals of its full component, so of all the terminals (Hwang, Richards and Winter, "The
// Steiner tree problem", 1992). Proof: take a unit direction w and, among the Steiner points of
// a full tree, one s with the largest w . s. Its three edges leave it at 120 degrees, so their
// unit vectors sum to zero and their dot products with w sum to zero; they are not all zero
// (no two of three directions at 120 degrees are both at right angles to w), so one neighbour
// lies strictly further along w than s. It is no Steiner point (s has the largest w . s), so it
// is a terminal: every Steiner point lies strictly behind some terminal in every direction,
// which is to say strictly inside the hull.
//
// A construction step's Steiner point is a Steiner point of every full tree built on the step,
// so where its feasible arc leaves the hull no full tree of a Steiner minimal tree has it: the
// arc's ends are cut back to the hull. Only "inside the hull" is used, with a margin far wider
// than rounding: the points on the hull's edges stay in. Where the arc leaves the hull and comes
// back (a thin hull across a wide arc) the part between stays, so the arc is never split.
//
// The faces a subtree leaves. Let a step's subtree T, over the terminals S, hang from its Steiner
// point s in a full component F of a Steiner minimal tree, and let the rest F' of F (s, its edge
// up and beyond) hold the terminals R. Every Steiner point lies inside the hull, so an edge (which
// has a Steiner point at one end at least) meets the hull's boundary at most at a terminal at its
// other end: T meets the boundary exactly in S's terminals on it, k of them, and cuts the hull
// into k faces, each bounded by T and the stretch of the boundary between two of them next to
// each other. F' less s is connected and meets T nowhere (the edges of a Steiner minimal tree
// cross nowhere and F' shares only s with T), so it lies in one face: the terminals of R on the
// boundary lie on that face's stretch. Which face: the construction puts q's side 120 degrees
// counterclockwise of p's at every Steiner point, so going round T counterclockwise from the edge
// up it meets p's terminals, then q's, each side's in its own order, which is the order in which
// they lie counterclockwise along the boundary. The edge up enters the face between the last of
// them on the boundary and the first: its stretch runs counterclockwise from the last to the
// first. Two parts paired under one Steiner point are each in the rest of the other: each lies on
// the stretch of the other's face, and since a part's own terminals on the boundary lie off its
// own face's stretch, they lie on the closed stretch counterclockwise from its first to its last.
// A pairing where one part's closed stretch is not inside the other's open one is in no Steiner
// minimal tree. Only the order of places along the boundary is used, found by exact predicates;
// terminals inside the hull are in no stretch and constrain nothing.
//
// The hull depends on the farthest terminals: a generation reusing another's steps must have the
// same hull, with the same points on its boundary, as that one (SameAs).
class TerminalHull {
 public:
  explicit TerminalHull(const std::vector<DPOINT>& points);

  // Shrinks [t0, t1] of the step's arc to its outermost points inside the hull; false when none
  // is. Nothing is cut over a set on one line, which has no Steiner point at all.
  bool Clip(steiner_geometry::ArcStep& step) const;
  bool SameAs(const TerminalHull& other) const;

  // A part's first and last places on the boundary when it has none, and when its folded steps
  // meet them in different orders.
  static constexpr int kNoPlace = -1, kMixedPlaces = -2;
  // The terminal's place counterclockwise along the boundary, kNoPlace inside the hull.
  int Place(int terminal) const { return places_[terminal]; }
  // Whether parts with these first and last places can be paired under one Steiner point: each
  // lies on the stretch of the face the other's edge up enters.
  bool FacesMeet(int firstA, int lastA, int firstB, int lastB) const {
    if (firstA < 0 || lastA < 0 || firstB < 0 || lastB < 0) return true;
    return OnStretch(firstA, lastA, firstB, lastB) && OnStretch(firstB, lastB, firstA, lastA);
  }

 private:
  // A hull edge: inside is where normal . x >= offset.
  struct Side {
    DPOINT normal;  // unit, inwards
    double offset;
    double angle;  // of the normal
  };
  // Cuts the stretch of the arc outside `side` off the ends it covers; false when it covers all.
  bool CutOutside(const Side& side, steiner_geometry::ArcStep& step, double margin,
                  bool& moved) const;
  // Whether the closed stretch counterclockwise from firstB to lastB lies inside the open one
  // from lastA to firstA (all of the boundary but lastA when the two are one).
  bool OnStretch(int firstA, int lastA, int firstB, int lastB) const {
    const int n = boundary_;
    auto from = [&](int place) { return ((place - lastA) % n + n) % n; };
    const int span = firstA == lastA ? n : from(firstA);
    const int start = from(firstB);
    return start > 0 && start + ((lastB - firstB) % n + n) % n < span;
  }

  std::vector<DPOINT> corners_;
  std::vector<int> places_;         // per terminal
  int boundary_ = 0;                // terminals on the boundary
  std::vector<DPOINT> onBoundary_;  // by place
  std::vector<Side> sides_;
  double extent_ = 0.0;  // the largest coordinate, for the margin
};
