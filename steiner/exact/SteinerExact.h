#pragma once

#include <atomic>
#include <limits>
#include <vector>

#include "geometry/SteinerTree.h"
#include "geometry/Types.h"
#include "steiner/exact/SteinerFst.h"

struct FstMemory;
struct PreviousSolve;

inline constexpr const char* kMsgTooManyPointsForSmt =
    "Demasiados puntos para el árbol óptimo: el máximo es 32768.";
inline constexpr const char* kMsgSmtOutOfMemory = "No hay memoria para el árbol óptimo";
inline constexpr const char* kMsgSmtSolverFailed = "El programa lineal del árbol óptimo ha fallado";

// Progress of a solve, for a display on another thread.
struct SmtProgress {
  std::atomic<int> fsts{0};   // full trees kept so far
  std::atomic<int> nodes{0};  // branch-and-bound nodes solved
  // Once the concatenation has begun: the length of the best tree found so far and the best
  // lower bound proven so far (infinite before).
  std::atomic<double> best{std::numeric_limits<double>::infinity()};
  std::atomic<double> bound{-std::numeric_limits<double>::infinity()};
};

struct SmtOptions {
  double seconds = 0.0;                       // time limit, 0 for none
  const std::atomic<bool>* cancel = nullptr;  // set from another thread to stop early
  SmtProgress* progress = nullptr;
  // Solve the independent parts of the full trees' hypergraph apart (the same optimum; false
  // only to compare).
  bool decompose = true;
  int threads = 0;  // for the full trees and the concatenation's parts; 0: every core
  // The full trees' size limit: reaching it stops the search as the time limit does.
  std::size_t generationBytes = kFstGenerationBytes;
  // The solve before this one, over the same points moved a little: its generation's steps are
  // reused where the move cannot have changed them, and its tree starts the search where it is
  // shorter than the start from the FST network (see PreviousSolve.h).
  const PreviousSolve* previous = nullptr;
  // Where a complete generation leaves what the next solve can reuse.
  FstMemory* remember = nullptr;
  int reuseFrom = FstLimits{}.reuseFrom;  // the fewest distinct points whose generation reuses
};

// kCancelled: the cancel flag came before even a spanning tree was built; there is no tree.
enum class SmtStatus { kSolved, kTooManyPoints, kOutOfMemory, kSolverFailed, kCancelled };

struct SmtResult {
  SmtStatus status = SmtStatus::kSolved;
  OptimalSteinerTree tree;  // when solved: the best tree found, optimal or stopped by the limit
  double mstLength = 0.0;   // of the distinct points, in double
  double fstSeconds = 0.0;
  double concatSeconds = 0.0;
  // Summed over the parts, which run side by side on several threads (so they can exceed
  // concatSeconds):
  double rootSeconds = 0.0;        // the roots' cutting loops,
  double separationSeconds = 0.0;  // finding subtour rows (at the roots and in the search),
  double searchSeconds = 0.0;      // the branch and cut after the roots
  bool stopped = false;            // the limit or the cancel flag ended the search
  int rounds = 0;                  // of the root's cutting loop
  int cuts = 0;                    // subtour rows added, at the root and in the search
  int nodes = 0;                   // of the branch and bound
  int fixed = 0;                   // full trees the roots fixed out by their reduced costs
  int pairRows = 0;                // rows of incompatible pairs of full trees added
  int parts = 0;                   // independent parts of the concatenation
  int largestPart = 0;             // terminals of the largest
  // The generation's construction steps, and of them those taken over from the solve before.
  std::size_t steps = 0, stepsTakenOver = 0;
};

// The Euclidean Steiner minimal tree over `points`: the full Steiner trees that can take part
// (see SteinerFst.h), then the shortest union of them that spans every point without a cycle, as
// a spanning tree in a hypergraph by branch and cut. Coincident points are one terminal, the
// copies joined to it with zero length.
SmtResult SolveSteinerMinimalTree(const std::vector<FPOINT>& points, const SmtOptions& options);

// Merges every Steiner point of `tree` that lies within `tolerance` of a terminal it is joined to
// (nodes below terminals.size(), at those positions) into that terminal: the point's other edges
// go to the terminal, the edge between the two goes, and the Steiner points left keep their
// order. Such a point is a full tree that degenerates at the terminal, placed off it by rounding.
void MergeSteinerPointsOnTerminals(const std::vector<DPOINT>& terminals, double tolerance,
                                   SteinerTree& tree);

// The linear-programming library keeps an environment per thread and frees it only when told:
// each solve on a worker thread that then ends would leave one behind. Call once a solve has
// returned on a thread that is about to end, when no solve is running on it.
void ReleaseSolverThreadState();
