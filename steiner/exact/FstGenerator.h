#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "geometry/PointGrid.h"
#include "geometry/SteinerGeometry.h"
#include "steiner/exact/ArcHalving.h"
#include "steiner/exact/BottleneckDistance.h"
#include "steiner/exact/ConnectionBound.h"
#include "steiner/exact/FstReuse.h"
#include "steiner/exact/KnownTreeBound.h"
#include "steiner/exact/OutsideReach.h"
#include "steiner/exact/SteinerFst.h"
#include "steiner/exact/TerminalGrid.h"
#include "steiner/exact/TerminalHull.h"

// The generation of the full trees behind GenerateFsts: the pruning tests in FstPruning.cpp, the
// folding of equal steps in FstFolding.cpp, the construction and pairing of the parts in
// FstGenerator.cpp.
namespace fst_generation {

using namespace steiner_geometry;

// For the pairing's filters, which keep a margin far wider than the last bit hypot would get
// right: the plain square root is several times faster.
inline double RoughDistance(DPOINT a, DPOINT b) {
  return std::sqrt(SquaredDistance(a, b));
}

// The first and the last of 0 to count - 1 for which passes() holds; false when none does. Only
// the outermost ones move the ends of an arc, so the ones between are not tried.
template <class Passes>
bool OutermostPassing(int count, Passes&& passes, int& first, int& last) {
  first = 0;
  while (first < count && !passes(first)) ++first;
  if (first == count) return false;
  last = count - 1;
  while (last > first && !passes(last)) --last;
  return true;
}

// Splits the step's feasible arc into `count` equal pieces and shrinks it to the outermost ones
// for which passes(a, b, reach) holds, a and b the piece's ends and `reach` the farthest a point
// of a piece lies from its middle (half its chord); false when none passes.
template <class Passes>
bool ShrinkToPassingPieces(ArcStep& step, int count, Passes&& passes) {
  return ShrinkByHalvingPieces(step, count, 0.0, 0, passes);
}

// Two lengths this close are taken as equal: far below any difference between trees that the
// double lengths can tell apart, far above their rounding.
constexpr double kTie = 1e-12;

class FstGenerator {
 public:
  FstGenerator(const std::vector<DPOINT>& points, const FstLimits& limits)
      : pts_(points),
        limits_(limits),
        // The spanning tree is the fallback answer, so only a cancel stops it.
        bsd_(points, [this] { return limits_.cancel && limits_.cancel->load(); }) {}

  FstSet Run();

 private:
  // What one thread works with: the scratch of the tests, and a known tree the shared table had
  // no room for.
  struct Worker {
    Worker(const std::vector<DPOINT>& points, const BottleneckDistance& bottleneck)
        : connection(points, bottleneck) {}
    ConnectionBound connection;
    std::vector<int> merged;
    KnownTreeBound::Known scratch;
    struct NearAnchor {
      int v;
      double key;    // their distance less twice their bottleneck distance
      double bound;  // their bottleneck distance
    };
    std::vector<NearAnchor> near;
    std::uint32_t visits = 0;  // work done, for the looks at the clock
  };
  // What one task makes, joined to the generation's lists in task order. A step's terminal set
  // is in `pool` here until then.
  struct Made {
    std::vector<ArcStep> steps;
    std::vector<int> pool;
    std::vector<FullSteinerTree> trees;
    std::size_t counted = 0;  // bytes in the tally
  };

  // A child is a terminal (code >= 0) or an equilateral point (code -1 - index).
  static bool IsTerminal(int code) { return code >= 0; }
  const ArcStep& Step(int code) const { return eqs_[-1 - code]; }
  DPOINT Position(int code) const { return IsTerminal(code) ? pts_[code] : Step(code).e; }
  std::span<const int> Terminals(int code) const {
    if (IsTerminal(code)) return {pool_.data() + code, 1};  // the pool starts with 0 to n - 1
    const ArcStep& s = Step(code);
    return {pool_.data() + s.first, static_cast<std::size_t>(s.count)};
  }
  DPOINT Middle(int code) const { return IsTerminal(code) ? pts_[code] : Step(code).middle; }
  double Reach(int code) const { return IsTerminal(code) ? 0.0 : Step(code).reach; }
  double Far(int code) const { return IsTerminal(code) ? 0.0 : Step(code).far; }
  // The first and last of its terminals on the hull's boundary, as TerminalHull places them.
  int HullFirst(int code) const {
    return IsTerminal(code) ? hull_.Place(code) : Step(code).hullFirst;
  }
  int HullLast(int code) const {
    return IsTerminal(code) ? hull_.Place(code) : Step(code).hullLast;
  }

