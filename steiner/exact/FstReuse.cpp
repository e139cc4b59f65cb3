#include "steiner/exact/FstReuse.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>

#include "steiner/exact/FstGenerator.h"

bool AllFloats(const std::vector<DPOINT>& points) {
  for (DPOINT p : points)
    if (static_cast<double>(static_cast<float>(p.x)) != p.x ||
        static_cast<double>(static_cast<float>(p.y)) != p.y)
      return false;
  return true;
}

bool PlanFstReuse(const FstMemory& before, const std::vector<DPOINT>& points,
                  const BottleneckDistance& now, FstMove& move) {
  const int n = static_cast<int>(points.size());
  if (static_cast<int>(before.points.size()) != n || n < 3) return false;
  if (AllFloats(points) != before.floats) return false;
  // The points are distinct, so a place names one.
  std::map<std::pair<double, double>, int> oldAt;
  for (int i = 0; i < n; ++i) oldAt.emplace(std::pair{before.points[i].x, before.points[i].y}, i);
  move.newOfOld.assign(n, -1);
  move.changed.assign(n, 0);
  move.places.clear();
  std::vector<int>& oldOfNew = move.oldOfNew;
  oldOfNew.assign(n, -1);
  int moved = 0;
  for (int j = 0; j < n; ++j) {
    const auto it = oldAt.find({points[j].x, points[j].y});
    if (it == oldAt.end()) {
      if (++moved > kMostMovedPoints) return false;
      move.changed[j] = 1;
      move.places.push_back(points[j]);
      continue;
    }
    move.newOfOld[it->second] = j;
    oldOfNew[j] = it->second;
  }
  for (int i = 0; i < n; ++i)
    if (move.newOfOld[i] < 0) move.places.push_back(before.points[i]);
  if (!before.bottleneck || !before.bottleneck->Complete()) return false;
  const BottleneckDistance& then = *before.bottleneck;
  for (int a = 0; a < n; ++a) {
    if (oldOfNew[a] < 0) continue;
    for (int b = a + 1; b < n; ++b) {
      if (oldOfNew[b] < 0 || now(a, b) == then(oldOfNew[a], oldOfNew[b])) continue;
      move.changed[a] = move.changed[b] = 1;
    }
  }
  return true;
}

