#include "steiner/exact/ConcatenationParts.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <numeric>
#include <utility>

#include "steiner/exact/Concatenation.h"
#include "steiner/exact/FstBlocks.h"
#include "steiner/exact/ParallelTasks.h"

namespace {

// Chung and Graham: no Steiner tree is shorter than 0.824 times the spanning tree.
constexpr double kSteinerRatioBound = 0.824;

// One part's problem over its own terminals, numbered 0 to its size - 1; only the terminals and
// lengths of the full trees matter to the concatenation.
struct PartProblem {
  int terminals = 0;
  std::vector<FullSteinerTree> fsts;
  std::vector<int> start;
  FstPairs incompatible;
};

PartProblem LocalProblem(const FstBlock& block, const std::vector<FullSteinerTree>& fsts,
                         const std::vector<char>& inStart, const std::vector<FstPairs>& pairsOf,
                         std::vector<int>& local) {
  PartProblem part;
  part.terminals = static_cast<int>(block.terminals.size());
  for (std::size_t i = 0; i < block.terminals.size(); ++i)
    local[block.terminals[i]] = static_cast<int>(i);
  part.fsts.resize(block.fsts.size());
  for (std::size_t i = 0; i < block.fsts.size(); ++i) {
    const FullSteinerTree& fst = fsts[block.fsts[i]];
    for (int t : fst.terminals) part.fsts[i].terminals.push_back(local[t]);
    part.fsts[i].length = fst.length;
    if (inStart[block.fsts[i]]) part.start.push_back(static_cast<int>(i));
  }
  for (std::size_t i = 0; i < block.fsts.size(); ++i)
    for (auto [a, b] : pairsOf[block.fsts[i]]) part.incompatible.push_back({a, b});
  for (int t : block.terminals) local[t] = -1;
  return part;
}

// The whole field's best tree, bound and nodes for the progress display, from what each part
// tells while the parts are solved side by side.
class PartsProgress {
 public:
  PartsProgress(SmtProgress* progress, std::vector<double> best, std::vector<double> bound)
      : progress_(progress),
        best_(std::move(best)),
        bound_(std::move(bound)),
        nodes_(best_.size(), 0) {
    for (std::size_t b = 0; b < best_.size(); ++b) bestSum_ += best_[b], boundSum_ += bound_[b];
  }
  void Tell(std::size_t part, double best, double bound, int nodes) {
    if (!progress_) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    bestSum_ += best - best_[part];
    // A part's bound only rises; the Steiner ratio's bound stands until its relaxation passes it.
    bound = std::max(bound, bound_[part]);
    boundSum_ += bound - bound_[part];
    nodesSum_ += nodes - nodes_[part];
    best_[part] = best;
    bound_[part] = bound;
    nodes_[part] = nodes;
    progress_->best.store(bestSum_);
    progress_->bound.store(boundSum_);
    progress_->nodes.store(nodesSum_);
  }

 private:
  SmtProgress* progress_;
  std::mutex mutex_;
  std::vector<double> best_, bound_;
  std::vector<int> nodes_;
  double bestSum_ = 0.0, boundSum_ = 0.0;
  int nodesSum_ = 0;
};

}  // namespace

