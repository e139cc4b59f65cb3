#include "steiner/exact/Concatenation.h"

#include <glpk.h>

#include <algorithm>
#include <csetjmp>
#include <limits>

#include "steiner/exact/FstStart.h"
#include "steiner/exact/SubtourSeparation.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

struct GlpkGuard {
  std::jmp_buf env;
};

// How often a long simplex reports its progress, in milliseconds: each report is a chance to
// stop it. The library's own search reports at its default pace, half a second.
constexpr int kReportMilliseconds = 100;

// The hypergraph spanning tree problem over the full trees, and the subtour rows found so far.
class Concatenation {
 public:
  Concatenation(int terminals, const std::vector<FullSteinerTree>& fsts, std::vector<int> start,
                const SmtOptions& options, Clock::time_point deadline,
                const ConcatenationProgress& progress, const FstPairs& incompatible)
      : n_(terminals),
        fsts_(fsts),
        start_(std::move(start)),
        options_(options),
        deadline_(deadline),
        progress_(progress),
        incompatible_(incompatible),
        separation_(terminals, fsts),
        byTerminal_(separation_.ByTerminal()) {
    double total = 0.0;
    for (const FullSteinerTree& fst : fsts) total += fst.length;
    if (total > 0.0) scale_ = 1e6 * static_cast<double>(fsts.size()) / total;
    for (int f : start_) startLength_ += fsts[f].length;
  }
  ~Concatenation() {
    if (lp_) glp_delete_prob(lp_);
  }
  Concatenation(const Concatenation&) = delete;
  Concatenation& operator=(const Concatenation&) = delete;

  // False when the solver reported a failure.
  bool Solve(std::vector<char>& chosen, double& lowerBound, bool& stopped);
  // How a jump out of the library came back.
  static constexpr int kFailed = 1, kInterrupted = 2;
  // The counts and times of the solve.
  void Tell(ConcatenationOutcome& out) const {
    out.rounds = rounds_;
    out.cuts = cuts_;
    out.nodes = nodes_;
    out.fixed = fixed_;
    out.pairRows = pairRows_;
    out.rootSeconds = rootSeconds_;
    out.separationSeconds = separationSeconds_;
    out.searchSeconds = searchSeconds_;
  }

 private:
  static void Callback(glp_tree* tree, void* info) {
    static_cast<Concatenation*>(info)->OnCallback(tree);
  }
  // The library's output, read for nothing but the chance to stop a simplex that runs long: a
  // stop then leaves the library at once, which frees all of its state (see Solve).
  static int OnOutput(void* info, const char*) {
    Concatenation* self = static_cast<Concatenation*>(info);
    if (self->StopRequested()) std::longjmp(self->guard_.env, kInterrupted);
    return 1;  // nothing is printed: quelvo-cli writes its JSON to standard output
  }
  void KeepWhatIsProven(std::vector<char>& chosen, double& lowerBound) const;
  void OnCallback(glp_tree* tree);
  static constexpr double kSlack = 1e-6;
  static constexpr int kSlackRounds = 3;
  void DropSlackRows(glp_prob* lp, int firstCut);
  void ImproveStart(std::vector<int> tree);
  static constexpr double kFixMargin = 1e-9;
  void FixByReducedCosts(glp_prob* lp);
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
  // The rows of the incompatible pairs that x violates. They are left to the search: at the
  // root of a uniform field the subtour rows alone end with none violated, while adding them
  // round by round only lengthened the cutting loop; on a lattice the search's relaxations
  // violate them, and they halve its work there.
  static constexpr double kPairViolation = 1e-6;
  void AddPairRows(glp_prob* lp) {
    for (auto [a, b] : incompatible_)
      if (x_[a] + x_[b] > 1.0 + kPairViolation) {
        row_.assign({{a, 1.0}, {b, 1.0}});
        AddRow(lp, row_, GLP_UP, 1.0);
        ++pairRows_;
      }
  }
  void AddSubtourRow(glp_prob* lp, const std::vector<int>& set) {
    ++cuts_;
    sparse_ = separation_.Sparsest(set);
    AddRow(lp, sparse_.terms, sparse_.atLeast ? GLP_LO : GLP_UP, sparse_.bound);
  }
  // Tells the progress the best tree and the bound so far, both in the objective's scale.
  void Publish(double best, double bound) const {
    if (progress_) progress_(std::min(best / scale_, startLength_), bound / scale_, nodes_);
  }

