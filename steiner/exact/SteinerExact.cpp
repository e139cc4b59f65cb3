#include "steiner/exact/SteinerExact.h"

#include <glpk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <limits>
#include <new>

#include "steiner/exact/FstStart.h"
#include "steiner/exact/SteinerFst.h"
#include "steiner/exact/SubtourSeparation.h"
#include "steiner/fst/FstNetwork.h"

namespace {

using Clock = std::chrono::steady_clock;

// Chung and Graham: no Steiner tree is shorter than 0.824 times the spanning tree.
constexpr double kSteinerRatioBound = 0.824;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double Length(const std::vector<FullSteinerTree>& fsts, const std::vector<int>& chosen) {
  double length = 0.0;
  for (int f : chosen) length += fsts[f].length;
  return length;
}

// The hypergraph spanning tree problem over the full trees, and the subtour rows found so far.
class Concatenation {
 public:
  Concatenation(int terminals, const std::vector<FullSteinerTree>& fsts, std::vector<int> start,
                const SmtOptions& options, Clock::time_point deadline)
      : n_(terminals),
        fsts_(fsts),
        start_(std::move(start)),
        options_(options),
        deadline_(deadline),
        separation_(terminals, fsts),
        byTerminal_(separation_.ByTerminal()) {
    double total = 0.0;
    for (const FullSteinerTree& fst : fsts) total += fst.length;
    if (total > 0.0) scale_ = 1e6 * static_cast<double>(fsts.size()) / total;
    startLength_ = Length(fsts, start_);
  }
  ~Concatenation() {
    if (lp_) glp_delete_prob(lp_);
  }
  Concatenation(const Concatenation&) = delete;
  Concatenation& operator=(const Concatenation&) = delete;

  // False when the solver reported a failure.
  bool Solve(std::vector<char>& chosen, double& lowerBound, bool& stopped);
  int Rounds() const { return rounds_; }
  int Cuts() const { return cuts_; }
  int Nodes() const { return nodes_; }

 private:
  static void Callback(glp_tree* tree, void* info) {
    static_cast<Concatenation*>(info)->OnCallback(tree);
  }
  void OnCallback(glp_tree* tree);
  static constexpr double kSlack = 1e-6;
  static constexpr int kSlackRounds = 3;
  void DropSlackRows(glp_prob* lp, int firstCut);
  bool SolveProgram(std::vector<char>& chosen, double& lowerBound, bool& stopped);
  bool StopRequested() const {
    return (options_.cancel && options_.cancel->load()) || Clock::now() >= deadline_;
  }
  static constexpr int kRootRounds = 10000;
  // For the library's limits: INT_MAX when there is no deadline.
  int MillisecondsLeft() const {
    if (deadline_ == Clock::time_point::max()) return std::numeric_limits<int>::max();
    const double left = std::chrono::duration<double>(deadline_ - Clock::now()).count();
    return static_cast<int>(std::clamp(left * 1000.0, 1.0, 2e9));
  }
  void AddRow(glp_prob* lp, const std::vector<std::pair<int, double>>& row, int type, double bound);
  void AddSubtourRow(glp_prob* lp, const std::vector<int>& set) {
    ++cuts_;
    sparse_ = separation_.Sparsest(set);
    AddRow(lp, sparse_.terms, sparse_.atLeast ? GLP_LO : GLP_UP, sparse_.bound);
  }
  // Tells the progress the best tree and the bound so far, both in the objective's scale.
  void Publish(double best, double bound) const {
    if (!options_.progress) return;
    options_.progress->best.store(std::min(best / scale_, startLength_));
    options_.progress->bound.store(bound / scale_);
  }

