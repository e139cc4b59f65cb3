#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "steiner/exact/FstIncompatibility.h"
#include "steiner/exact/SteinerExact.h"
#include "steiner/exact/SteinerFst.h"

// Told the best tree's length, the bound and the nodes of the search so far, for a progress
// display; may be empty.
using ConcatenationProgress = std::function<void(double best, double bound, int nodes)>;

struct ConcatenationOutcome {
  std::vector<char> chosen;  // per full tree
  double lowerBound = 0.0;   // the optimum when not stopped
  bool stopped = false;      // the limit or the cancel flag ended the search
  int rounds = 0, cuts = 0, nodes = 0;
  int fixed = 0;                   // full trees fixed out by their reduced costs at the root
  int pairRows = 0;                // rows of incompatible pairs added
  double rootSeconds = 0.0;        // the root's cutting loop
  double separationSeconds = 0.0;  // finding subtour rows, at the root and in the search
  double searchSeconds = 0.0;      // the branch and cut after the root
};

// The shortest set of `fsts` that spans `terminals` terminals without a cycle (a spanning tree in
// the hypergraph), by GLPK's branch and cut over subtour rows. `start` is such a set, the
// search's first solution and what a stop before a better one keeps. The rows x_a + x_b <= 1 of
// the `incompatible` pairs join the program where a relaxation violates them. False when GLPK
// failed.
bool Concatenate(int terminals, const std::vector<FullSteinerTree>& fsts, std::vector<int> start,
                 const SmtOptions& options, std::chrono::steady_clock::time_point deadline,
                 const ConcatenationProgress& progress, ConcatenationOutcome& out,
                 const FstPairs& incompatible = {});

// Whether separate solves may run on separate threads at once: the library keeps its state per
// thread only when it was built with thread-local storage.
bool ConcatenationRunsOnSeveralThreads();
