#pragma once

#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/SteinerTree.h"
#include "steiner/fst/SpanningBottleneck.h"

// The minimum spanning tree of points in double, and the bottleneck distance over it: the longest
// edge on the tree's path between two points. No edge of a Steiner minimal tree on the path
// between two terminals is longer than their bottleneck distance.
class BottleneckDistance {
 public:
  // From the Delaunay edges when every point is a float (the document's points), else by Prim's
  // method over all pairs; `stop` is asked now and then and ends it early (then Complete() is
  // false).
  BottleneckDistance(const std::vector<DPOINT>& points, const std::function<bool()>& stop);

  bool Complete() const { return complete_; }
  double operator()(int a, int b) const { return bottleneck_->Bottleneck(a, b); }
  // The distances among the points of `set`, row by row into out[0] to out[k * k - 1]: each
  // pair once, from the points' places in the table (into `places`) looked up once each.
  void Among(std::span<const int> set, std::vector<int>& places, double* out) const;
  const std::vector<std::pair<int, int>>& MstEdges() const { return mstEdges_; }
  double MstLength() const { return mstLength_; }
  double LongestEdge() const { return longestEdge_; }
  // No two points have a smaller bottleneck distance.
  double ShortestEdge() const { return shortestEdge_; }

 private:
  bool complete_ = false;
  std::vector<std::pair<int, int>> mstEdges_;
  double mstLength_ = 0.0;
  double longestEdge_ = 0.0;
  double shortestEdge_ = 0.0;
  std::optional<CSpanningBottleneck> bottleneck_;
};
