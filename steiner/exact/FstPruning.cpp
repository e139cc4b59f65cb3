#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "steiner/exact/ArcHalving.h"
#include "steiner/exact/FstGenerator.h"

namespace fst_generation {

double FstGenerator::CrossBottleneck(std::span<const int> a, std::span<const int> b) const {
  double best = std::numeric_limits<double>::infinity();
  for (int u : a)
    for (int v : b) {
      best = std::min(best, bsd_(u, v));
      if (best <= bsd_.ShortestEdge()) return best;  // none is smaller (a lattice: the first)
    }
  return best;
}

// Whether `distance` exceeds the bottleneck distance from the set's first terminal to each other.
bool FstGenerator::NarrowerThan(double distance, const int* set, int count) const {
  for (int i = 1; i < count; ++i)
    if (!(bsd_(set[0], set[i]) < distance)) return false;
  return true;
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
  // The bottleneck distance is an ultrametric: where the first terminals of the two sets are
  // farther apart than either set is wide (measured from its first terminal), every pair across
  // is exactly that far apart, as between two tight groups.
  if (const double across = bsd_(tp[0], tq[0]);
      NarrowerThan(across, tp, p.count) && NarrowerThan(across, tq, q.count)) {
    if (across < half) return false;
    bound = across * (1.0 + kSlack);
    return true;
  }
  bound = std::numeric_limits<double>::infinity();
  for (int i = 0; i < p.count && bound > bsd_.ShortestEdge(); ++i)
    for (int j = 0; j < q.count; ++j) {
      bound = std::min(bound, bsd_(tp[i], tq[j]));
      if (bound < half) return false;
      if (bound <= bsd_.ShortestEdge()) break;  // none is smaller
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

bool FstGenerator::Combine(Worker& w, int p, int q, double bound, ArcStep& step) {
  if (limits_.hullFaces && !hull_.FacesMeet(HullFirst(p), HullLast(p), HullFirst(q), HullLast(q)))
    return false;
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
  if (limits_.hullClip && !hull_.Clip(step)) return false;
  w.merged.resize(tp.size() + tq.size());
  std::merge(tp.begin(), tp.end(), tq.begin(), tq.end(), w.merged.begin());
  // Before the lunes, whose searches read many terminals inside a tight group.
  if (OutsideActive() && !CutByOutsideReach(step, w.merged)) return false;
  if (!IsTerminal(p) && !CutChildLunes(step, Step(p), true)) return false;
  if (!IsTerminal(q) && !CutChildLunes(step, Step(q), false)) return false;
  if (!IsTerminal(p) && !step.CutChildCircle(Position(p), 0.0, Step(p).c)) return false;
  if (!IsTerminal(q) && !step.CutChildCircle(Position(q), kArc, Step(q).c)) return false;
  if (!IsTerminal(p) && !NarrowEdgeToChild(step, p, bound, tq)) return false;
  if (!IsTerminal(q) && !NarrowEdgeToChild(step, q, bound, tp)) return false;
  if (IsTerminal(p) && !CutLunes(step, Position(p), 0.0)) return false;
  if (IsTerminal(q) && !CutLunes(step, Position(q), kArc)) return false;
  if (!CutBySubtreeBound(w, step, w.merged)) return false;
  step.p = p;
  step.q = q;
  // Round the subtree counterclockwise from the edge up: p's terminals, then q's.
  step.hullFirst = HullFirst(p) == TerminalHull::kNoPlace ? HullFirst(q) : HullFirst(p);
  step.hullLast = HullLast(q) == TerminalHull::kNoPlace ? HullLast(p) : HullLast(q);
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
// the feasible part shrinks to the samples that may pass. The child's own edges down are tested
// the same way for each of the child's ways to join its terminals: a sample passes when one
// of them does.
bool FstGenerator::NarrowEdgeToChild(ArcStep& step, int childCode, double bound,
                                     std::span<const int> others) const {
  constexpr int kSamples = 16;
  const ArcStep& child = Step(childCode);
  // The child's own edges now also lie on the paths to the other side's terminals. The child's
  // Steiner point moves by child.r per radian of t, a grandchild's by its radius.
  struct Grandchildren {
    int code[2];
    double bound[2];
  };
  std::vector<Grandchildren> ways;
  for (int m = -1 - childCode; m >= 0; m = nextMember_[m]) {
    Grandchildren g{{eqs_[m].p, eqs_[m].q}, {}};
    for (int i = 0; i < 2; ++i)
      g.bound[i] = CrossBottleneck(Terminals(g.code[i]), others) * (1.0 + kSlack);
    ways.push_back(g);
  }
  const double h = (step.t1 - step.t0) / kSamples, move = (step.r + child.r) * 0.5 * h;
  auto passes = [&](int i) {
    const double t = step.t0 + i * h;
    const DPOINT s = step.Point(t), sc = step.ChildPoint(t, child);
    const double d = RoughDistance(s, sc);
    if (d > bound + move) return false;
    if (LuneHolds(s, sc, d - 2.0 * move)) return false;
    return std::any_of(ways.begin(), ways.end(), [&](const Grandchildren& way) {
      for (int g = 0; g < 2; ++g) {
        const int grand = way.code[g];
        const bool leaf = IsTerminal(grand);
        const DPOINT sg = leaf ? pts_[grand] : Step(grand).PointFrom(sc);
        const double gmove = (child.r + (leaf ? 0.0 : Step(grand).r)) * 0.5 * h;
        const double dg = RoughDistance(sc, sg);
        if (dg > way.bound[g] + gmove || LuneHolds(sc, sg, dg - 2.0 * gmove)) return false;
      }
      return true;
    });
  };
  int first = 0, last = 0;
  if (!OutermostPassing(kSamples + 1, passes, first, last)) return false;
  const double a = step.t0 + (first - 0.5) * h, b = step.t0 + (last + 0.5) * h;
  step.t0 = std::max(step.t0, a);
  step.t1 = std::min(step.t1, b);
  return true;
}

// The edge from the Steiner point s to a child's Steiner point c leaves c along
// u = (c - e) / |c - e|, away from the child's equilateral point e, and is at least `least` long:
// |s - e| less the farthest c lies from e. A terminal z is strictly inside its lune when
// |z - c| < L and (z - c) . u > |z - c|^2 / 2L, for L its length; the region grows with L, so the
// one for `least` lies in the lune of every edge the step allows. Far from the child (a
// Steiner point between two clusters) that is nearly the half-plane in front of c, which the
// samples of the step's own arc, moving by its large radius, cannot resolve; here the samples
// are of the child's arc, moving by the child's radius. The directions from e towards the new
// arc shrink to the child's positions that may pass.
bool FstGenerator::CutChildLunes(ArcStep& step, const ArcStep& child, bool first) const {
  constexpr int kSamples = 16;
  const double chord =
      2.0 * step.r * std::sin(0.5 * (first ? step.t0 : kArc - step.t1));  // least |s - e|
  const double least = chord * (1.0 - kSlack) - child.far;
  const double h = (child.t1 - child.t0) / kSamples, move = child.r * 0.5 * h;
  // Only terminals near c are looked at, those that lie in front of it.
  const double radius = std::min(least, 2.0 * child.far) - 2.0 * move;
  if (!(radius > 0.0)) return true;
  auto passes = [&](int i) {
    const DPOINT c = child.Point(child.t0 + i * h);
    const double ux = c.x - child.e.x, uy = c.y - child.e.y, ul = std::hypot(ux, uy);
    if (!(ul > 0.0)) return true;
    const double scale = std::abs(c.x) + std::abs(c.y) + radius;
    // Only terminals in front of c pass (their dot product with u positive), closer than
    // `radius`: within the box of that half disc, wider by far more than the rounding of u, of
    // the differences and of the grid's cells.
    const double sx = std::abs(uy / ul) * radius, sy = std::abs(ux / ul) * radius;
    const double pad = 1e-9 * radius + foldTolerance_ + 1e-12 * (std::abs(c.x) + std::abs(c.y));
    const DPOINT low{c.x - (ux <= 0.0 ? radius : sx) - pad, c.y - (uy <= 0.0 ? radius : sy) - pad};
    const DPOINT high{c.x + (ux >= 0.0 ? radius : sx) + pad, c.y + (uy >= 0.0 ? radius : sy) + pad};
    return !terminalGrid_.AnyInBox(low, high, [&](int z) {
      const double wx = pts_[z].x - c.x, wy = pts_[z].y - c.y;
      const double rho2 = wx * wx + wy * wy, rho = std::sqrt(rho2);
      if (rho >= radius) return false;
      // Over half a sample step c moves by `move` and u turns by a quarter of the step.
      const double margin = 3.0 * move + rho * h + kSlack * scale;
      return (wx * ux + wy * uy) / ul - rho2 / (2.0 * least) > margin;
    });
  };
  int lo = 0, hi = 0;
  if (!OutermostPassing(kSamples + 1, passes, lo, hi)) return false;
  ArcStep left = child;
  left.t0 = std::max(child.t0, child.t0 + (lo - 0.5) * h);
  left.t1 = std::min(child.t1, child.t0 + (hi + 0.5) * h);
  if (first)
    step.LimitToWedgeFromP(left.Directions());
  else
    step.LimitToWedgeFromQ(left.Directions());
  return step.t0 <= step.t1;
}

// Some terminal is closer than `reach` to both u and v.
bool FstGenerator::LuneHolds(DPOINT u, DPOINT v, double reach) const {
  if (reach <= 0.0) return false;
  // Squares, with a margin far wider than their rounding.
  const double r2 = reach * reach * (1.0 - kSlack);
  const DPOINT mid{0.5 * (u.x + v.x), 0.5 * (u.y + v.y)};
  // A point closer than r to both u and v lies within sqrt(r^2 - |uv|^2 / 4) of their middle
  // (the parallelogram law), none when that is not positive: the search reads that square, wider
  // by far more than the rounding of the squares, the middle and the grid's cells.
  const double half2 = r2 * (1.0 + 1e-6) - 0.25 * SquaredDistance(u, v) * (1.0 - 1e-6);
  if (!(half2 > 0.0)) return false;
  const double half = std::sqrt(half2) * (1.0 + 1e-9) + foldTolerance_ +
                      1e-12 * (std::abs(u.x) + std::abs(u.y) + std::abs(v.x) + std::abs(v.y));
  return terminalGrid_.Any(mid, half, [&](int z) {
    return SquaredDistance(pts_[z], u) < r2 && SquaredDistance(pts_[z], v) < r2;
  });
}

// The stretches of the arc where the Steiner point lies too far from every terminal outside the
// set for the rest of a full tree to reach one (OutsideReach.h) are cut, piece by piece; the arc
// shrinks to the outermost pieces that may hold it, halved down to about the groups' largest
// edge where the arc spans a gap.
bool FstGenerator::CutByOutsideReach(ArcStep& step, std::span<const int> set) const {
  constexpr int kPieces = 8, kHalvings = 6;
  const int halvings = limits_.outsideHalving ? kHalvings : 0;
  // First the whole arc at once: each piece's middle lies within half the arc's chord of the
  // arc's middle (up to the rounding of both points), and each piece is tested with no more than
  // the reach below. Where the root's test fails for all of them, every piece would fail, and so
  // would every half of a piece.
  // Bounds without the sines: sin x <= x, and its rounding keeps that order.
  const double pieceReach = 2.0 * step.r * (0.25 * ((step.t1 - step.t0) / kPieces));
  const double spread = 2.0 * step.r * (0.25 * (step.t1 - step.t0)) +
                        1e-9 * (std::abs(step.c.x) + std::abs(step.c.y) + step.r);
  if (!outside_->RootMayBeNear(set, step.Point(0.5 * (step.t0 + step.t1)), spread,
                               pieceReach * (1.0 + kSlack)))
    return false;
  auto passes = [&](double a, double b, double reach) {
    return outside_->MayHold(set, step.Point(0.5 * (a + b)), reach * (1.0 + kSlack), terminalGrid_);
  };
  return ShrinkByHalvingPieces(step, kPieces, outside_->Resolution(), halvings, passes);
}

const KnownTreeBound::Known& FstGenerator::KnownTree(Worker& w, std::span<const int> set) {
  std::size_t added = 0;
  const KnownTreeBound::Known& known = known_.Of(set, w.scratch, added);
  // Already held: counted even when the limit stops the generation here.
  if (added > 0 && !Reserve(added)) tally_.fetch_add(added);
  return known;
}

// The subtree below the Steiner point s joins the terminals of `set` and s; in a Steiner minimal
// tree it is no longer than any other way to join them, since the tree without it falls into one
// part per terminal and one holding s: no longer than ConnectionBound's connection of the set and
// s. By Melzak the subtree is |s - e| long. Over pieces of the feasible arc, the shortest
// |s - e| on the piece against the longest such connection there (s within half the piece's
// chord of its middle); the arc shrinks to the pieces that may pass.
//
// A known tree over the set with an edge from s to its nearest terminal is such a way too, and
// then even a subtree just as long goes: the tree with the swap is as short, and each of its full
// components has fewer terminals than the one the subtree was part of (the swapped-in ones lie
// within the set, the rest of that one keeps s and one terminal of the set in place of all).
// Among the Steiner minimal trees the one whose largest components are fewest keeps none of the
// pieces cut so, and no test here removes a component of it.
//
// So is the known tree with one of its edges ab laid as the Steiner tree of a, b and s (see
// JoinCost), often much shorter on a lattice than any edge from s to a terminal. There the rest
// of the subtree's component takes in the known component of that edge; it has fewer terminals
// than before only when that component is not all of the set, so over a known tree that is one
// full tree only a longer subtree goes. Over a piece, the cost at its middle plus the piece's
// reach bounds it: a Steiner tree of three points grows by no more than one of them moves.
bool FstGenerator::CutBySubtreeBound(Worker& w, ArcStep& step, const std::vector<int>& set) {
  constexpr int kPieces = 32;
  constexpr std::size_t kKnownFrom = 4;  // smaller sets gain nothing over the savings below
  w.connection.Load(set);
  // Fetched for the first piece that passes the cheaper tests.
  const KnownTreeBound::Known* known = nullptr;
  // The known tree's tests, once it is fetched, before the spanning tree's, which cost more.
  auto passesKnown = [&](DPOINT middle, double shortest, double reach) {
    if (known->length == std::numeric_limits<double>::infinity()) return true;
    double nearest2 = std::numeric_limits<double>::infinity();
    for (int t : set) nearest2 = std::min(nearest2, SquaredDistance(middle, pts_[t]));
    if (shortest >= (known->length + std::sqrt(nearest2) + reach) * (1.0 - kTie)) return false;
    if (!limits_.knownTreeJoin) return true;
    const double attached = known->length + known->JoinCost(middle, pts_, set) + reach;
    return known->full ? shortest <= attached * (1.0 + kSlack) : shortest < attached * (1.0 - kTie);
  };
  return ShrinkToPassingPieces(step, kPieces, [&](double a, double b, double reach) {
    const DPOINT middle = step.Point(0.5 * (a + b));
    const double shortest =
        2.0 * step.r * std::min(std::sin(kPi / 3.0 + 0.5 * a), std::sin(kPi / 3.0 + 0.5 * b));
    if (known && !passesKnown(middle, shortest, reach)) return false;
    const double total = w.connection.SpanningLength(&middle, reach);
    if (shortest > total * (1.0 + kSlack)) return false;
    if (shortest > (total - w.connection.SteinerSavings()) * (1.0 + kSlack)) return false;
    if (known || set.size() < kKnownFrom) return true;
    known = &KnownTree(w, set);
    return passesKnown(middle, shortest, reach);
  });
}

// Walks Melzak's construction back from x into the subtree `child` stands for; false when a
// Steiner point falls off its feasible arc or out of order on its line. Of a step's ways to join
// its terminals the first that walks through is taken.
bool FstGenerator::Walk(DPOINT x, int xNode, int child, FullSteinerTree& tree) const {
  if (IsTerminal(child)) {
    const auto it = std::lower_bound(tree.terminals.begin(), tree.terminals.end(), child);
    tree.edges.push_back({xNode, static_cast<int>(it - tree.terminals.begin())});
    return true;
  }
  const std::size_t points = tree.steinerPoints.size(), edges = tree.edges.size();
  for (int m = -1 - child; m >= 0; m = nextMember_[m]) {
    const ArcStep& step = eqs_[m];
    DPOINT s;
    if (!step.SteinerPointFrom(x, s)) continue;
    const int sNode = static_cast<int>(tree.terminals.size() + tree.steinerPoints.size());
    tree.steinerPoints.push_back(s);
    tree.edges.push_back({xNode, sNode});
    if (Walk(s, sNode, step.p, tree) && Walk(s, sNode, step.q, tree)) return true;
    tree.steinerPoints.resize(points);
    tree.edges.resize(edges);
  }
  return false;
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
bool FstGenerator::PassesBottleneckMst(Worker& w, const FullSteinerTree& tree) {
  w.connection.Load(tree.terminals);
  const double total = w.connection.SpanningLength(nullptr, 0.0);
  if (tree.length > total * (1.0 + kSlack)) return false;
  return tree.length <= (total - w.connection.SteinerSavings()) * (1.0 + kSlack);
}

// A full tree longer than a known tree over its terminals is in no Steiner minimal tree; one
// just as long goes too when the known tree is not a single full tree over them all, since the
// swap leaves a Steiner minimal tree with smaller full components (see CutBySubtreeBound).
bool FstGenerator::PassesKnownTree(Worker& w, const FullSteinerTree& tree) {
  const KnownTreeBound::Known& known = KnownTree(w, tree.terminals);
  if (tree.length > known.length * (1.0 + kSlack)) return false;
  return known.full || tree.length < known.length * (1.0 - kTie);
}

// No terminal lies strictly inside the lune of an edge of a Steiner minimal tree.
bool FstGenerator::PassesLunes(const FullSteinerTree& tree) const {
  for (auto [a, b] : tree.edges) {
    const DPOINT u = Node(tree, a), v = Node(tree, b);
    if (LuneHolds(u, v, Distance(u, v) * (1.0 - kSlack))) return false;
  }
  return true;
}

}  // namespace fst_generation
