#pragma once

#include <span>
#include <vector>

#include "geometry/SteinerTree.h"
#include "steiner/exact/BottleneckDistance.h"

// The length of a Steiner minimal tree of three points.
double SteinerLength3(DPOINT a, DPOINT b, DPOINT c);

// How long a connection can be that joins parts of a Steiner tree, each holding one terminal of a
// set (and maybe one holding a point s), when the tree without some of its edges falls into them:
// the spanning tree of the set and s with segments from s and, between two terminals, their
// bottleneck distance, since the spanning tree's own edges on their path, each no longer, link
// their parts (at every length, the parts that edges of the bottleneck tree up to it would join
// are joined by spanning tree edges up to it). Two of its edges between terminals that meet at
// one may also be laid as the Steiner tree of their three ends, when that is shorter than the two
// edges' bottleneck distances: the other edges then join what is left as before.
class ConnectionBound {
 public:
  ConnectionBound(const std::vector<DPOINT>& points, const BottleneckDistance& bottleneck)
      : pts_(points), bsd_(bottleneck) {}

  // The bottleneck and the squared distances among the set, for the calls below.
  void Load(std::span<const int> set);
  // The spanning tree of the loaded set under bottleneck distances, by Prim's method, with a point
  // s joined by segments when `s` is given (as within `reach` of *s). Of equal bottleneck
  // distances it takes the shortest edge, which a Steiner tree can shorten.
  double SpanningLength(const DPOINT* s, double reach);
  // What the last spanning tree saves when pairs of its edges between terminals that meet at a
  // terminal, each edge in one pair at most, are laid as the Steiner trees of their three ends;
  // greedily, the largest savings first.
  double SteinerSavings();

 private:
  struct Saving {
    double gain;
    int edge1, edge2;  // edges by their lower end's index in the set
  };
  // A terminal not yet in the spanning tree and its shortest way in so far: the length, the
  // other end (-1 for s) and, for the tie rule, that edge's squared length (-infinity for s,
  // which no tie replaces).
  struct Left {
    double best;
    int terminal, from;
    double apart;
  };
  // Two edges that meet at a terminal: j > i, and which of j's ends is not the corner.
  struct Meeting {
    int j, corner, a, c;
  };
  const std::vector<DPOINT>& pts_;
  const BottleneckDistance& bsd_;
  std::vector<int> set_, places_;
  std::vector<DPOINT> at_;  // the set's points
  std::vector<double> between_, apart_;
  std::vector<Left> left_;
  std::vector<char> laid_;
  std::vector<int> from_;  // the spanning tree: each terminal's parent, -1 for s or the first
  std::vector<int> childStart_, children_, fill_;  // each terminal's children, increasing
  std::vector<Meeting> meetings_;
  std::vector<Saving> savings_;
};
