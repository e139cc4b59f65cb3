#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "model/SteinerTree.h"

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
  double operator()(int a, int b) const {
    if (n_ > 0) return matrix_[static_cast<std::size_t>(a) * n_ + b];
    return ByLifting(a, b);
  }
  const std::vector<std::pair<int, int>>& MstEdges() const { return mstEdges_; }
  double MstLength() const { return mstLength_; }
  double LongestEdge() const { return longestEdge_; }

 private:
  static constexpr int kMatrixPoints = 4096;  // up to here all distances are kept, 64 MB at most
  double ByLifting(int a, int b) const;
  void FillMatrix(int n, const std::vector<int>& parent, const std::vector<double>& parentEdge);

  bool complete_ = false;
  int n_ = 0;
  std::vector<float> matrix_;
  std::vector<std::pair<int, int>> mstEdges_;
  double mstLength_ = 0.0;
  double longestEdge_ = 0.0;
  // Binary lifting over the tree rooted at point 0: the 2^j-th ancestor and the longest edge on
  // the way up to it.
  std::vector<int> depth_;
  std::vector<std::vector<int>> up_;
  std::vector<std::vector<double>> upLongest_;
};