  DPOINT Node(const FullSteinerTree& tree, int node) const {
    const int k = static_cast<int>(tree.terminals.size());
    return node < k ? pts_[tree.terminals[node]] : tree.steinerPoints[node - k];
  }
  bool Stopped() const {
    if (limits_.cancel && limits_.cancel->load(std::memory_order_relaxed)) return true;
    return std::chrono::steady_clock::now() >= limits_.deadline;
  }
  // Looked at for every part and every pair a pairing visits, and for every step tried as part
  // of a full tree: on sets with many equal distances (a lattice) a single part meets millions
  // of others, so looking only once per part can come seconds late. The clock, the cancel and
  // the size limit stop every thread.
  bool Halted(Worker& w) {
    if (halted_.load(std::memory_order_relaxed)) return true;
    if ((++w.visits & 1023) != 0) return false;
    if (Stopped())
      Halt(FstStatus::kStopped);
    else if (base_ + tally_.load(std::memory_order_relaxed) > limits_.maxBytes)
      Halt(FstStatus::kSizeLimit);
    return halted_.load(std::memory_order_relaxed);
  }
  // The first reason given wins.
  void Halt(FstStatus why) {
    int expected = static_cast<int>(FstStatus::kComplete);
    stop_.compare_exchange_strong(expected, static_cast<int>(why));
    halted_.store(true);
  }
  // Takes `bytes` more into the tally, or stops the generation at its size limit when they
  // would not fit; taken before the memory is, so the limit holds on every thread.
  bool Reserve(std::size_t bytes);
  // Room for `more` entries in a task's list, grown as push_back would grow it.
  template <class T>
  bool Grow(std::vector<T>& list, std::size_t more, Made& made);
  double CrossBottleneck(std::span<const int> a, std::span<const int> b) const;
  bool Combine(Worker& w, int p, int q, double bound, ArcStep& step);
  std::uint64_t Signature(int code) const {
    return IsTerminal(code) ? std::uint64_t{1} << (code & 63) : Step(code).signature;
  }
  bool CutLunes(ArcStep& step, DPOINT x, double tx) const;
  bool NarrowEdgeToChild(ArcStep& step, int childCode, double bound,
                         std::span<const int> others) const;
  bool CutChildLunes(ArcStep& step, const ArcStep& child, bool first) const;
  bool LuneHolds(DPOINT u, DPOINT v, double reach) const;
  bool CutBySubtreeBound(Worker& w, ArcStep& step, const std::vector<int>& set);
  bool CutByOutsideReach(ArcStep& step, std::span<const int> set) const;
  const KnownTreeBound::Known& KnownTree(Worker& w, std::span<const int> set);
  void TryFullTrees(Worker& w, int code, Made& made);
  bool Walk(DPOINT x, int xNode, int child, FullSteinerTree& tree) const;
  bool PassesBottleneck(const FullSteinerTree& tree) const;
  bool PassesBottleneckMst(Worker& w, const FullSteinerTree& tree);
  bool PassesKnownTree(Worker& w, const FullSteinerTree& tree);
  bool PassesLunes(const FullSteinerTree& tree) const;
  static std::size_t Bytes(const FullSteinerTree& tree) {
    return sizeof(tree) + tree.terminals.capacity() * sizeof(int) +
           tree.steinerPoints.capacity() * sizeof(DPOINT) +
           tree.edges.capacity() * sizeof(std::pair<int, int>);
  }
  void Keep(FullSteinerTree&& tree) {
    fstBytes_ += Bytes(tree);
    out_.fsts.push_back(std::move(tree));
    if (limits_.kept) limits_.kept->store(static_cast<int>(out_.fsts.size()));
  }
  // Of the full trees over one terminal set only the shortest can be part of a Steiner minimal
  // tree (a longer one would be swapped for it), and of equal ones any: the first is kept.
  void KeepShortestPerSet(std::size_t from);

