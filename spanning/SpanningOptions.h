#pragma once

#include <functional>

#include "spanning/ReplaySort.h"

// Beyond this many locations in reach a walk of the pair check hands over to the boxes.
constexpr int kWalkLocations = 24;

// How often the spanning-network cascade took each way.
struct CSpanningCounters {
  int fast = 0;
  int replayed = 0;
  int full = 0;
};

// How a spanning network is solved. The defaults are the program's own; tests and benchmarks
// change them to reach every branch. None of them can change a result, only the way to it.
struct CSpanningOptions {
  // Skips the fast path and the replayed method, so the caller runs the table method.
  bool forceFull = false;
  // Candidate edges (a, b), a < b in the caller's numbering, for which this returns true are
  // left out of the fast path. It can only make the certificate fail.
  std::function<bool(int a, int b)> dropCandidate;
  // The pair check walks the Delaunay triangulation until more than this many locations are in
  // reach, then searches boxes over the tree's merge order; 0 sends every search to the boxes, a
  // huge limit keeps every search on the walk. Both give the same verdicts.
  int walkLocations = kWalkLocations;
  // Nodes at a few places are ordered by the classes of their lengths; off, they take the
  // certificate and the replayed method's stages like any other set.
  bool placeClasses = true;
  // What the replayed method may hold at once; a few hundred bytes make it replay even small
  // sets.
  CReplayOptions replay;
  // Counts the way each solve took, when set.
  CSpanningCounters* counters = nullptr;
};
