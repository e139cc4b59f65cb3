#include "steiner/exact/FstGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace fst_generation {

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

}  // namespace fst_generation
