#include "steiner/exact/FstGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <vector>

#include "steiner/exact/ParallelTasks.h"

namespace fst_generation {

// Full trees whose root terminal joins the construction `code`; each tree once, from its lowest
// terminal.
void FstGenerator::TryFullTrees(Worker& w, int code, Made& made) {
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
    if (!PassesLunes(tree) || !PassesBottleneck(tree) || !PassesBottleneckMst(w, tree)) return;
    if (!PassesKnownTree(w, tree) || !Grow(made.trees, 1, made)) return;
    if (!Reserve(Bytes(tree))) return;
    made.counted += Bytes(tree);
    made.trees.push_back(std::move(tree));
  });
}

void FstGenerator::SetAnchor(ArcStep& step, std::span<const int> set) const {
  double best = std::numeric_limits<double>::infinity();
  for (int a : set) {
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
void FstGenerator::PairWithAnchor(Worker& w, const Part& part, int i, int k, const ByAnchor& others,
                                  int v, double need, double boundAbove, Made& made) {
  const int p = part.code;
  // The middle of the other part's feasible arc is within its slack of v, and within
  // both reaches and twice the bound of this part's middle.
  const double gap =
      RoughDistance(part.middle, pts_[v]) - part.reach - 2.0 * boundAbove * (1.0 + kSlack);
  const double cut = std::max(need, gap - 1e-9 * (gap + 4.0 * boundAbove + part.reach));
  // The middles are no farther apart than both reaches and twice the bound, in x too.
  const double window =
      (part.reach + others.reach[v] + 2.0 * boundAbove * (1.0 + 2.0 * kSlack)) * (1.0 + 1e-6);
  // Near parts of a lattice mostly share terminals; with at most 64 points a terminal has a
  // bit of its own, so a bit in common settles it before any other test.
  auto overlaps = [&](const Part& other) {
    return exactSignatures_ && (part.signature & other.signature) != 0;
  };
  auto consider = [&](const Part& other, bool ccw, bool cw) {
    if (Halted(w) || other.slack < cut || overlaps(other)) return;
    const int q = other.code;
    double bound = 0.0;
    if (reuse_ ? !MadeFromHere(i, k, p, q) : i == k - i && q <= p) return;
    if (TooFar(part, other, boundAbove) || !Compatible(part, other, bound)) return;
    // Reusing, a pairing of unchanged parts that cannot see the moved points is taken over.
    if (reuse_ && !Changed(p) && !Changed(q) && !SeesMoved(p, q, bound)) return;
    for (int side = 0; side < 2; ++side) {
      if (!(side ? cw : ccw)) continue;
      const int a = side ? q : p, b = side ? p : q;
      ArcStep step;
      if (!Combine(w, a, b, bound, step)) continue;
      // Combine leaves the merged terminal set in w.merged.
      if (!Grow(made.steps, 1, made) || !Grow(made.pool, w.merged.size(), made)) return;
      step.first = static_cast<int>(made.pool.size());
      step.count = static_cast<int>(w.merged.size());
      made.pool.insert(made.pool.end(), w.merged.begin(), w.merged.end());
      step.Settle();
      step.signature = Signature(a) | Signature(b);
      SetAnchor(step, w.merged);
      made.steps.push_back(step);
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
      if (overlaps(other) || Halted(w) || std::abs(other.middle.x - part.middle.x) > window) return;
      const bool ccw = HeadingsMeet(part, other, kArc);
      const bool cw = HeadingsMeet(part, other, -kArc);
      // A part both ways round was taken by the first window.
      if (side ? cw && !ccw : ccw) consider(other, ccw, cw);
    });
  }
}

bool FstGenerator::Reserve(std::size_t bytes) {
  const std::size_t held = base_ + tally_.fetch_add(bytes) + bytes;
  if (held > limits_.maxBytes) {
    tally_.fetch_sub(bytes);
    Halt(FstStatus::kSizeLimit);
    return false;
  }
  for (std::size_t peak = peak_.load(); held > peak && !peak_.compare_exchange_weak(peak, held);) {
  }
  return true;
}

template <class T>
bool FstGenerator::Grow(std::vector<T>& list, std::size_t more, Made& made) {
  if (list.size() + more <= list.capacity()) return true;
  const std::size_t old = list.capacity();
  const std::size_t capacity = std::max({list.size() + more, 2 * old, std::size_t{16}});
  // The old storage is held until the new one is filled.
  if (!Reserve(capacity * sizeof(T))) return false;
  list.reserve(capacity);
  tally_.fetch_sub(old * sizeof(T));
  made.counted += (capacity - old) * sizeof(T);
  return true;
}

std::size_t FstGenerator::Bytes(const ByAnchor& list) {
  return list.parts.capacity() * sizeof(Part) + list.headings.capacity() * sizeof(double) +
         (list.start.capacity() + list.byX.capacity() + list.withParts.capacity()) * sizeof(int) +
         (list.slack.capacity() + list.reach.capacity() + list.half.capacity()) * sizeof(double) +
         list.grid.Bytes();
}

std::size_t FstGenerator::ByAnchorBytes(std::size_t codes) const {
  const std::size_t n = pts_.size();
  // The parts, their headings and order, per anchor its range and largest figures, the grid.
  return codes * (sizeof(Part) + sizeof(double) + 3 * sizeof(int)) +
         n * (3 * sizeof(double) + 3 * sizeof(int) + sizeof(DPOINT));
}

std::size_t FstGenerator::Footprint(const std::vector<ByAnchor>& anchors,
                                    const std::vector<std::vector<int>>& bySize) const {
  std::size_t bytes = eqs_.capacity() * sizeof(ArcStep) + nextMember_.capacity() * sizeof(int) +
                      pool_.capacity() * sizeof(int) +
                      out_.fsts.capacity() * sizeof(FullSteinerTree) + fstBytes_;
  for (const ByAnchor& list : anchors) bytes += Bytes(list);
  for (const std::vector<int>& codes : bySize) bytes += codes.capacity() * sizeof(int);
  return bytes;
}

bool FstGenerator::Room(std::size_t more) {
  if (!Reserve(more)) return false;
  tally_.fetch_sub(more);
  return true;
}

// Grows a list for `needed` entries by at least half its capacity, as push_back would, so that
// the room asked for beforehand is what the growth takes.
template <class T>
std::size_t GrownCapacity(const std::vector<T>& list, std::size_t needed) {
  if (needed <= list.capacity()) return list.capacity();
  return std::max(needed, list.capacity() + list.capacity() / 2);
}

bool FstGenerator::JoinSteps(std::vector<Made>& made, std::vector<int>& codes) {
  const std::size_t from = eqs_.size();
  std::size_t steps = eqs_.size(), pool = pool_.size();
  for (const Made& m : made) steps += m.steps.size(), pool += m.pool.size();
  const std::size_t eqsCapacity = GrownCapacity(eqs_, steps);
  const std::size_t nextCapacity = GrownCapacity(nextMember_, steps);
  const std::size_t poolCapacity = GrownCapacity(pool_, pool);
  std::size_t codesCapacity = GrownCapacity(codes, codes.size() + (steps - eqs_.size()));
  // While a list grows its old and new storage are both held; the fold's lists besides.
  std::size_t growth = codesCapacity * sizeof(int) + (steps - from) * FoldBytes();
  if (eqsCapacity != eqs_.capacity()) growth += eqsCapacity * sizeof(ArcStep);
  if (nextCapacity != nextMember_.capacity()) growth += nextCapacity * sizeof(int);
  if (poolCapacity != pool_.capacity()) growth += poolCapacity * sizeof(int);
  if (!Room(growth)) return false;
  eqs_.reserve(eqsCapacity);
  nextMember_.reserve(nextCapacity);
  pool_.reserve(poolCapacity);
  codes.reserve(codesCapacity);
  for (Made& m : made) {
    const int offset = static_cast<int>(pool_.size());
    pool_.insert(pool_.end(), m.pool.begin(), m.pool.end());
    for (ArcStep& step : m.steps) {
      step.first += offset;
      eqs_.push_back(step);
      nextMember_.push_back(-1);
    }
    tally_.fetch_sub(m.counted);
    m = Made();
  }
  FoldSameSteps(from, codes);
  return true;
}

void FstGenerator::PairAnchor(Worker& w, int i, int k, int u, const ByAnchor& mine,
                              const ByAnchor& others, Made& made) {
  // The anchors whose parts can come close enough to some part anchored at u: at most both
  // slacks and twice their bottleneck distance apart.
  const double mostSlack = mine.slack[u];
  const double radius = 2.0 * bsd_.LongestEdge() * (1.0 + kSlack) + mostSlack + others.maxSlack;
  w.near.clear();
  others.grid.Near(pts_[u], radius, [&](int v) {
    const double bound = bsd_(u, v);
    const double key = RoughDistance(pts_[u], pts_[v]) - 2.0 * bound * (1.0 + kSlack);
    if (key - mostSlack <= others.slack[v]) w.near.push_back({v, key, bound});
  });
  for (int j = mine.start[u]; j < mine.start[u + 1]; ++j) {
    const Part& part = mine.parts[j];
    for (const Worker::NearAnchor& a : w.near) {
      const double need = a.key - part.slack;
      if (need > others.slack[a.v]) continue;
      // A part anchored in this one's set overlaps it.
      const int* set = pool_.data() + part.first;
      if (std::binary_search(set, set + part.count, a.v)) continue;
      PairWithAnchor(w, part, i, k, others, a.v, need, a.bound, made);
    }
    if (Halted(w)) return;
  }
}

void FstGenerator::KeepShortestPerSet(std::size_t from) {
  std::vector<FullSteinerTree>& fsts = out_.fsts;
  std::map<std::vector<int>, std::size_t> shortest;
  for (std::size_t f = from; f < fsts.size(); ++f) {
    const auto [it, fresh] = shortest.emplace(fsts[f].terminals, f);
    if (!fresh && fsts[f].length < fsts[it->second].length) it->second = f;
  }
  std::size_t kept = from;
  for (std::size_t f = from; f < fsts.size(); ++f)
    if (shortest[fsts[f].terminals] == f) {
      if (kept != f) fsts[kept] = std::move(fsts[f]);
      ++kept;
    }
  fsts.resize(kept);
  if (limits_.kept) limits_.kept->store(static_cast<int>(fsts.size()));
}

FstSet FstGenerator::Run() {
  const int n = static_cast<int>(pts_.size());
  if (!bsd_.Complete()) {
    out_.status = FstStatus::kCancelled;
    return std::move(out_);
  }
  out_.mstLength = bsd_.MstLength();
  if (limits_.outsideReach) outside_.emplace(pts_, bsd_);
  for (auto [a, b] : bsd_.MstEdges()) {
    FullSteinerTree edge;
    edge.terminals = {std::min(a, b), std::max(a, b)};
    edge.edges = {{0, 1}};
    edge.length = Distance(pts_[a], pts_[b]);
    Keep(std::move(edge));
  }
  const std::size_t edges = out_.fsts.size();
  pts_index_.resize(n);
  for (int i = 0; i < n; ++i) pts_index_[i] = i;
  pool_ = pts_index_;
  double extent = 1.0;
  for (DPOINT p : pts_) extent = std::max({extent, std::abs(p.x), std::abs(p.y)});
  foldTolerance_ = 1e-11 * extent;
  terminalGrid_.Build(pts_, OutsideActive() ? outside_->Groups() : std::vector<std::vector<int>>());
  const int threads = ThreadsToUse(limits_.threads);
  for (int t = 0; t < threads; ++t) workers_.push_back(std::make_unique<Worker>(pts_, bsd_));

  // bySize[k]: the terminals (k = 1) or construction steps standing for k terminals.
  std::vector<std::vector<int>> bySize(2);
  std::vector<ByAnchor> anchors(2);
  bySize[1] = pts_index_;
  BuildByAnchor(anchors[1], pts_index_);
  // With a generation to reuse, only the listed parts start pairings.
  if (limits_.previous && n >= limits_.reuseFrom && !OutsideActive()) PlanReuse();
  std::vector<ByAnchor> listed(1);  // by size, from 1
  auto buildListed = [&](std::size_t k) {
    std::vector<int> codes;
    for (int code : bySize[k])
      if (Listed(code)) codes.push_back(code);
    listed.emplace_back();
    BuildByAnchor(listed[k], codes);
  };
  if (reuse_) buildListed(1);
  auto stopped = [&] {
    out_.status = static_cast<FstStatus>(stop_.load());
    out_.equilateralPoints = eqs_.size();
    out_.peakBytes = peak_.load();
    return std::move(out_);
  };
  struct Task {
    int i, u;
  };
  std::vector<Task> tasks;
  for (int k = 2; k < n; ++k) {
    // Every anchor of parts of i terminals, each unordered pair of sizes once (both sides of it),
    // is a task; the steps they make join the lists in this order.
    tasks.clear();
    bool pairs = false;
    for (int i = 1; i <= k - i; ++i) {
      if (bySize[i].empty() || bySize[k - i].empty()) continue;
      pairs = true;
      if (!reuse_)
        for (int u : anchors[i].withParts) tasks.push_back({i, u});
    }
    if (!pairs) break;
    // Reusing, the listed parts of each size pair with every part of the other.
    if (reuse_)
      for (int i = 1; i < k; ++i) {
        if (bySize[k - i].empty()) continue;
        for (int u : listed[i].withParts) tasks.push_back({i, u});
      }
    base_ = Footprint(anchors, bySize);
    std::vector<Made> made(tasks.size());
    if (!Room(made.size() * sizeof(Made))) return stopped();
    RunTasks(static_cast<int>(tasks.size()), threads, [&](int t, int w) {
      const int i = tasks[t].i;
      PairAnchor(*workers_[w], i, k, tasks[t].u, reuse_ ? listed[i] : anchors[i], anchors[k - i],
                 made[t]);
    });
    // A pairing the clock cut short is never taken whole.
    if (halted_.load()) return stopped();
    bySize.emplace_back();
    if (reuse_) TakeOverSteps(k, bySize[k]);
    const std::size_t taken = eqs_.size();
    if (!JoinSteps(made, bySize[k])) return stopped();
    if (reuse_) {
      MarkSteps(taken, true);
      buildListed(k);
    }
    made = std::vector<Made>();
    base_ = Footprint(anchors, bySize);
    if (!Room(ByAnchorBytes(bySize[k].size()))) return stopped();
    anchors.emplace_back();
    BuildByAnchor(anchors[k], bySize[k]);
    base_ = Footprint(anchors, bySize);

    // The full trees over the new steps, a block of steps a task.
    constexpr int kBlock = 64;
    const int count = static_cast<int>(bySize[k].size());
    std::vector<Made> trees((count + kBlock - 1) / kBlock);
    if (!Room(trees.size() * sizeof(Made))) return stopped();
    RunTasks(static_cast<int>(trees.size()), threads, [&](int t, int w) {
      for (int c = t * kBlock; c < std::min(count, (t + 1) * kBlock); ++c) {
        if (Halted(*workers_[w])) return;
        TryFullTrees(*workers_[w], bySize[k][c], trees[t]);
      }
    });
    if (halted_.load()) return stopped();
    for (Made& m : trees) {
      for (FullSteinerTree& tree : m.trees) Keep(std::move(tree));
      tally_.fetch_sub(m.counted);
      m = Made();
    }
    if (!Room(0)) return stopped();
  }
  KeepShortestPerSet(edges);
  out_.equilateralPoints = eqs_.size();
  out_.peakBytes = peak_.load();
  if (limits_.remember && !OutsideActive()) Remember(bySize);
  return std::move(out_);
}

}  // namespace fst_generation