  int n_;
  const std::vector<FullSteinerTree>& fsts_;
  std::vector<int> start_;  // a spanning tree of full trees, the search's first solution
  const SmtOptions& options_;
  Clock::time_point deadline_;
  const ConcatenationProgress& progress_;
  const FstPairs& incompatible_;
  SubtourSeparation separation_;
  const std::vector<std::vector<int>>& byTerminal_;  // the full trees through each terminal
  bool heuristicGiven_ = false;
  int rounds_ = 0, cuts_ = 0, nodes_ = 0, fixed_ = 0, pairRows_ = 0;
  double rootSeconds_ = 0.0, separationSeconds_ = 0.0, searchSeconds_ = 0.0;
  bool stopped_ = false;
  double bound_ = -std::numeric_limits<double>::infinity();
  double scale_ = 1.0;        // the simplex's tolerances are absolute: trees differ by far less
  double startLength_ = 0.0;  // of the first solution
  double rootBound_ = 0.0;    // the root relaxation's value, scaled
  // The search's best solution so far, as flags per tree, and its value, scaled; empty before.
  std::vector<char> incumbent_;
  double incumbentValue_ = std::numeric_limits<double>::infinity();
  Clock::time_point rootStart_, searchStart_;
  bool searching_ = false;
  GlpkGuard guard_;
  std::vector<int> ind_;
  std::vector<double> val_;
  // The solve's storage (see SolveProgram).
  glp_prob* lp_ = nullptr;
  std::vector<std::pair<int, double>> row_;
  std::vector<int> slackRounds_, drop_;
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

// A spanning tree shorter than the first solution takes its place.
void Concatenation::ImproveStart(std::vector<int> tree) {
  if (tree.empty()) return;
  double length = 0.0;
  for (int f : tree) length += fsts_[f].length;
  if (length >= startLength_) return;
  start_ = std::move(tree);
  startLength_ = length;
  Publish(std::numeric_limits<double>::infinity(), rootBound_);
}

// Every solution with a tree costs at least the relaxation's value plus the tree's reduced cost
// (duality over the rows so far), so a tree whose reduced cost lifts that above the best tree
// known is in no shorter tree and is fixed at 0; the simplex then leaves it out of its work. The
// margin keeps the simplex's rounding from fixing a tree that could still tie. The first
// solution's own trees are never fixed this way, so it stays a solution.
void Concatenation::FixByReducedCosts(glp_prob* lp) {
  const double limit = startLength_ * scale_ * (1.0 + kFixMargin) - rootBound_;
  const int m = static_cast<int>(fsts_.size());
  for (int j = 1; j <= m; ++j)
    if (glp_get_col_stat(lp, j) == GLP_NL && glp_get_col_dual(lp, j) > limit) {
      glp_set_col_bnds(lp, j, GLP_FX, 0.0, 0.0);
      ++fixed_;
    }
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
  if (progress_) {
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
    const Clock::time_point separating = Clock::now();
    cutSets_ = separation_.Violated(x_, !integral);
    separationSeconds_ += Seconds(separating);
    for (const std::vector<int>& set : cutSets_) AddSubtourRow(lp, set);
    AddPairRows(lp);
  } else if (glp_ios_reason(tree) == GLP_IBINGO) {
    // Kept outside the library, whose state a stop inside a simplex frees.
    incumbent_.resize(m);
    for (int j = 0; j < m; ++j) incumbent_[j] = glp_mip_col_val(lp, j + 1) > 0.5;
    incumbentValue_ = glp_mip_obj_val(lp);
  } else if (glp_ios_reason(tree) == GLP_IHEUR && !heuristicGiven_) {
    heuristicGiven_ = true;
    heuristic_.assign(m + 1, 0.0);
    for (int f : start_) heuristic_[f + 1] = 1.0;
    glp_ios_heur_sol(tree, heuristic_.data());
  }
}

void OnGlpkError(void* info) {
  std::longjmp(static_cast<GlpkGuard*>(info)->env, Concatenation::kFailed);
}

// What a search stopped anywhere keeps: its best solution (the first one before the search found
// a better), and the bound of the last relaxations it completed, the root's or the search's
// nodes' (never the value of a simplex it left unfinished).
void Concatenation::KeepWhatIsProven(std::vector<char>& chosen, double& lowerBound) const {
  const bool found = !incumbent_.empty();
  if (found) {
    chosen = incumbent_;
  } else {
    chosen.assign(fsts_.size(), 0);
    for (int f : start_) chosen[f] = 1;
  }
  const double best = found ? incumbentValue_ : std::numeric_limits<double>::infinity();
  lowerBound = std::max(std::min(bound_, best), rootBound_) / scale_;
}

bool Concatenation::Solve(std::vector<char>& chosen, double& lowerBound, bool& stopped) {
  // The reports pass through OnOutput, which also keeps them off standard output.
  glp_term_hook(OnOutput, this);
  glp_term_out(GLP_ON);
  switch (setjmp(guard_.env)) {
    case 0:
      break;
    case kFailed:
      // The library's state after an error is lost; free all of it, the problem with it.
      glp_free_env();
      lp_ = nullptr;
      return false;
    default:
      // So is its state after a stop inside it; what the search proved is kept here.
      glp_free_env();
      lp_ = nullptr;
      if (searching_)
        searchSeconds_ = Seconds(searchStart_);
      else
        rootSeconds_ = Seconds(rootStart_);
      KeepWhatIsProven(chosen, lowerBound);
      stopped = true;
      return true;
  }
  glp_error_hook(OnGlpkError, &guard_);
  const bool ok = SolveProgram(chosen, lowerBound, stopped);
  glp_error_hook(nullptr, nullptr);
  glp_term_hook(nullptr, nullptr);
  glp_term_out(GLP_OFF);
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
  // The subtour rows of pairs (at most one tree joins two terminals) are left to the separation
  // like the others: most are never tight, and every row slows every solve.
  //
  // The root's cutting loop without the search around it. Every column starts at its lower
  // bound 0 with a cost of at least 0, so the first basis (the rows' slacks) is dual feasible,
  // and the dual simplex goes on from the last basis, which the new rows leave dual feasible
  // (much faster here than the search's own re-solves). Bounded by the rounds and the clock;
  // each relaxation's value is a lower bound.
  glp_smcp smcp;
  glp_init_smcp(&smcp);
  smcp.msg_lev = GLP_MSG_ON;  // for the reports, each a chance to stop (see OnOutput)
  smcp.out_frq = kReportMilliseconds;
  smcp.meth = GLP_DUAL;
  // At the library's own tolerance on the reduced costs, with the costs scaled to about 1e6 a
  // tree, the root took a basis as optimal where a union shorter by 1e-11 of its length was
  // left, which the rounding then kept as the best tree or the fixing by reduced costs cut off.
  smcp.tol_dj = 1e-12;
  x_.assign(m, 0.0);
  const int firstCut = glp_get_num_rows(lp) + 1;
  slackRounds_.clear();
  bool rootStopped = false;
  rootStart_ = Clock::now();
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
    rootBound_ = glp_get_obj_val(lp);
    Publish(std::numeric_limits<double>::infinity(), rootBound_);
    for (int j = 0; j < m; ++j) x_[j] = glp_get_col_prim(lp, j + 1);
    ImproveStart(RoundToTree(n_, fsts_, x_));
    FixByReducedCosts(lp);
    const Clock::time_point separating = Clock::now();
    cutSets_ = separation_.Violated(x_, true);
    separationSeconds_ += Seconds(separating);
    if (cutSets_.empty()) break;
    DropSlackRows(lp, firstCut);
    for (const std::vector<int>& set : cutSets_) AddSubtourRow(lp, set);
    slackRounds_.resize(glp_get_num_rows(lp) - firstCut + 1, 0);
  }
  rootSeconds_ = Seconds(rootStart_);
  if (rootStopped) {
    // The first solution stands; the last relaxation solved bounds the optimum.
    KeepWhatIsProven(chosen, lowerBound);
    stopped = true;
    return true;
  }
  glp_iocp iocp;
  glp_init_iocp(&iocp);
  iocp.msg_lev = GLP_MSG_ON;  // so that its simplex reports too (see OnOutput)
  iocp.out_frq = kReportMilliseconds;
  iocp.presolve = GLP_OFF;
  // The library's rounding heuristic takes an integral point that meets the rows of the program
  // so far, never shown to the callback: the subtour rows are only added where a relaxation
  // violates them, so it could take trees with a cycle, too short to be a tree at all, as the
  // best solution.
  iocp.sr_heur = GLP_OFF;
  // Trees differing in the ninth digit are still different trees.
  iocp.tol_obj = 1e-13;
  iocp.cb_func = &Concatenation::Callback;
  iocp.cb_info = this;
  iocp.tm_lim = MillisecondsLeft();
  searchStart_ = Clock::now();
  searching_ = true;
  const int ret = glp_intopt(lp, &iocp);
  searchSeconds_ = Seconds(searchStart_);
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

}  // namespace

bool Concatenate(int terminals, const std::vector<FullSteinerTree>& fsts, std::vector<int> start,
                 const SmtOptions& options, Clock::time_point deadline,
                 const ConcatenationProgress& progress, ConcatenationOutcome& out,
                 const FstPairs& incompatible) {
  Concatenation concatenation(terminals, fsts, std::move(start), options, deadline, progress,
                              incompatible);
  const bool solved = concatenation.Solve(out.chosen, out.lowerBound, out.stopped);
  concatenation.Tell(out);
  return solved;
}

void ReleaseSolverThreadState() {
  glp_free_env();
}

bool ConcatenationRunsOnSeveralThreads() {
  const char* storage = glp_config("TLS");
  return storage != nullptr && *storage != '\0';
}