  const std::vector<DPOINT>& pts_;
  // Each terminal's bit in the parts' signatures is its own.
  const bool exactSignatures_ = pts_.size() <= 64;
  FstLimits limits_;
  BottleneckDistance bsd_;
  // No Steiner point of a Steiner minimal tree lies outside it (TerminalHull.h).
  TerminalHull hull_{pts_};
  // Where the points fall into groups far apart (OutsideReach.h); built once the spanning tree
  // is. A generation that uses it neither reuses nor is left for reuse: what it cuts depends on
  // terminals farther from a step than the reuse's argument looks.
  std::optional<OutsideReach> outside_;
  bool OutsideActive() const { return outside_ && outside_->Active(); }
  // Its share of the size limit: beyond it a known tree is built each time it is asked for.
  KnownTreeBound known_{pts_, limits_.maxBytes / 4};
  std::vector<int> pts_index_;  // i at i: each terminal's set of one
  std::vector<ArcStep> eqs_;
  // Steps over one terminal set with one equilateral point and one circle are one part: every
  // later step and full tree sees them alike but for the way down to their terminals. The first
  // stands for them all, over the span of all their feasible arcs; the others follow it here
  // (the index in eqs_ of the next, -1 after the last) and are no part of their own.
  std::vector<int> nextMember_;
  // Whether any step was folded into another: such a generation is not left for reuse, since
  // its parts' arcs span steps that the next one would not take over with them.
  bool folded_ = false;
  // Fold the steps eqs_[from] on into parts; the parts stand for the steps in `codes`.
  void FoldSameSteps(std::size_t from, std::vector<int>& codes);
  double foldTolerance_ = 0.0;  // positions this close are one
  // What the fold holds for a step while it works.
  static constexpr std::size_t FoldBytes() {
    return sizeof(std::pair<std::uint64_t, int>) + 2 * sizeof(int);
  }
  std::vector<int> pool_;  // 0 to n - 1, then the sorted terminal sets of the steps
  std::vector<std::unique_ptr<Worker>> workers_;
  std::atomic<bool> halted_{false};  // the clock, the cancel or the size limit stopped it
  std::atomic<int> stop_{static_cast<int>(FstStatus::kComplete)};  // why
  // Bytes held: base_ by the generation's lists (set between the parallel parts), tally_ by
  // the tasks' lists not yet joined and the known trees.
  std::size_t base_ = 0, fstBytes_ = 0;
  std::atomic<std::size_t> tally_{0}, peak_{0};
  TerminalGrid terminalGrid_;
  // Each part has an anchor, the terminal of its set nearest to its feasible arc, which every
  // feasible point is within `slack` of. The bottleneck distance is an ultrametric no larger
  // than between any two terminals of two sets, so the anchors' bottleneck distance bounds how
  // far apart two combinable parts can be.
  int Anchor(int code) const { return IsTerminal(code) ? code : Step(code).anchor; }
  double AnchorSlack(int code) const { return IsTerminal(code) ? 0.0 : Step(code).anchorSlack; }
  void SetAnchor(ArcStep& step, std::span<const int> set) const;
  // The parts standing for k terminals, listed by anchor.
  // What the pairing reads of a part, kept together for the innermost loop.
  struct Part {
    int code;
    int first, count;  // its terminal set in the pool
    std::uint64_t signature;
    DPOINT middle;
    double reach, slack;
    DPOINT position;
    double far;
    // The directions in which the part's edge up the tree can leave its Steiner point: `half`
    // either side of `heading`, in [-pi, pi). Any direction for a terminal.
    double heading, half;
  };
  Part MakePart(int code) const {
    const std::span<const int> set = Terminals(code);
    return {code,
            static_cast<int>(set.data() - pool_.data()),
            static_cast<int>(set.size()),
            Signature(code),
            Middle(code),
            Reach(code),
            AnchorSlack(code),
            Position(code),
            Far(code),
            IsTerminal(code) ? 0.0 : Step(code).heading,
            IsTerminal(code) ? kPi : Step(code).half};
  }
  // At the Steiner point joining p and q, with q's side 120 degrees counterclockwise of p's
  // (turn = kArc) or clockwise (-kArc), the edges up from the children leave in directions that
  // differ by exactly that turn: the arc sees both children at 120 degrees.
  static bool HeadingsMeet(const Part& p, const Part& q, double turn) {
    double d = q.heading - p.heading - turn;
    if (d >= kPi) d -= 2.0 * kPi;
    if (d < -kPi) d += 2.0 * kPi;
    return std::abs(d) <= p.half + q.half + kHeadingSlack;
  }
  static constexpr double kHeadingSlack = 1e-6;
  bool Compatible(const Part& p, const Part& q, double& bound) const;
  bool NarrowerThan(double distance, const int* set, int count) const;
  static bool TooFar(const Part& p, const Part& q, double boundAbove);
  // Anchor a's parts are parts[start[a]] to parts[start[a + 1] - 1], by heading.
  struct ByAnchor {
    std::vector<Part> parts;
    std::vector<double> headings;  // the parts' headings, for the searches
    std::vector<int> start;
    std::vector<int> byX;        // each anchor's parts by the middle's x, in the same ranges
    std::vector<double> slack;   // the largest anchor slack per anchor
    std::vector<double> reach;   // the largest reach per anchor
    std::vector<double> half;    // the largest half range of headings per anchor
    std::vector<int> withParts;  // the anchors with parts
    double maxSlack = 0.0;
    PointGrid grid;  // the anchors with parts
  };
  void BuildByAnchor(ByAnchor& out, const std::vector<int>& codes) const;
  static std::size_t Bytes(const ByAnchor& list);
  // What BuildByAnchor will hold for `codes` parts.
  std::size_t ByAnchorBytes(std::size_t codes) const;
  std::size_t Footprint(const std::vector<ByAnchor>& anchors,
                        const std::vector<std::vector<int>>& bySize) const;
  // Whether `more` bytes fit beside what is held; stops the generation at its size limit if not.
  bool Room(std::size_t more);
  // The parts of i terminals in `mine` anchored at u, paired with those of k - i terminals.
  void PairAnchor(Worker& w, int i, int k, int u, const ByAnchor& mine, const ByAnchor& others,
                  Made& made);
  void PairWithAnchor(Worker& w, const Part& part, int i, int k, const ByAnchor& others, int v,
                      double need, double boundAbove, Made& made);
  // Joins the tasks' steps to the lists, in task order; false when they do not fit.
  bool JoinSteps(std::vector<Made>& made, std::vector<int>& codes);
  template <class Visit>
  static void ForHeadings(const ByAnchor& list, int anchor, double centre, double half,
                          Visit&& visit);
  // Calls visit(root) for the terminals that could be the root of a full tree over `code`: at
  // most their bottleneck distance from the part's feasible points.
  template <class Visit>
  void NearRoots(int code, Visit&& visit) const;
  FstSet out_;

