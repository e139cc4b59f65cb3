#include "steiner/exact/SteinerFst.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>

#include "geometry/PointGrid.h"
#include "geometry/SteinerGeometry.h"
#include "steiner/exact/BottleneckDistance.h"
#include "steiner/exact/ConnectionBound.h"

namespace {

using namespace steiner_geometry;

// For the pairing's filters, which keep a margin far wider than the last bit hypot would get
// right: the plain square root is several times faster.
double RoughDistance(DPOINT a, DPOINT b) {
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

class FstGenerator {
 public:
  FstGenerator(const std::vector<DPOINT>& points, const FstLimits& limits)
      : pts_(points),
        limits_(limits),
        // The spanning tree is the fallback answer, so only a cancel stops it.
        bsd_(points, [this] { return limits_.cancel && limits_.cancel->load(); }),
        connection_(points, bsd_) {}

  FstSet Run();

 private:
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
  // of others, so looking only once per part can come seconds late.
  bool Halted() {
    if (!halted_ && (++visits_ & 1023) == 0) halted_ = Stopped();
    return halted_;
  }
  double CrossBottleneck(std::span<const int> a, std::span<const int> b) const;
  bool Combine(int p, int q, double bound, ArcStep& step);
  std::uint64_t Signature(int code) const {
    return IsTerminal(code) ? std::uint64_t{1} << (code & 63) : Step(code).signature;
  }
  bool CutLunes(ArcStep& step, DPOINT x, double tx) const;
  bool NarrowEdgeToChild(ArcStep& step, const ArcStep& child, double bound,
                         std::span<const int> others) const;
  bool LuneHolds(DPOINT u, DPOINT v, double reach) const;
  bool CutBySubtreeBound(ArcStep& step, const std::vector<int>& set);
  void TryFullTrees(int code);
  bool Walk(DPOINT x, int xNode, int child, FullSteinerTree& tree) const;
  bool PassesBottleneck(const FullSteinerTree& tree) const;
  bool PassesBottleneckMst(const FullSteinerTree& tree);
  bool PassesLunes(const FullSteinerTree& tree) const;
  void Keep(FullSteinerTree&& tree) {
    out_.fsts.push_back(std::move(tree));
    if (limits_.kept) limits_.kept->store(static_cast<int>(out_.fsts.size()));
  }

  const std::vector<DPOINT>& pts_;
  FstLimits limits_;
  BottleneckDistance bsd_;
  std::vector<int> pts_index_;  // i at i: each terminal's set of one
  std::vector<ArcStep> eqs_;
  std::vector<int> pool_;     // 0 to n - 1, then the sorted terminal sets of the steps
  std::uint32_t visits_ = 0;  // work done since the start, for the looks at the clock
  bool halted_ = false;       // the clock or the cancel stopped the generation
  PointGrid terminalGrid_;
  // Each part has an anchor, the terminal of its set nearest to its feasible arc, which every
  // feasible point is within `slack` of. The bottleneck distance is an ultrametric no larger
  // than between any two terminals of two sets, so the anchors' bottleneck distance bounds how
  // far apart two combinable parts can be.
  int Anchor(int code) const { return IsTerminal(code) ? code : Step(code).anchor; }
  double AnchorSlack(int code) const { return IsTerminal(code) ? 0.0 : Step(code).anchorSlack; }
  void SetAnchor(ArcStep& step) const;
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
  struct NearAnchor {
    int v;
    double key;    // their distance less twice their bottleneck distance
    double bound;  // their bottleneck distance
  };
  void PairWithAnchor(const Part& part, int i, int k, const ByAnchor& others, int v, double need,
                      double boundAbove, std::vector<int>& made);
  template <class Visit>
  static void ForHeadings(const ByAnchor& list, int anchor, double centre, double half,
                          Visit&& visit);
  // Calls visit(root) for the terminals that could be the root of a full tree over `code`: at
  // most their bottleneck distance from the part's feasible points.
  template <class Visit>
  void NearRoots(int code, Visit&& visit) const;
  FstSet out_;
  std::vector<int> merged_;
  ConnectionBound connection_;
};

double FstGenerator::CrossBottleneck(std::span<const int> a, std::span<const int> b) const {
  double best = std::numeric_limits<double>::infinity();
  for (int u : a)
    for (int v : b) best = std::min(best, bsd_(u, v));
  return best;
}

// The equilateral point of p and q (right of p->q) and where on its Steiner arc the Steiner point
// can lie: no edge between two parts is longer than their bottleneck distance, and from the
// Steiner point each child's own arc must be in sight through the child's equilateral point.
// The tests that do not depend on the side: disjoint terminal sets, and feasible arcs no farther
// apart than twice the least bottleneck distance between the sets (both Steiner points are
// within it of the new one). Gives that distance in `bound`.
bool FstGenerator::Compatible(const Part& p, const Part& q, double& bound) const {
  const int* tp = pool_.data() + p.first;
  const int* tq = pool_.data() + q.first;
  if (p.signature & q.signature) {
    for (int i = 0, j = 0; i < p.count && j < q.count;) {
      if (tp[i] == tq[j]) return false;
      tp[i] < tq[j] ? ++i : ++j;
    }
  }
  const double dx = p.middle.x - q.middle.x, dy = p.middle.y - q.middle.y;
  const double reach = p.reach + q.reach, d2 = dx * dx + dy * dy;
  const double half = d2 <= reach * reach ? 0.0 : 0.5 * (std::sqrt(d2) - reach) / (1.0 + kSlack);
  bound = std::numeric_limits<double>::infinity();
  for (int i = 0; i < p.count; ++i)
    for (int j = 0; j < q.count; ++j) {
      bound = std::min(bound, bsd_(tp[i], tq[j]));
      if (bound < half) return false;
    }
  bound *= 1.0 + kSlack;
  return true;
}

// The first tests of Compatible and Combine with an upper bound on the least bottleneck distance
// between the sets, the same for a whole list of parts: those rejected here would be rejected
// there, at a fraction of the cost.
bool FstGenerator::TooFar(const Part& p, const Part& q, double boundAbove) {
  const double b = boundAbove * (1.0 + 2.0 * kSlack);
  const double mx = p.middle.x - q.middle.x, my = p.middle.y - q.middle.y;
  const double reach = p.reach + q.reach + 2.0 * b;
  if (mx * mx + my * my > reach * reach * (1.0 + kSlack)) return true;
  const double dp = b + p.far, dq = b + q.far;
  const double ex = p.position.x - q.position.x, ey = p.position.y - q.position.y;
  return ex * ex + ey * ey > (dp * dp + dq * dq + dp * dq) * (1.0 + 2.0 * kSlack);
}

bool FstGenerator::Combine(int p, int q, double bound, ArcStep& step) {
  const std::span<const int> tp = Terminals(p), tq = Terminals(q);
  // The Steiner point is within bound + Far of each child's point, at 120 degrees between them.
  const double dp = bound + Far(p), dq = bound + Far(q);
  const DPOINT ep = Position(p), eq = Position(q);
  const double dx = ep.x - eq.x, dy = ep.y - eq.y;
  if (dx * dx + dy * dy > (dp * dp + dq * dq + dp * dq) * (1.0 + kSlack)) return false;
  // Seen from a child's point the new arc spans 60 degrees of directions, which must meet the
  // child's wedge; the same test as below, before any trigonometry.
  if (const double len = std::sqrt(dx * dx + dy * dy); len > 0.0) {
    if (!IsTerminal(p) && !Step(p).WedgeMeets({-dx / len, -dy / len}, true)) return false;
    if (!IsTerminal(q) && !Step(q).WedgeMeets({dx / len, dy / len}, false)) return false;
  }
  if (!step.Init(Position(p), Position(q))) return false;
  step.LimitDistanceFromP(bound + Far(p));
  step.LimitDistanceFromQ(bound + Far(q));
  if (!IsTerminal(p)) step.LimitToWedgeFromP(Step(p).Directions());
  if (!IsTerminal(q)) step.LimitToWedgeFromQ(Step(q).Directions());
  if (step.t0 > step.t1) return false;
  if (!IsTerminal(p) && !step.CutChildCircle(Position(p), 0.0, Step(p).c)) return false;
  if (!IsTerminal(q) && !step.CutChildCircle(Position(q), kArc, Step(q).c)) return false;
  if (!IsTerminal(p) && !NarrowEdgeToChild(step, Step(p), bound, tq)) return false;
  if (!IsTerminal(q) && !NarrowEdgeToChild(step, Step(q), bound, tp)) return false;
  if (IsTerminal(p) && !CutLunes(step, Position(p), 0.0)) return false;
  if (IsTerminal(q) && !CutLunes(step, Position(q), kArc)) return false;
  merged_.resize(tp.size() + tq.size());
  std::merge(tp.begin(), tp.end(), tq.begin(), tq.end(), merged_.begin());
  if (!CutBySubtreeBound(step, merged_)) return false;
  step.p = p;
  step.q = q;
  return true;
}

bool FstGenerator::CutLunes(ArcStep& step, DPOINT x, double tx) const {
  bool alive = true;
  const double chord = 2.0 * step.r * std::sin(0.5 * (tx == 0.0 ? step.t1 : kArc - step.t0));
  terminalGrid_.Near(x, chord, [&](int z) {
    if (alive) alive = step.CutLune(x, tx, pts_[z]);
  });
  return alive;
}

// The edge from the Steiner point to a child's Steiner point is no longer than `bound` and has no
// terminal inside its lune. Both points move with t by at most their radius per radian, so a
// sample that fails by more than that change over half a sample step rules its neighbourhood out;
// the feasible part shrinks to the samples that may pass.
bool FstGenerator::NarrowEdgeToChild(ArcStep& step, const ArcStep& child, double bound,
                                     std::span<const int> others) const {
  constexpr int kSamples = 16;
  // The child's own edges now also lie on the paths to the other side's terminals. The child's
  // Steiner point moves by child.r per radian of t, a grandchild's by its radius.
  int grand[2] = {child.p, child.q};
  double grandBound[2];
  for (int g = 0; g < 2; ++g)
    grandBound[g] = CrossBottleneck(Terminals(grand[g]), others) * (1.0 + kSlack);
  const double h = (step.t1 - step.t0) / kSamples, move = (step.r + child.r) * 0.5 * h;
  auto passes = [&](int i) {
    const double t = step.t0 + i * h;
    const DPOINT s = step.Point(t), sc = step.ChildPoint(t, child);
    const double d = RoughDistance(s, sc);
    if (d > bound + move) return false;
    if (LuneHolds(s, sc, d - 2.0 * move)) return false;
    for (int g = 0; g < 2; ++g) {
      const bool leaf = IsTerminal(grand[g]);
      const DPOINT sg = leaf ? pts_[grand[g]] : Step(grand[g]).PointFrom(sc);
      const double gmove = (child.r + (leaf ? 0.0 : Step(grand[g]).r)) * 0.5 * h;
      const double dg = RoughDistance(sc, sg);
      if (dg > grandBound[g] + gmove || LuneHolds(sc, sg, dg - 2.0 * gmove)) return false;
    }
    return true;
  };
  int first = 0, last = 0;
  if (!OutermostPassing(kSamples + 1, passes, first, last)) return false;
  const double a = step.t0 + (first - 0.5) * h, b = step.t0 + (last + 0.5) * h;
  step.t0 = std::max(step.t0, a);
  step.t1 = std::min(step.t1, b);
  return true;
}

// Some terminal is closer than `reach` to both u and v.
bool FstGenerator::LuneHolds(DPOINT u, DPOINT v, double reach) const {
  if (reach <= 0.0) return false;
  // Squares, with a margin far wider than their rounding.
  const double r2 = reach * reach * (1.0 - kSlack);
  const DPOINT mid{0.5 * (u.x + v.x), 0.5 * (u.y + v.y)};
  return terminalGrid_.Any(mid, reach, [&](int z) {
    return SquaredDistance(pts_[z], u) < r2 && SquaredDistance(pts_[z], v) < r2;
  });
}

// The subtree below the Steiner point s joins the terminals of `set` and s; in a Steiner minimal
// tree it is no longer than any other way to join them, since the tree without it falls into one
// part per terminal and one holding s: no longer than ConnectionBound's connection of the set and
// s. By Melzak the subtree is |s - e| long. Over pieces of the feasible arc, the shortest
// |s - e| on the piece against the longest such connection there (s within half the piece's
// chord of its middle); the arc shrinks to the pieces that may pass.
bool FstGenerator::CutBySubtreeBound(ArcStep& step, const std::vector<int>& set) {
  constexpr int kPieces = 32;
  connection_.Load(set);
  const double h = (step.t1 - step.t0) / kPieces, reach = 2.0 * step.r * std::sin(0.25 * h);
  auto passes = [&](int piece) {
    const double a = step.t0 + piece * h, b = piece + 1 == kPieces ? step.t1 : a + h;
    const DPOINT middle = step.Point(0.5 * (a + b));
    const double total = connection_.SpanningLength(&middle, reach);
    const double shortest =
        2.0 * step.r * std::min(std::sin(kPi / 3.0 + 0.5 * a), std::sin(kPi / 3.0 + 0.5 * b));
    if (shortest > total * (1.0 + kSlack)) return false;
    return shortest <= (total - connection_.SteinerSavings()) * (1.0 + kSlack);
  };
  int first = 0, last = 0;
  if (!OutermostPassing(kPieces, passes, first, last)) return false;
  const double t0 = step.t0;
  if (first > 0) step.t0 = t0 + first * h;
  if (last < kPieces - 1) step.t1 = t0 + (last + 1) * h;
  return true;
}

// Walks Melzak's construction back from x into the subtree `child` stands for; false when a
// Steiner point falls off its feasible arc or out of order on its line.
bool FstGenerator::Walk(DPOINT x, int xNode, int child, FullSteinerTree& tree) const {
  if (IsTerminal(child)) {
    const auto it = std::lower_bound(tree.terminals.begin(), tree.terminals.end(), child);
    tree.edges.push_back({xNode, static_cast<int>(it - tree.terminals.begin())});
    return true;
  }
  const ArcStep& step = Step(child);
  DPOINT s;
  if (!step.SteinerPointFrom(x, s)) return false;
  const int sNode = static_cast<int>(tree.terminals.size() + tree.steinerPoints.size());
  tree.steinerPoints.push_back(s);
  tree.edges.push_back({xNode, sNode});
  return Walk(s, sNode, step.p, tree) && Walk(s, sNode, step.q, tree);
}

bool FstGenerator::PassesBottleneck(const FullSteinerTree& tree) const {
  const int k = static_cast<int>(tree.terminals.size());
  const int nodes = k + static_cast<int>(tree.steinerPoints.size());
  std::vector<std::vector<int>> adj(nodes);
  for (auto [a, b] : tree.edges) adj[a].push_back(b), adj[b].push_back(a);
  std::vector<int> side, stack;
  std::vector<char> seen(nodes);
  for (auto [a, b] : tree.edges) {
    // Terminals on a's side of the edge, the rest on b's.
    std::fill(seen.begin(), seen.end(), 0);
    seen[b] = 1;
    stack.assign(1, a);
    seen[a] = 1;
    std::vector<int> left, right;
    while (!stack.empty()) {
      const int v = stack.back();
      stack.pop_back();
      if (v < k) left.push_back(tree.terminals[v]);
      for (int w : adj[v])
        if (!seen[w]) seen[w] = 1, stack.push_back(w);
    }
    for (int v = 0; v < k; ++v)
      if (!seen[v] || v == b) right.push_back(tree.terminals[v]);
    const double d = Distance(Node(tree, a), Node(tree, b));
    if (d > CrossBottleneck(left, right) * (1.0 + kSlack)) return false;
  }
  return true;
}

// A full tree longer than the spanning tree of its terminals under bottleneck distances, with
// the Steiner trees of SteinerSavings laid in it, can be replaced by shorter connections.
bool FstGenerator::PassesBottleneckMst(const FullSteinerTree& tree) {
  connection_.Load(tree.terminals);
  const double total = connection_.SpanningLength(nullptr, 0.0);
  if (tree.length > total * (1.0 + kSlack)) return false;
  return tree.length <= (total - connection_.SteinerSavings()) * (1.0 + kSlack);
}

// No terminal lies strictly inside the lune of an edge of a Steiner minimal tree.
bool FstGenerator::PassesLunes(const FullSteinerTree& tree) const {
  for (auto [a, b] : tree.edges) {
    const DPOINT u = Node(tree, a), v = Node(tree, b);
    if (LuneHolds(u, v, Distance(u, v) * (1.0 - kSlack))) return false;
  }
  return true;
}

// Full trees whose root terminal joins the construction `code`; each tree once, from its lowest
// terminal.
void FstGenerator::TryFullTrees(int code) {
  const std::span<const int> set = Terminals(code);
  NearRoots(code, [&](int root) {
    if (root >= set.front()) return;
    FullSteinerTree tree;
    tree.terminals.assign(set.begin(), set.end());
    tree.terminals.insert(tree.terminals.begin(), root);
    if (!Walk(pts_[root], 0, code, tree)) return;
    tree.length = 0.0;
    double shortest = std::numeric_limits<double>::infinity();
    for (auto [a, b] : tree.edges) {
      const double d = Distance(Node(tree, a), Node(tree, b));
      tree.length += d;
      shortest = std::min(shortest, d);
    }
    // Melzak: the tree is as long as the way from the root to the equilateral point.
    const double melzak = Distance(pts_[root], Position(code));
    if (std::abs(tree.length - melzak) > 1e-9 * melzak) return;
    // A Steiner point on a terminal is a degenerate tree; the trees split there cover it.
    if (shortest < 1e-10 * tree.length) return;
    if (!PassesLunes(tree) || !PassesBottleneck(tree) || !PassesBottleneckMst(tree)) return;
    Keep(std::move(tree));
  });
}

void FstGenerator::SetAnchor(ArcStep& step) const {
  double best = std::numeric_limits<double>::infinity();
  for (int a : std::span<const int>(pool_.data() + step.first, step.count)) {
    const double d = Distance(step.middle, pts_[a]);
    if (d < best) best = d, step.anchor = a;
  }
  step.anchorSlack = (best + step.reach) * (1.0 + kSlack);
}

void FstGenerator::BuildByAnchor(ByAnchor& out, const std::vector<int>& codes) const {
  const std::size_t n = pts_.size();
  out.start.assign(n + 1, 0);
  out.slack.assign(n, 0.0);
  out.reach.assign(n, 0.0);
  out.half.assign(n, 0.0);
  out.maxSlack = 0.0;
  for (int code : codes) ++out.start[Anchor(code) + 1];
  for (std::size_t a = 0; a < n; ++a) out.start[a + 1] += out.start[a];
  std::vector<int> fill(out.start.begin(), out.start.end() - 1);
  out.parts.resize(codes.size());
  for (int code : codes) {
    const int a = Anchor(code);
    const Part part = MakePart(code);
    out.parts[fill[a]++] = part;
    out.slack[a] = std::max(out.slack[a], part.slack);
    out.reach[a] = std::max(out.reach[a], part.reach);
    out.half[a] = std::max(out.half[a], part.half);
    out.maxSlack = std::max(out.maxSlack, part.slack);
  }
  // By heading, so a pairing of two steps reads only the headings that can meet; by the
  // middle's x for a terminal's pairings, which read only the window its bounds allow.
  out.withParts.clear();
  out.byX.resize(codes.size());
  for (std::size_t a = 0; a < n; ++a) {
    const int from = out.start[a], to = out.start[a + 1];
    if (from == to) continue;
    out.withParts.push_back(static_cast<int>(a));
    std::sort(out.parts.begin() + from, out.parts.begin() + to, [](const Part& u, const Part& v) {
      return u.heading < v.heading || (u.heading == v.heading && u.code > v.code);
    });
    for (int j = from; j < to; ++j) out.byX[j] = j;
    std::sort(out.byX.begin() + from, out.byX.begin() + to, [&](int u, int v) {
      const Part &pu = out.parts[u], &pv = out.parts[v];
      return pu.middle.x < pv.middle.x || (pu.middle.x == pv.middle.x && pu.code > pv.code);
    });
  }
  out.headings.resize(codes.size());
  for (std::size_t j = 0; j < codes.size(); ++j) out.headings[j] = out.parts[j].heading;
  std::vector<DPOINT> at;
  for (int a : out.withParts) at.push_back(pts_[a]);
  out.grid.Build(at, out.withParts);
}

// Calls visit(part) for the parts of an anchor whose heading is within `half` of `centre`,
// around the circle.
template <class Visit>
void FstGenerator::ForHeadings(const ByAnchor& list, int anchor, double centre, double half,
                               Visit&& visit) {
  const double* first = list.headings.data() + list.start[anchor];
  const double* last = list.headings.data() + list.start[anchor + 1];
  auto range = [&](double lo, double hi) {
    for (const double* it = std::lower_bound(first, last, lo); it != last && *it <= hi; ++it)
      visit(list.parts[it - list.headings.data()]);
  };
  if (half >= kPi) {
    range(-kPi, kPi);
    return;
  }
  const double lo = centre - half, hi = centre + half;
  if (lo < -kPi) {
    range(lo + 2.0 * kPi, kPi);
    range(-kPi, hi);
  } else if (hi >= kPi) {
    range(lo, kPi);
    range(-kPi, hi - 2.0 * kPi);
  } else {
    range(lo, hi);
  }
}

template <class Visit>
void FstGenerator::NearRoots(int code, Visit&& visit) const {
  const int u = Anchor(code);
  const double own = AnchorSlack(code);
  const double radius = bsd_.LongestEdge() * (1.0 + kSlack) + own;
  const std::span<const int> set = Terminals(code);
  terminalGrid_.Near(pts_[u], radius, [&](int v) {
    // Every feasible point is within `own` of the anchor u.
    if (RoughDistance(pts_[u], pts_[v]) - own - bsd_(u, v) * (1.0 + kSlack) > 0.0) return;
    // A terminal of the part's own set is no root of it.
    if (std::binary_search(set.begin(), set.end(), v)) return;
    visit(v);
  });
}

// Pairs `part`, of i terminals, with the parts of k - i terminals anchored at v, which need at
// least `need` of slack to come close enough; any two terminals of the sets bound their least
// bottleneck distance, so `boundAbove` (the anchors') does.
void FstGenerator::PairWithAnchor(const Part& part, int i, int k, const ByAnchor& others, int v,
                                  double need, double boundAbove, std::vector<int>& made) {
  const int p = part.code;
  // The middle of the other part's feasible arc is within its slack of v, and within
  // both reaches and twice the bound of this part's middle.
  const double gap =
      RoughDistance(part.middle, pts_[v]) - part.reach - 2.0 * boundAbove * (1.0 + kSlack);
  const double cut = std::max(need, gap - 1e-9 * (gap + 4.0 * boundAbove + part.reach));
  // The middles are no farther apart than both reaches and twice the bound, in x too.
  const double window =
      (part.reach + others.reach[v] + 2.0 * boundAbove * (1.0 + 2.0 * kSlack)) * (1.0 + 1e-6);
  auto consider = [&](const Part& other, bool ccw, bool cw) {
    if (Halted() || other.slack < cut) return;
    const int q = other.code;
    double bound = 0.0;
    if (i == k - i && q <= p) return;
    if (TooFar(part, other, boundAbove) || !Compatible(part, other, bound)) return;
    for (int side = 0; side < 2; ++side) {
      if (!(side ? cw : ccw)) continue;
      const int a = side ? q : p, b = side ? p : q;
      ArcStep step;
      if (!Combine(a, b, bound, step)) continue;
      const std::span<const int> ta = Terminals(a), tb = Terminals(b);
      merged_.resize(ta.size() + tb.size());
      std::merge(ta.begin(), ta.end(), tb.begin(), tb.end(), merged_.begin());
      step.first = static_cast<int>(pool_.size());
      step.count = static_cast<int>(merged_.size());
      pool_.insert(pool_.end(), merged_.begin(), merged_.end());
      step.Settle();
      step.signature = Signature(a) | Signature(b);
      SetAnchor(step);
      eqs_.push_back(step);
      made.push_back(-static_cast<int>(eqs_.size()));
    }
  };
  if (i == 1) {
    const auto first = others.byX.begin() + others.start[v];
    const auto last = others.byX.begin() + others.start[v + 1];
    auto it = std::lower_bound(first, last, part.middle.x - window,
                               [&](int a, double x) { return others.parts[a].middle.x < x; });
    for (; it != last && others.parts[*it].middle.x <= part.middle.x + window; ++it)
      consider(others.parts[*it], true, true);
    return;
  }
  // Two steps: the other's heading 120 degrees counterclockwise of this one's when this
  // one is the first child, clockwise when it is the second.
  const double spread = part.half + others.half[v] + kHeadingSlack;
  for (int side = 0; side < 2; ++side) {
    const double centre = part.heading + (side ? -kArc : kArc);
    ForHeadings(others, v, Normalize(centre), spread, [&](const Part& other) {
      if (Halted() || std::abs(other.middle.x - part.middle.x) > window) return;
      const bool ccw = HeadingsMeet(part, other, kArc);
      const bool cw = HeadingsMeet(part, other, -kArc);
      // A part both ways round was taken by the first window.
      if (side ? cw && !ccw : ccw) consider(other, ccw, cw);
    });
  }
}

FstSet FstGenerator::Run() {
  const int n = static_cast<int>(pts_.size());
  if (!bsd_.Complete()) {
    out_.status = FstStatus::kCancelled;
    return std::move(out_);
  }
  out_.mstLength = bsd_.MstLength();
  for (auto [a, b] : bsd_.MstEdges()) {
    FullSteinerTree edge;
    edge.terminals = {std::min(a, b), std::max(a, b)};
    edge.edges = {{0, 1}};
    edge.length = Distance(pts_[a], pts_[b]);
    Keep(std::move(edge));
  }
  pts_index_.resize(n);
  for (int i = 0; i < n; ++i) pts_index_[i] = i;
  pool_ = pts_index_;
  terminalGrid_.Build(pts_, pts_index_);

  // bySize[k]: the terminals (k = 1) or construction steps standing for k terminals.
  std::vector<std::vector<int>> bySize(2);
  std::vector<ByAnchor> anchors(2);
  bySize[1] = pts_index_;
  BuildByAnchor(anchors[1], pts_index_);
  std::vector<NearAnchor> near;
  for (int k = 2; k < n; ++k) {
    bySize.emplace_back();
    bool any = false;
    // Each unordered pair once, both sides of it.
    for (int i = 1; i <= k - i; ++i) {
      if (bySize[i].empty() || bySize[k - i].empty()) continue;
      any = true;
      const ByAnchor& mine = anchors[i];
      const ByAnchor& others = anchors[k - i];
      for (int u : mine.withParts) {
        // The anchors whose parts can come close enough to some part anchored at u: at most
        // both slacks and twice their bottleneck distance apart.
        const double mostSlack = mine.slack[u];
        const double radius =
            2.0 * bsd_.LongestEdge() * (1.0 + kSlack) + mostSlack + others.maxSlack;
        near.clear();
        others.grid.Near(pts_[u], radius, [&](int v) {
          const double bound = bsd_(u, v);
          const double key = RoughDistance(pts_[u], pts_[v]) - 2.0 * bound * (1.0 + kSlack);
          if (key - mostSlack <= others.slack[v]) near.push_back({v, key, bound});
        });
        for (int j = mine.start[u]; j < mine.start[u + 1]; ++j) {
          const Part& part = mine.parts[j];
          for (const NearAnchor& a : near) {
            const double need = a.key - part.slack;
            if (need > others.slack[a.v]) continue;
            // A part anchored in this one's set overlaps it. (The pool grows as steps are made.)
            const int* set = pool_.data() + part.first;
            if (std::binary_search(set, set + part.count, a.v)) continue;
            PairWithAnchor(part, i, k, others, a.v, need, a.bound, bySize[k]);
          }
          // After the part's pairings, so a pairing the clock cut short is never taken whole.
          if (Halted()) {
            out_.status = FstStatus::kStopped;
            return std::move(out_);
          }
          if (eqs_.size() > limits_.maxEquilateralPoints) {
            out_.status = FstStatus::kOutOfMemory;
            return std::move(out_);
          }
        }
      }
    }
    if (!any) break;
    anchors.emplace_back();
    BuildByAnchor(anchors[k], bySize[k]);
    for (int code : bySize[k]) {
      if (Halted()) {
        out_.status = FstStatus::kStopped;
        return std::move(out_);
      }
      TryFullTrees(code);
    }
  }
  out_.equilateralPoints = eqs_.size();
  return std::move(out_);
}

}  // namespace

FstSet GenerateFsts(const std::vector<DPOINT>& points, const FstLimits& limits) {
  FstGenerator generator(points, limits);
  return generator.Run();
}
