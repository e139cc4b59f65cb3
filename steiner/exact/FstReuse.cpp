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
  std::vector<int> oldOfNew(n, -1);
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
  const BottleneckDistance then(before.points, {});
  if (!then.Complete()) return false;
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
  reuse_ = PlanFstReuse(*limits_.previous, pts_, bsd_, move_);
  if (!reuse_) return;
  nearReach_ = 2.0 * bsd_.LongestEdge() * (1.0 + 1e-6);
  // A terminal near a moved point is a must part as a changed one is.
  for (int t = 0; t < static_cast<int>(pts_.size()); ++t)
    if (Near(t)) move_.changed[t] = 1;
  codeOfOld_.assign(limits_.previous->steps.size(), 0);
}

bool FstGenerator::Near(int code) const {
  const DPOINT e = Position(code);
  const double reach =
      (Far(code) + nearReach_) * (1.0 + 1e-6) + 1e-9 * (std::abs(e.x) + std::abs(e.y));
  for (DPOINT at : move_.places)
    if (Distance(e, at) <= reach) return true;
  return false;
}

void FstGenerator::TakeOverSteps(std::size_t k, std::vector<int>& codes) {
  const FstMemory& before = *limits_.previous;
  if (k >= before.bySize.size()) return;
  // An old part's code now, when it is taken over and pairs as before.
  auto now = [&](int old) {
    if (old >= 0) {
      const int t = move_.newOfOld[old];
      return t >= 0 && !move_.changed[t] ? t : kNotTaken;
    }
    const int code = codeOfOld_[-1 - old];
    return code < 0 && !mustStep_[-1 - code] ? code : kNotTaken;
  };
  for (int old : before.bySize[k]) {
    const ArcStep& was = before.steps[-1 - old];
    const int p = now(was.p), q = now(was.q);
    if (p == kNotTaken || q == kNotTaken) continue;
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
    step.anchor = move_.newOfOld[was.anchor];
    eqs_.push_back(step);
    const int code = -static_cast<int>(eqs_.size());
    codes.push_back(code);
    codeOfOld_[-1 - old] = code;
    mustStep_.push_back(Near(code));
    ++out_.takenOver;
  }
}

void FstGenerator::Remember(std::vector<std::vector<int>>& bySize) {
  FstMemory& memory = *limits_.remember;
  memory.points = pts_;
  memory.floats = AllFloats(pts_);
  memory.steps = std::move(eqs_);
  memory.pool = std::move(pool_);
  memory.bySize = std::move(bySize);
}

}  // namespace fst_generation