  int n_;
  const std::vector<FullSteinerTree>& fsts_;
  std::vector<int> start_;  // a spanning tree of full trees, the search's first solution
  const SmtOptions& options_;
  Clock::time_point deadline_;
  SubtourSeparation separation_;
  const std::vector<std::vector<int>>& byTerminal_;  // the full trees through each terminal
  bool heuristicGiven_ = false;
  int rounds_ = 0, cuts_ = 0, nodes_ = 0;
  bool stopped_ = false;
  double bound_ = -std::numeric_limits<double>::infinity();
  double scale_ = 1.0;        // the simplex's tolerances are absolute: trees differ by far less
  double startLength_ = 0.0;  // of the first solution
  double rootBound_ = 0.0;    // the root relaxation's value, scaled
  std::vector<int> ind_;
  std::vector<double> val_;
  // The solve's storage (see SolveProgram).
  glp_prob* lp_ = nullptr;
  std::vector<std::pair<int, double>> row_;
  std::vector<int> mark_, partners_, slackRounds_, drop_;
  std::vector<double> x_, heuristic_;
  std::vector<std::vector<int>> cutSets_;
  SubtourSeparation::SparseRow sparse_;
};

void Concatenation::AddRow(glp_prob* lp, const std::vector<std::pair<int, double>>& row, int type,
                           double bound) {
  const int r = glp_add_rows(lp, 1);
  ind_.assign(1, 0);
  val_.assign(1, 0.0);
  for (auto [col, v] : row) ind_.push_back(col + 1), val_.push_back(v);
  glp_set_mat_row(lp, r, static_cast<int>(row.size()), ind_.data(), val_.data());
  glp_set_row_bnds(lp, r, type, bound, bound);
}

// Subtour rows that stayed slack several rounds running are dropped: dense rows slow every
// solve, and one that is needed again is found again. The rows dropped are basic, so the basis
// stays a basis and dual feasible.
void Concatenation::DropSlackRows(glp_prob* lp, int firstCut) {
  drop_.assign(1, 0);
  std::size_t kept = 0;
  for (int i = firstCut; i <= glp_get_num_rows(lp); ++i) {
    const double slack = glp_get_row_type(lp, i) == GLP_UP
                             ? glp_get_row_ub(lp, i) - glp_get_row_prim(lp, i)
                             : glp_get_row_prim(lp, i) - glp_get_row_lb(lp, i);
    int& rounds = slackRounds_[i - firstCut];
    rounds = glp_get_row_stat(lp, i) == GLP_BS && slack > kSlack ? rounds + 1 : 0;
    if (rounds >= kSlackRounds)
      drop_.push_back(i);
    else
      slackRounds_[kept++] = rounds;
  }
  slackRounds_.resize(kept);
  if (drop_.size() > 1) glp_del_rows(lp, static_cast<int>(drop_.size()) - 1, drop_.data());
}

void Concatenation::OnCallback(glp_tree* tree) {
  if (StopRequested()) {
    stopped_ = true;
    glp_ios_terminate(tree);
    return;
  }
  const int best = glp_ios_best_node(tree);
  if (best != 0) bound_ = std::max(bound_, glp_ios_node_bound(tree, best));
  glp_ios_tree_size(tree, nullptr, nullptr, &nodes_);
  glp_prob* lp = glp_ios_get_prob(tree);
  if (options_.progress) {
    int active = 0, current = 0, total = 0;
    glp_ios_tree_size(tree, &active, &current, &total);
    options_.progress->nodes.store(total);
    const bool found = glp_mip_status(lp) == GLP_FEAS || glp_mip_status(lp) == GLP_OPT;
    Publish(found ? glp_mip_obj_val(lp) : std::numeric_limits<double>::infinity(),
            std::max(bound_, rootBound_));
  }
  const int m = static_cast<int>(fsts_.size());
  if (glp_ios_reason(tree) == GLP_IROWGEN) {
    for (int j = 0; j < m; ++j) x_[j] = glp_get_col_prim(lp, j + 1);
    // An integral solution with a cycle shows it in a connected part of its support, since its
    // trees join n - 1 pairs in all; a fractional one needs the minimum cuts.
    bool integral = true;
    for (double v : x_) integral = integral && (v < 1e-9 || v > 1.0 - 1e-9);
    cutSets_ = separation_.Violated(x_, !integral);
    for (const std::vector<int>& set : cutSets_) AddSubtourRow(lp, set);
  } else if (glp_ios_reason(tree) == GLP_IHEUR && !heuristicGiven_) {
    heuristicGiven_ = true;
    heuristic_.assign(m + 1, 0.0);
    for (int f : start_) heuristic_[f + 1] = 1.0;
    glp_ios_heur_sol(tree, heuristic_.data());
  }
}

struct GlpkGuard {
  std::jmp_buf env;
};

void OnGlpkError(void* info) {
  std::longjmp(static_cast<GlpkGuard*>(info)->env, 1);
}

// The library writes its error reports to standard output, where quelvo-cli writes its JSON.
int Silence(void*, const char*) {
  return 1;
}

bool Concatenation::Solve(std::vector<char>& chosen, double& lowerBound, bool& stopped) {
  GlpkGuard guard;
  glp_term_out(GLP_OFF);
  glp_term_hook(Silence, nullptr);
  if (setjmp(guard.env)) {
    // The library's state after an error is lost; free all of it, the problem with it.
    glp_free_env();
    lp_ = nullptr;
    return false;
  }
  glp_error_hook(OnGlpkError, &guard);
  const bool ok = SolveProgram(chosen, lowerBound, stopped);
  glp_error_hook(nullptr, nullptr);
  glp_term_hook(nullptr, nullptr);
  return ok;
}

// Every call of the library here and in the callback runs with no object of this frame or the
// callback's that needs freeing: an error jumps past them. What outlives a call is a member.
bool Concatenation::SolveProgram(std::vector<char>& chosen, double& lowerBound, bool& stopped) {
  lp_ = glp_create_prob();
  glp_prob* lp = lp_;
  glp_set_obj_dir(lp, GLP_MIN);
  const int m = static_cast<int>(fsts_.size());
  glp_add_cols(lp, m);
  for (int j = 0; j < m; ++j) {
    glp_set_col_kind(lp, j + 1, GLP_BV);
    glp_set_obj_coef(lp, j + 1, fsts_[j].length * scale_);
  }
  // The trees join n - 1 pairs in all, and every terminal is in one of them.
  row_.clear();
  for (int j = 0; j < m; ++j) row_.push_back({j, fsts_[j].terminals.size() - 1.0});
  AddRow(lp, row_, GLP_FX, n_ - 1.0);
  for (int t = 0; t < n_; ++t) {
    row_.clear();
    for (int f : byTerminal_[t]) row_.push_back({f, 1.0});
    AddRow(lp, row_, GLP_LO, 1.0);
  }
  // At most one tree joins any two terminals (the subtour rows of the pairs).
  mark_.assign(n_, -1);
  for (int a = 0; a < n_; ++a) {
    partners_.clear();
    for (int f : byTerminal_[a])
      for (int b : fsts_[f].terminals) {
        if (b <= a) continue;
        if (mark_[b] != a) mark_[b] = a, partners_.push_back(b);
      }
    for (int b : partners_) {
      row_.clear();
      for (int f : byTerminal_[a])
        if (std::binary_search(fsts_[f].terminals.begin(), fsts_[f].terminals.end(), b))
          row_.push_back({f, 1.0});
      if (row_.size() >= 2) AddRow(lp, row_, GLP_UP, 1.0);
    }
  }
  // The root's cutting loop without the search around it; the dual simplex goes on from the
  // last basis, which the new rows leave dual feasible (much faster here than the search's own
  // re-solves). Bounded by the rounds and the clock; each relaxation's value is a lower bound.
  glp_smcp smcp;
  glp_init_smcp(&smcp);
  smcp.msg_lev = GLP_MSG_OFF;
  x_.assign(m, 0.0);
  const int firstCut = glp_get_num_rows(lp) + 1;
  slackRounds_.clear();
  bool rootStopped = false;
  for (int round = 0; round < kRootRounds; ++round) {
    if (StopRequested()) {
      rootStopped = true;
      break;
    }
    smcp.tm_lim = MillisecondsLeft();
    const int ret = glp_simplex(lp, &smcp);
    ++rounds_;
    if (ret == GLP_ETMLIM) {
      rootStopped = true;
      break;
    }
    if (ret != 0 || glp_get_status(lp) != GLP_OPT) return false;
    smcp.meth = GLP_DUAL;
    rootBound_ = glp_get_obj_val(lp);
    Publish(std::numeric_limits<double>::infinity(), rootBound_);
    for (int j = 0; j < m; ++j) x_[j] = glp_get_col_prim(lp, j + 1);
    cutSets_ = separation_.Violated(x_, true);
    if (cutSets_.empty()) break;
    DropSlackRows(lp, firstCut);
    for (const std::vector<int>& set : cutSets_) AddSubtourRow(lp, set);
    slackRounds_.resize(glp_get_num_rows(lp) - firstCut + 1, 0);
  }
  if (rootStopped) {
    // The first solution stands; the last relaxation solved bounds the optimum.
    chosen.assign(m, 0);
    for (int f : start_) chosen[f] = 1;
    lowerBound = rootBound_ / scale_;
    stopped = true;
    return true;
  }
  glp_iocp iocp;
  glp_init_iocp(&iocp);
  iocp.msg_lev = GLP_MSG_OFF;
  iocp.presolve = GLP_OFF;
  // Trees differing in the ninth digit are still different trees.
  iocp.tol_obj = 1e-13;
  iocp.cb_func = &Concatenation::Callback;
  iocp.cb_info = this;
  iocp.tm_lim = MillisecondsLeft();
  const int ret = glp_intopt(lp, &iocp);
  const int status = glp_mip_status(lp);
  const bool found = status == GLP_OPT || status == GLP_FEAS;
  const bool halted = ret == GLP_ETMLIM || ret == GLP_ESTOP;
  if (!(ret == 0 && found) && !halted) return false;
  chosen.assign(m, 0);
  if (found) {
    for (int j = 0; j < m; ++j) chosen[j] = glp_mip_col_val(lp, j + 1) > 0.5;
  } else {
    // Stopped before the first solution was offered: it stands.
    for (int f : start_) chosen[f] = 1;
  }
  stopped = ret != 0 || status != GLP_OPT || stopped_;
  // The root's relaxation bounds the optimum even before the search has a node bound.
  const double best = found ? glp_mip_obj_val(lp) : std::numeric_limits<double>::infinity();
  const double searchBound = std::max(std::min(bound_, best), rootBound_);
  lowerBound = (stopped ? searchBound : best) / scale_;
  return true;
}

// The tree over the document's points from the chosen full trees over the distinct points.
void Assemble(const std::vector<FPOINT>& points, const std::vector<int>& firstCopy,
              const std::vector<int>& terminalOf, const std::vector<FullSteinerTree>& fsts,
              const std::vector<char>& chosen, OptimalSteinerTree& tree) {
  const int n = static_cast<int>(points.size());
  for (std::size_t f = 0; f < fsts.size(); ++f) {
    if (!chosen[f]) continue;
    const FullSteinerTree& fst = fsts[f];
    const int k = static_cast<int>(fst.terminals.size());
    const int base = n + static_cast<int>(tree.steinerPoints.size());
    tree.steinerPoints.insert(tree.steinerPoints.end(), fst.steinerPoints.begin(),
                              fst.steinerPoints.end());
    auto global = [&](int node) {
      return node < k ? firstCopy[fst.terminals[node]] : base + node - k;
    };
    for (auto [a, b] : fst.edges) tree.edges.push_back({global(a), global(b)});
  }
  for (int i = 0; i < n; ++i)
    if (firstCopy[terminalOf[i]] != i) tree.edges.push_back({firstCopy[terminalOf[i]], i});
  tree.length = 0.0;
  for (auto [a, b] : tree.edges) {
    const DPOINT p = a < n ? DPOINT{points[a].x, points[a].y} : tree.steinerPoints[a - n];
    const DPOINT q = b < n ? DPOINT{points[b].x, points[b].y} : tree.steinerPoints[b - n];
    tree.length += std::hypot(p.x - q.x, p.y - q.y);
  }
}

SmtResult Solve(const std::vector<FPOINT>& points, const SmtOptions& options) {
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline =
      options.seconds > 0.0 ? start + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(options.seconds))
                            : Clock::time_point::max();
  SmtResult result;
  OptimalSteinerTree& tree = result.tree;
  const int n = static_cast<int>(points.size());
  // Coincident points are one terminal: the first copy stands for them all.
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    if (points[a].x != points[b].x) return points[a].x < points[b].x;
    if (points[a].y != points[b].y) return points[a].y < points[b].y;
    return a < b;
  });
  std::vector<int> terminalOf(n), firstCopy;
  std::vector<DPOINT> distinct;
  for (int k = 0; k < n; ++k) {
    const int i = order[k];
    if (k == 0 || points[i].x != points[order[k - 1]].x || points[i].y != points[order[k - 1]].y) {
      distinct.push_back({points[i].x, points[i].y});
      firstCopy.push_back(i);
    }
    terminalOf[i] = static_cast<int>(distinct.size()) - 1;
  }
  // The FST network, near the optimum and quick: the search's first solution, and the tree kept
  // when the limit stops a search whose best is longer.
  SteinerTree network;
  FstControl control;
  control.cancel = options.cancel;
  const bool haveNetwork =
      n >= 3 && BuildFstNetwork(points.data(), n, network, {}, control) == EFstStatus::kDone;
  FstLimits limits;
  limits.deadline = deadline;
  limits.cancel = options.cancel;
  if (options.progress) limits.kept = &options.progress->fsts;
  limits.threads = options.threads;
  limits.maxBytes = options.generationBytes;
  FstSet set = GenerateFsts(distinct, limits);
  result.fstSeconds = Seconds(start);
  result.mstLength = set.mstLength;
  if (set.status == FstStatus::kCancelled) {
    result.status = SmtStatus::kCancelled;
    return result;
  }
  // The size limit stops the search as the clock does.
  tree.sizeLimit = set.status == FstStatus::kSizeLimit;
  const bool generationStopped = set.status == FstStatus::kStopped || tree.sizeLimit;
  const int d = static_cast<int>(distinct.size());
  std::vector<char> chosen(set.fsts.size(), 0);
  tree.fsts = static_cast<int>(set.fsts.size());
  double lowerBound = 0.0;
  const bool spanningOnly = d <= 2 || static_cast<int>(set.fsts.size()) == d - 1;
  if (generationStopped || spanningOnly) {
    // Without full trees of three or more the spanning tree is the answer; a stopped generation
    // leaves the spanning tree (complete before any full tree) and the Steiner ratio's bound.
    for (int j = 0; j < d - 1 && j < static_cast<int>(set.fsts.size()); ++j) chosen[j] = 1;
    result.stopped = generationStopped;
    lowerBound = result.stopped ? kSteinerRatioBound * set.mstLength : set.mstLength;
  } else {
    const Clock::time_point concatStart = Clock::now();
    std::vector<int> first(d - 1);
    for (int j = 0; j < d - 1; ++j) first[j] = j;
    if (haveNetwork) {
      std::vector<int> fromNetwork = StartFromTree(network, terminalOf, d, set.fsts);
      if (Length(set.fsts, fromNetwork) < Length(set.fsts, first)) first = std::move(fromNetwork);
    }
    Concatenation concatenation(d, set.fsts, std::move(first), options, deadline);
    const bool solved = concatenation.Solve(chosen, lowerBound, result.stopped);
    result.rounds = concatenation.Rounds();
    result.cuts = concatenation.Cuts();
    result.nodes = concatenation.Nodes();
    if (!solved) {
      result.status = SmtStatus::kSolverFailed;
      return result;
    }
    result.concatSeconds = Seconds(concatStart);
  }
  Assemble(points, firstCopy, terminalOf, set.fsts, chosen, tree);
  if (result.stopped && haveNetwork && network.length < tree.length) {
    tree.steinerPoints = std::move(network.steinerPoints);
    tree.edges = std::move(network.edges);
    tree.length = network.length;
  }
  tree.optimal = !result.stopped;
  // A stop before the first relaxation still leaves the Steiner ratio's bound.
  if (result.stopped) lowerBound = std::max(lowerBound, kSteinerRatioBound * set.mstLength);
  tree.lowerBound = tree.optimal ? tree.length : std::min(lowerBound, tree.length);
  tree.timeMs = static_cast<std::uint32_t>(std::min(Seconds(start) * 1000.0, 4e9));
  return result;
}

}  // namespace

SmtResult SolveSteinerMinimalTree(const std::vector<FPOINT>& points, const SmtOptions& options) {
  SmtResult result;
  if (points.size() > static_cast<std::size_t>(kMaxNodes)) {
    result.status = SmtStatus::kTooManyPoints;
    return result;
  }
  try {
    return Solve(points, options);
  } catch (const std::bad_alloc&) {
    result.status = SmtStatus::kOutOfMemory;
    return result;
  }
}

void ReleaseSolverThreadState() {
  glp_free_env();
}
