#pragma once

#include <vector>

#include "steiner/exact/SteinerFst.h"

// Subtour rows of the spanning tree in a hypergraph: for a set S of terminals, the chosen full
// trees may join at most |S| - 1 of its pairs, sum over trees of max(0, |F & S| - 1) x_F <= |S|
// - 1.
class SubtourSeparation {
 public:
  SubtourSeparation(int terminals, const std::vector<FullSteinerTree>& fsts);

  // Sets whose row `x` violates. The connected parts of the support first (enough for an
  // integral x); when `exact`, also the parts of the heavier trees and all but each part; when
  // none of these is violated and `exact`, the most violated set through each terminal by a
  // minimum cut.
  std::vector<std::vector<int>> Violated(const std::vector<double>& x, bool exact);
  // The row of S: (tree, coefficient) pairs.
  std::vector<std::pair<int, double>> Row(const std::vector<int>& set);
  // The row of S or, when it has fewer terms, the same row less the equation that the trees
  // join n - 1 pairs in all: sum over trees not inside S of (|F| - 1 - max(0, |F & S| - 1)) x_F
  // >= n - |S|. The rows of large sets are far sparser that way.
  struct SparseRow {
    std::vector<std::pair<int, double>> terms;
    bool atLeast = false;  // the second form
    double bound = 0.0;
  };
  SparseRow Sparsest(const std::vector<int>& set);
  // How far x exceeds the row of S.
  double Excess(const std::vector<int>& set, const std::vector<double>& x);

  const std::vector<std::vector<int>>& ByTerminal() const { return byTerminal_; }

 private:
  // The connected parts of the trees with x above `least`.
  std::vector<std::vector<int>> SupportParts(const std::vector<double>& x, double least) const;
  void CutsThrough(const std::vector<int>& part, const std::vector<double>& x,
                   std::vector<std::vector<int>>& out);

  double ComplementExcess(const std::vector<int>& set, const std::vector<double>& x);
  // S split where no tree of the support joins it.
  std::vector<std::vector<int>> Pieces(const std::vector<int>& set, const std::vector<double>& x);

  int n_;
  const std::vector<FullSteinerTree>& fsts_;
  std::vector<std::vector<int>> byTerminal_;
  std::vector<int> inside_;  // scratch: terminals of a tree inside the set
  std::vector<int> local_;   // scratch: a terminal's place in the set, or -1
};