  // The reuse of the generation before (FstReuse.h, which also holds these definitions).
  bool reuse_ = false;
  FstMove move_;
  std::vector<char> madeStep_;    // per step: made anew (not taken over)
  std::vector<char> listed_;      // per terminal, then per step: starts pairings of its own
  std::vector<double> diameter_;  // per step: the largest bottleneck distance in its set
  std::vector<int> codeOfOld_;    // each old step's code now, 0 when it has none
  std::vector<int> oldOfCode_;    // per step: the old step it equals, 0 when none
  bool Changed(int code) const {
    return IsTerminal(code) ? move_.changed[code] : madeStep_[-1 - code];
  }
  bool Listed(int code) const {
    return IsTerminal(code) ? listed_[code] : listed_[pts_.size() - 1 - code];
  }
  double Diameter(int code) const { return IsTerminal(code) ? 0.0 : diameter_[-1 - code]; }
  // A moved point's old or new place is within reach of the lune tests of a pairing of `code`
  // whose edges are no longer than `longest`.
  bool NearMoved(int code, double longest) const;
  // Whether the lune tests of pairing p and q, `bound` as Compatible gives it, can see a moved
  // point.
  bool SeesMoved(int p, int q, double bound) const {
    const double longest = std::max({bound, Diameter(p), Diameter(q)});
    return NearMoved(p, longest) || NearMoved(q, longest);
  }
  // Whether a pairing of listed part p (of i terminals) with q (of k - i) is made from p's side.
  bool MadeFromHere(int i, int k, int p, int q) const {
    if (!Listed(q)) return true;
    return i < k - i || (i == k - i && q > p);
  }
  void PlanReuse();
  // The steps over k terminals taken over from the generation before, into eqs_ and `codes`.
  void TakeOverSteps(std::size_t k, std::vector<int>& codes);
  // What the steps from `from` on (made anew when `made`) need for the pairings after.
  void MarkSteps(std::size_t from, bool made);
  // The old step that a step made anew over unchanged children equals, 0 when none.
  int SameOldStep(const ArcStep& step) const;
  // Per old step's first child, its steps over it: for SameOldStep.
  std::vector<std::vector<int>> oldByFirst_;
  void Remember(std::vector<std::vector<int>>& bySize);
};

}  // namespace fst_generation
