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
// The hull depends on the farthest terminals: a generation reusing another's steps must have the
// same hull as that one (SameAs).
class TerminalHull {
 public:
  explicit TerminalHull(const std::vector<DPOINT>& points);

  // Shrinks [t0, t1] of the step's arc to its outermost points inside the hull; false when none
  // is. Nothing is cut over a set on one line, which has no Steiner point at all.
  bool Clip(steiner_geometry::ArcStep& step) const;
  bool SameAs(const TerminalHull& other) const;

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

  std::vector<DPOINT> corners_;
  std::vector<Side> sides_;
  double extent_ = 0.0;  // the largest coordinate, for the margin
};