// The generator's side of the reuse.
namespace fst_generation {

namespace {
constexpr int kNotTaken = std::numeric_limits<int>::min();
}  // namespace

void FstGenerator::PlanReuse() {
  const FstMemory& before = *limits_.previous;
  reuse_ = PlanFstReuse(before, pts_, bsd_, move_);
  // The hull's cut depends on the outermost terminals, however far from a moved point: the steps
  // taken over are cut as this generation cuts them only where both cut to the same hull.
  const bool hullCuts = limits_.hullClip || limits_.hullFaces;
  if (reuse_ && (before.hullClip != limits_.hullClip || before.hullFaces != limits_.hullFaces ||
                 (hullCuts && !(before.hull && before.hull->SameAs(hull_)))))
    reuse_ = false;
  if (!reuse_) return;
  listed_.resize(pts_.size());
  for (int t = 0; t < static_cast<int>(pts_.size()); ++t)
    listed_[t] = move_.changed[t] || NearMoved(t, bsd_.LongestEdge() * (1.0 + 1e-6));
  codeOfOld_.assign(before.steps.size(), 0);
  oldByFirst_.assign(pts_.size() + before.steps.size(), {});
  for (std::size_t j = 0; j < before.steps.size(); ++j) {
    const int p = before.steps[j].p;
    oldByFirst_[p >= 0 ? p : pts_.size() - 1 - p].push_back(-1 - static_cast<int>(j));
  }
}

// Two steps over the same children have the same equilateral point and circle; with the same
// ends of the feasible arc they are the same step (all the rest follows from those).
int FstGenerator::SameOldStep(const ArcStep& step) const {
  const FstMemory& before = *limits_.previous;
  auto oldOf = [&](int code) {
    if (code >= 0) return Changed(code) ? kNotTaken : move_.oldOfNew[code];
    const int old = oldOfCode_[-1 - code];
    return old < 0 ? old : kNotTaken;
  };
  const int p = oldOf(step.p), q = oldOf(step.q);
  if (p == kNotTaken || q == kNotTaken) return 0;
  for (int old : oldByFirst_[p >= 0 ? p : pts_.size() - 1 - p]) {
    const ArcStep& was = before.steps[-1 - old];
    if (was.q == q && was.t0 == step.t0 && was.t1 == step.t1 && was.e.x == step.e.x &&
        was.e.y == step.e.y)
      return old;
  }
  return 0;
}

// The lune tests of a pairing look at points within 2 `longest` of a child's feasible points
// (within Far of its equilateral point e) and within `longest` of the child's Steiner point
// taken from any point of the new arc, which lies on the child's circle through e (within two
// radii of e, and Far is at least the square root of 3 radii).
bool FstGenerator::NearMoved(int code, double longest) const {
  const DPOINT e = Position(code);
  const double reach =
      (1.16 * Far(code) + 2.0 * longest) * (1.0 + 1e-6) + 1e-9 * (std::abs(e.x) + std::abs(e.y));
  for (DPOINT at : move_.places)
    if (Distance(e, at) <= reach) return true;
  return false;
}

void FstGenerator::MarkSteps(std::size_t from, bool made) {
  for (std::size_t j = from; j < eqs_.size(); ++j) {
    const ArcStep& step = eqs_[j];
    double diameter = std::max(Diameter(step.p), Diameter(step.q));
    for (int a : Terminals(step.p))
      for (int b : Terminals(step.q)) diameter = std::max(diameter, bsd_(a, b));
    diameter_.push_back(diameter);
    // A step made anew that equals an old one is unchanged: the pairings over it may be taken
    // over again.
    const int same = made ? SameOldStep(step) : 0;
    if (same != 0) codeOfOld_[-1 - same] = -1 - static_cast<int>(j);
    if (made) oldOfCode_.push_back(same);
    const bool changed = made && same == 0;
    madeStep_.push_back(changed);
    const int code = -1 - static_cast<int>(j);
    listed_.push_back(changed || NearMoved(code, bsd_.LongestEdge() * (1.0 + 1e-6)));
  }
}

void FstGenerator::TakeOverSteps(std::size_t k, std::vector<int>& codes) {
  const FstMemory& before = *limits_.previous;
  if (k >= before.bySize.size()) return;
  // An old part's code now, when it is unchanged.
  auto now = [&](int old) {
    if (old >= 0) {
      const int t = move_.newOfOld[old];
      return t >= 0 && !move_.changed[t] ? t : kNotTaken;
    }
    const int code = codeOfOld_[-1 - old];
    return code < 0 ? code : kNotTaken;
  };
  const std::size_t from = eqs_.size();
  for (int old : before.bySize[k]) {
    const ArcStep& was = before.steps[-1 - old];
    const int p = now(was.p), q = now(was.q);
    if (p == kNotTaken || q == kNotTaken) continue;
    // As Compatible gives the bound to the pairing made anew.
    const double bound = CrossBottleneck(Terminals(p), Terminals(q)) * (1.0 + kSlack);
    if (SeesMoved(p, q, bound)) continue;
    ArcStep step = was;
    step.p = p;
    step.q = q;
    step.first = static_cast<int>(pool_.size());
    step.signature = 0;
    for (int i = was.first; i < was.first + was.count; ++i) {
      const int t = move_.newOfOld[before.pool[i]];
      pool_.push_back(t);
      step.signature |= std::uint64_t{1} << (t & 63);
    }
    std::sort(pool_.begin() + step.first, pool_.end());
    // Chosen again in the new order of the points, as a pairing made anew chooses it.
    SetAnchor(step, {pool_.data() + step.first, static_cast<std::size_t>(step.count)});
    eqs_.push_back(step);
    nextMember_.push_back(-1);
    const int code = -static_cast<int>(eqs_.size());
    codes.push_back(code);
    codeOfOld_[-1 - old] = code;
    oldOfCode_.push_back(old);
    ++out_.takenOver;
  }
  MarkSteps(from, false);
}

void FstGenerator::Remember(std::vector<std::vector<int>>& bySize) {
  // What is left is held until the next generation: never more than a quarter of the limit.
  // A folded part's arc spans the steps folded into it, which are not kept apart here: taking
  // the part over alone would lose the ways down through the others.
  if (folded_) return;
  if (eqs_.size() * sizeof(ArcStep) + pool_.size() * sizeof(int) > limits_.maxBytes / 4) return;
  FstMemory& memory = *limits_.remember;
  memory.points = pts_;
  memory.floats = AllFloats(pts_);
  memory.hullClip = limits_.hullClip;
  memory.hullFaces = limits_.hullFaces;
  memory.hull.reset();
  if (limits_.hullClip || limits_.hullFaces) memory.hull = hull_;
  memory.steps = std::move(eqs_);
  memory.pool = std::move(pool_);
  memory.bySize = std::move(bySize);
  // The generation is over: its bottleneck distances go with it rather than be built again.
  memory.bottleneck.emplace(std::move(bsd_));
}

}  // namespace fst_generation