bool ConcatenateParts(int terminals, const std::vector<FullSteinerTree>& fsts,
                      const std::vector<int>& start, const SmtOptions& options,
                      std::chrono::steady_clock::time_point deadline, std::vector<char>& chosen,
                      double& lowerBound, SmtResult& result, const FstPairs& incompatible) {
  std::vector<FstBlock> blocks;
  if (options.decompose) {
    blocks = FstBlocks(terminals, fsts);
  } else {
    blocks.resize(1);
    for (int t = 0; t < terminals; ++t) blocks[0].terminals.push_back(t);
    for (int f = 0; f < static_cast<int>(fsts.size()); ++f) blocks[0].fsts.push_back(f);
  }
  std::vector<char> inStart(fsts.size(), 0);
  for (int f : start) inStart[f] = 1;
  // Each pair inside one part, in the part's own numbering, listed at its first tree: a pair
  // across two parts joins nothing either solves.
  std::vector<int> blockOf(fsts.size(), -1), indexIn(fsts.size(), -1);
  for (std::size_t b = 0; b < blocks.size(); ++b)
    for (std::size_t i = 0; i < blocks[b].fsts.size(); ++i) {
      blockOf[blocks[b].fsts[i]] = static_cast<int>(b);
      indexIn[blocks[b].fsts[i]] = static_cast<int>(i);
    }
  std::vector<FstPairs> pairsOf(fsts.size());
  for (auto [a, b] : incompatible)
    if (blockOf[a] == blockOf[b]) pairsOf[a].push_back({indexIn[a], indexIn[b]});
  // What each part adds before it is solved: its share of the first tree, and the Steiner
  // ratio's bound over its edges of the spanning tree (the first terminals - 1 trees), which
  // are a minimum spanning tree of its terminals.
  std::vector<double> best(blocks.size(), 0.0), bound(blocks.size(), 0.0);
  for (std::size_t b = 0; b < blocks.size(); ++b)
    for (int f : blocks[b].fsts) {
      if (inStart[f]) best[b] += fsts[f].length;
      if (f < terminals - 1) bound[b] += kSteinerRatioBound * fsts[f].length;
    }
  result.parts = static_cast<int>(blocks.size());
  // A part of one full tree takes it; the others are programs to solve.
  std::vector<std::size_t> programs;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    result.largestPart = std::max(result.largestPart, static_cast<int>(blocks[b].terminals.size()));
    if (blocks[b].fsts.size() == 1) {
      chosen[blocks[b].fsts[0]] = 1;
      best[b] = bound[b] = fsts[blocks[b].fsts[0]].length;
    } else {
      programs.push_back(b);
    }
  }
  const int threads =
      ConcatenationRunsOnSeveralThreads()
          ? std::min(ThreadsToUse(options.threads), static_cast<int>(programs.size()))
          : 1;
  // On one thread the small parts come first: they are proven quickly, so a limit that stops the
  // search in the large one finds their optima in the bound. On several the large ones start
  // first, so that the small ones fill the other threads meanwhile.
  std::stable_sort(programs.begin(), programs.end(), [&](std::size_t a, std::size_t b) {
    const std::size_t sa = blocks[a].terminals.size(), sb = blocks[b].terminals.size();
    return threads > 1 ? sa > sb : sa < sb;
  });
  PartsProgress progress(options.progress, best, bound);
  std::vector<ConcatenationOutcome> outcomes(blocks.size());
  std::atomic<bool> failed{false};
  std::vector<std::vector<int>> locals(std::max(threads, 1));
  RunTasks(static_cast<int>(programs.size()), threads, [&](int task, int worker) {
    if (failed.load()) return;
    const std::size_t b = programs[task];
    std::vector<int>& local = locals[worker];
    local.resize(terminals, -1);
    PartProblem part = LocalProblem(blocks[b], fsts, inStart, pairsOf, local);
    ConcatenationProgress tell;
    if (options.progress)
      tell = [&progress, b](double partBest, double partBound, int nodes) {
        progress.Tell(b, partBest, partBound, nodes);
      };
    ConcatenationOutcome& out = outcomes[b];
    if (!Concatenate(part.terminals, part.fsts, std::move(part.start), options, deadline, tell, out,
                     part.incompatible)) {
      failed.store(true);
    } else {
      double length = 0.0;
      for (std::size_t i = 0; i < blocks[b].fsts.size(); ++i)
        if (out.chosen[i]) length += fsts[blocks[b].fsts[i]].length;
      // Each task writes its own part's entry only.
      bound[b] = out.stopped ? std::max(out.lowerBound, bound[b]) : length;
      if (tell) tell(length, bound[b], out.nodes);
    }
    // The library keeps an environment per thread; the pool's threads end with the parts.
    if (worker != 0) ReleaseSolverThreadState();
  });
  if (failed.load()) return false;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    if (blocks[b].fsts.size() == 1) continue;
    const ConcatenationOutcome& part = outcomes[b];
    result.rounds += part.rounds;
    result.cuts += part.cuts;
    result.nodes += part.nodes;
    result.fixed += part.fixed;
    result.pairRows += part.pairRows;
    result.rootSeconds += part.rootSeconds;
    result.separationSeconds += part.separationSeconds;
    result.searchSeconds += part.searchSeconds;
    result.stopped = result.stopped || part.stopped;
    for (std::size_t i = 0; i < blocks[b].fsts.size(); ++i)
      if (part.chosen[i]) chosen[blocks[b].fsts[i]] = 1;
  }
  // Summed in block order, whatever order the parts were solved in.
  lowerBound = std::accumulate(bound.begin(), bound.end(), 0.0);
  return true;
}
