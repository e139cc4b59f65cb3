#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "steiner/exact/FstGenerator.h"

namespace fst_generation {

// Two steps over the same terminals with the same equilateral point and circle meet the same
// children of later steps at the same 120 degrees: a Steiner point above them lies on the same
// line from e, and any tree through one is as long as through the other (Melzak: it is the way
// from the root to e). They differ only in where on the circle their Steiner point may lie and
// in the subtree below it. A part with the span of both feasible arcs lets every later step
// and full tree through that either would allow: the tests on it see a feasible part no smaller
// than either's, and those that look below it (the edges down from the child, the walk of the
// full tree) try each of the steps in turn. What the fold drops is only the second copy of every
// step built above both, which would have been the same again.
void FstGenerator::FoldSameSteps(std::size_t from, std::vector<int>& codes) {
  const std::size_t count = eqs_.size() - from;
  auto cell = [&](double v) {
    return static_cast<std::uint64_t>(std::llround(v / foldTolerance_));
  };
  std::vector<std::pair<std::uint64_t, int>> keys(count);
  for (std::size_t i = 0; i < count; ++i) {
    const ArcStep& s = eqs_[from + i];
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (int t : std::span<const int>(pool_.data() + s.first, s.count)) mix(t);
    for (double v : {s.e.x, s.e.y, s.c.x, s.c.y}) mix(cell(v));
    keys[i] = {h, static_cast<int>(from + i)};
  }
  std::sort(keys.begin(), keys.end());
  auto same = [&](const ArcStep& a, const ArcStep& b) {
    auto near = [&](DPOINT u, DPOINT v) {
      return std::abs(u.x - v.x) <= foldTolerance_ && std::abs(u.y - v.y) <= foldTolerance_;
    };
    return a.count == b.count && near(a.e, b.e) && near(a.c, b.c) &&
           std::equal(pool_.begin() + a.first, pool_.begin() + a.first + a.count,
                      pool_.begin() + b.first);
  };
  // The first of a run of equal keys that is the same step stands for it.
  std::vector<int> standsFor(count, -1), last(count, -1);
  for (std::size_t run = 0; run < count;) {
    std::size_t end = run;
    while (end < count && keys[end].first == keys[run].first) ++end;
    for (std::size_t i = run; i < end; ++i) {
      const int me = keys[i].second;
      for (std::size_t j = run; j < i; ++j) {
        const int other = keys[j].second;
        if (standsFor[other - from] == -1 && same(eqs_[other], eqs_[me])) {
          standsFor[me - from] = other;
          break;
        }
      }
    }
    run = end;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const int me = static_cast<int>(from + i), part = standsFor[i];
    if (part == -1) {
      codes.push_back(-1 - me);
      last[i] = me;
      continue;
    }
    folded_ = true;
    nextMember_[last[part - from]] = me;
    last[part - from] = me;
    ArcStep& first = eqs_[part];
    first.t0 = std::min(first.t0, eqs_[me].t0);
    first.t1 = std::max(first.t1, eqs_[me].t1);
    // Later steps see the part's terminals on the hull in one order only if every step has it.
    if (first.hullFirst != eqs_[me].hullFirst || first.hullLast != eqs_[me].hullLast)
      first.hullFirst = first.hullLast = TerminalHull::kMixedPlaces;
  }
  for (std::size_t i = 0; i < count; ++i) {
    ArcStep& part = eqs_[from + i];
    if (standsFor[i] != -1 || nextMember_[from + i] == -1) continue;
    part.Settle();
    SetAnchor(part, {pool_.data() + part.first, static_cast<std::size_t>(part.count)});
  }
}

}  // namespace fst_generation
